/*
 * Answers the command line without opening a window. One table of options drives both the lookup
 * of the first argument and the usage text, and a second table holds the surrounding wording in
 * two languages. run_command_line picks the language from the environment, finds the option,
 * checks the number of arguments and only then acts, so a malformed line exports nothing. Index 0
 * is English and index 1 Japanese in both tables.
 */
#include "window/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/settings.h"
#include "records/export.h"
#include "records/recorder.h"

// The rows' order is the order of the usage text. An empty {} leaves both argument names null,
// which marks an option that takes no argument. A new command also needs its case in
// run_command_line.
const command_option command_options[] = {
    {command::export_csv,
     nullptr,
     "--export-csv",
     {"FILE", "ファイル"},
     {"write every recorded run to FILE as CSV, then exit\n(no display needed)",
      "記録したすべての練習を CSV でファイルに書き出して\n終了します（画面は要りません）"}},
    {command::help, "-h", "--help", {}, {"show this help, then exit", "この説明を表示して終了します"}},
    {command::version,
     nullptr,
     "--version",
     {},
     {"show the version, then exit", "バージョンを表示して終了します"}},
};
// Counted here because the header declares the array without a size, so sizeof cannot be applied
// to it elsewhere.
const int command_option_count = sizeof command_options / sizeof command_options[0];

namespace {

// The texts around the options, in English and in Japanese.
struct usage_words {
  const char* usage;
  const char* about;
  const char* options;
  const char* files;
  // This and the next two are printf formats: both languages must keep the same number of %s in
  // the same order.
  const char* unknown;         // %s: the option given
  const char* extra;           // %s: an argument where none was asked
  const char* needs_argument;  // %s: the option, %s: its argument
};
const usage_words words[2] = {
    {"Usage: zorvanta [OPTION]",
     "A touch-typing tutor for the Japanese 106-key (JIS) keyboard.\n"
     "Without an option it opens its window.",
     "Options:",
     "Settings: $XDG_CONFIG_HOME/zorvanta/ZORVAN.INI (~/.config/zorvanta/ZORVAN.INI)\n"
     "Records:  $XDG_DATA_HOME/zorvanta/records.sqlite3 (~/.local/share/zorvanta/records.sqlite3)\n"
     "Manual:   man zorvanta",
     "zorvanta: unknown option %s; zorvanta --help lists the options\n",
     "zorvanta: unexpected argument %s; zorvanta --help lists the options\n",
     "zorvanta: %s needs a %s; zorvanta --help lists the options\n"},
    {"使い方: zorvanta [オプション]",
     "日本語 106 キーボード（JIS 配列）のタッチタイピング練習ソフトです。\n"
     "オプションを付けなければ、練習のウィンドウを開きます。",
     "オプション:",
     "設定: $XDG_CONFIG_HOME/zorvanta/ZORVAN.INI（~/.config/zorvanta/ZORVAN.INI）\n"
     "記録: $XDG_DATA_HOME/zorvanta/records.sqlite3（~/.local/share/zorvanta/records.sqlite3）\n"
     "説明書: man zorvanta",
     "zorvanta: %s というオプションはありません。オプションの一覧は zorvanta --help で表示されます\n",
     "zorvanta: 余分な引数 %s があります。オプションの一覧は zorvanta --help で表示されます\n",
     "zorvanta: %s には%sの名前が要ります。オプションの一覧は zorvanta --help で表示されます\n"},
};

// The columns a UTF-8 text takes on a terminal: two for the wide
// characters of Japanese, one for the others.
int columns_of(const std::string& text) {
  int columns = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the character's length in bytes, so the text must be well-formed UTF-8.
    // ファイル is four characters of three bytes and counts 8 columns.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    columns += length >= 3 ? 2 : 1;
    i += length;
  }
  return columns;
}

std::string names_of(const command_option& option, int language) {
  std::string names = option.short_name != nullptr ? std::string(option.short_name) + ", " : "";
  names += option.long_name;
  if (option.argument[language] != nullptr) names += std::string(" ") + option.argument[language];
  return names;
}

