// The program's options from a terminal, without a display: the usage in
// the user's language, the version, one line and status 2 for what it does
// not know; and the manual pages that describe them.
#include "window/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/settings_keys.h"

namespace {

// What one run of the program leaves behind: its exit status and the full text of both output
// streams.
struct answer {
  int status;
  std::string out, err;
};

// Each run gets a fresh temporary directory as both working directory and HOME, so no settings
// carry over from one run to the next. Output goes to files there, which are read only after the
// process has been waited for and before the directory's destructor runs.
answer run_program(const std::vector<std::string>& arguments, const std::string& lang,
                   const std::string& lc_all = "") {
  temp_dir dir;
  std::vector<std::string> argv = {ZV_APP};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // An empty LC_ALL or LC_MESSAGES counts as unset under the POSIX locale rules, so LANG decides
  // unless a case passes lc_all. The blank display variables leave the program no screen to open.
  child_process app = child_process::start(argv, {.working_dir = dir.path(),
                                                  .env = {{"LANG", lang},
                                                          {"LC_ALL", lc_all},
                                                          {"LC_MESSAGES", ""},
                                                          {"HOME", dir.path()},
                                                          {"DISPLAY", ""},
                                                          {"WAYLAND_DISPLAY", ""},
                                                          {"QT_QPA_PLATFORM", ""}},
                                                  .stdout_path = dir.file("out.txt"),
                                                  .stderr_path = dir.file("err.txt")});
  int status = app.wait(30);
  return {status, read_file(dir.file("out.txt")), read_file(dir.file("err.txt"))};
}

TEST(command_line, help_and_version_answer_in_the_users_language_without_a_display) {
  struct help_case {
    std::vector<std::string> arguments;
    const char* lang;
    const char* lc_all;
    bool japanese;
  };
  const help_case cases[] = {
      {{"--help"}, "C", "", false},
      {{"-h"}, "en_US.UTF-8", "", false},
      {{"--help"}, "ja_JP.UTF-8", "", true},
      {{"--help"}, "C", "ja_JP.UTF-8", true},  // LC_ALL before LANG
      {{"--help"}, "ja_JP.UTF-8", "C", false},
  };
  for (const help_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.arguments[0] << " LANG=" << c.lang << " LC_ALL=" << c.lc_all);
    answer a = run_program(c.arguments, c.lang, c.lc_all);
    EXPECT_EQ(a.status, 0);
    // The expected text comes from the same usage_text the test links, so this shows only that the
    // right language was picked; the loop further down checks what the text holds.
    EXPECT_EQ(a.out, usage_text(c.japanese));
    EXPECT_EQ(a.err, "");
  }
  for (bool japanese : {false, true}) {
    std::string usage = usage_text(japanese);
    // rfind with position 0 can match only at the very start, so 0 means "begins with" and
    // anything else gives npos.
    EXPECT_EQ(usage.rfind(japanese ? "使い方: zorvanta" : "Usage: zorvanta", 0), 0u);
    for (int i = 0; i < command_option_count; ++i) {
      const command_option& option = command_options[i];
      EXPECT_NE(usage.find(option.long_name), std::string::npos) << option.long_name;
      // Index 1 is the Japanese text, 0 the English. Only the part before the first newline is
      // looked for; a text without one is used whole, since substr accepts npos as a length.
      std::string first_line = option.text[japanese ? 1 : 0];
      first_line = first_line.substr(0, first_line.find('\n'));
      EXPECT_NE(usage.find(first_line), std::string::npos) << option.long_name;
    }
  }
  EXPECT_EQ(run_program({"--version"}, "ja_JP.UTF-8").out, "zorvanta 1.00\n");
  EXPECT_EQ(run_program({"--version"}, "C").status, 0);
}

TEST(command_line, what_the_program_does_not_know_gets_one_line_and_status_2) {
  // Besides unknown words, this covers known options with the wrong number of arguments:
  // --export-csv with none or two, and --help with one too many.
  const std::vector<std::string> wrong[] = {
      {"--frobnicate"},           {"-x"}, {"notes.txt"}, {"--export-csv"}, {"--help", "more"},
      {"--export-csv", "a", "b"},
  };
  for (const char* lang : {"C", "ja_JP.UTF-8"}) {
    for (const auto& arguments : wrong) {
      SCOPED_TRACE(testing::Message() << arguments[0] << " (" << arguments.size() << ") LANG=" << lang);
      answer a = run_program(arguments, lang);
      EXPECT_EQ(a.status, 2);
      EXPECT_EQ(a.out, "");
      EXPECT_EQ(a.err.rfind("zorvanta: ", 0), 0u) << a.err;
      // The first newline must also be the last character: "ab\n" gives 2 and 3 - 1. Empty output
      // would pass here, as npos equals 0 - 1 in size_t, but the prefix check above fails it.
      EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << "one line: " << a.err;
      EXPECT_NE(a.err.find("--help"), std::string::npos) << a.err;
    }
  }
}

// Whether the word stands in the text on its own: after a blank or at the
// start of a line, before a blank, a quote or a comma.
bool names_word(const std::string& text, const std::string& word) {
  // Moving on by one after a rejected hit lets a later one count: "Step" in "LastStep Step" fails
  // at 4 and succeeds at 9.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    // Both ends of the text are treated as line breaks.
    char before = at == 0 ? '\n' : text[at - 1];
    char after = at + word.size() < text.size() ? text[at + word.size()] : '\n';
    if ((before == ' ' || before == '\n') && (after == ' ' || after == '"' || after == ',' || after == '\n'))
      return true;
  }
  return false;
}

// The manual pages name every option and every key of the settings file;
// the README's two tables of the settings file (English and Japanese) name
// every key too.
TEST(command_line, the_manual_pages_describe_every_option_and_setting) {
  std::string readme = read_file(std::string(ZV_SOURCE_DIR) + "/README.md");
  for (const char* key : settings_file_keys) {
    // The leading newline ties the match to the start of a table row, and the backticks keep a key
    // from matching inside a longer one.
    const std::string row = std::string("\n| `") + key + "` |";
    std::size_t first = readme.find(row);
    EXPECT_NE(first, std::string::npos) << key;
    EXPECT_NE(readme.find(row, first + 1), std::string::npos) << key << " in the Japanese table";
  }
  for (const char* page : {"zorvanta.6", "zorvanta.ja.6"}) {
    SCOPED_TRACE(page);
    std::string text = read_file(std::string(ZV_SOURCE_DIR) + "/packaging/" + page);
    ASSERT_FALSE(text.empty());
    // The pages write a hyphen as \-, so --help is looked for as \-\-help.
    auto roff = [](std::string name) {
      std::string escaped;
      for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
      return escaped;
    };
    for (int i = 0; i < command_option_count; ++i) {
      EXPECT_NE(text.find(roff(command_options[i].long_name)), std::string::npos)
          << command_options[i].long_name;
    }
    for (const char* key : settings_file_keys) EXPECT_TRUE(names_word(text, key)) << key;
    for (const char* file : {"ZORVAN.INI", "records.sqlite3", "words.txt", "words-ja.txt"}) {
      EXPECT_NE(text.find(file), std::string::npos) << file;
    }
  }
}

}  // namespace