// Names must match whole, so --export-csv=FILE is not found. The result points into the static
// table and is null for an unknown name.
const command_option* option_named(const char* given) {
  for (const command_option& option : command_options) {
    if (std::strcmp(given, option.long_name) == 0) return &option;
    if (option.short_name != nullptr && std::strcmp(given, option.short_name) == 0) return &option;
  }
  return nullptr;
}

// zorvanta --export-csv FILE: the records as CSV, without a window (and so
// without a graphical session).
int export_csv(const char* file) {
  const char* records = records_default_path();
  export_result result = export_records_csv(records, file, settings_path());
  // Tested before the run count, so that the message names the records and not the output file.
  if (result.database_failed) {
    std::fprintf(stderr, "zorvanta: cannot read the records in %s: %s\n", records, result.detail.c_str());
    return 1;
  }
  // Only a negative count is a failure; an export of 0 runs succeeds.
  if (result.runs < 0) {
    std::fprintf(stderr, "zorvanta: cannot export the records to %s: %s\n", file, result.detail.c_str());
    return 1;
  }
  std::printf("zorvanta: %d runs written to %s\n", result.runs, file);
  return 0;
}

}  // namespace

std::string usage_text(bool japanese) {
  const int language = japanese ? 1 : 0;
  const usage_words& w = words[language];
  // The widest name sets the column: in English "--export-csv FILE" gives 17, in Japanese the same
  // option gives 21.
  int width = 0;
  for (const command_option& option : command_options)
    width = std::max(width, columns_of(names_of(option, language)));
  std::string text = std::string(w.usage) + "\n" + w.about + "\n\n" + w.options + "\n";
  for (const command_option& option : command_options) {
    std::string names = names_of(option, language);
    // With width 17, "-h, --help" takes 10 columns and gets 9 spaces, so its text starts after 2 +
    // 17 + 2 = 21 columns, the width + 4 used for later lines.
    text += "  " + names + std::string(static_cast<std::size_t>(width - columns_of(names) + 2), ' ');
    // A text's later lines stand under its first.
    for (const char* c = option.text[language]; *c != 0; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(static_cast<std::size_t>(width + 4), ' ');
    }
    text += "\n";
  }
  return text + "\n" + w.files + "\n";
}

bool japanese_messages() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first non-empty variable decides alone: LC_ALL=C gives English even when LANG is
    // ja_JP.UTF-8. An empty one counts as unset.
    if (value != nullptr && value[0] != 0) return std::strncmp(value, "ja", 2) == 0;
  }
  return false;
}

bool run_command_line(int argc, char** argv, int* status) {
  if (argc < 2) return false;
  const int language = japanese_messages() ? 1 : 0;
  const usage_words& w = words[language];
  *status = 2;
  const command_option* option = option_named(argv[1]);
  if (option == nullptr) {
    std::fprintf(stderr, argv[1][0] == '-' ? w.unknown : w.extra, argv[1]);
    return true;
  }
  // The English name decides for both languages, so a row must have both names or neither.
  int arguments = option->argument[0] != nullptr ? 1 : 0;
  // For --export-csv a b, argc is 4, above 2 + 1, and argv[3], "b", is reported.
  if (argc > 2 + arguments) {
    std::fprintf(stderr, w.extra, argv[2 + arguments]);
    return true;
  }
  if (argc < 2 + arguments) {
    std::fprintf(stderr, w.needs_argument, option->long_name, option->argument[language]);
    return true;
  }
  // Here argc is exactly 2 + arguments, so argv[2] exists for the export.
  switch (option->what) {
    case command::export_csv:
      *status = export_csv(argv[2]);
      break;
    case command::help:
      std::fputs(usage_text(language == 1).c_str(), stdout);
      *status = 0;
      break;
    case command::version:
      std::printf("zorvanta %s\n", PROGRAM_VERSION);
      *status = 0;
      break;
  }
  return true;
}
