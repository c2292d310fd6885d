// The program's command line: the options it takes, its usage text in
// English and in Japanese, and what each option does. Without an option
// the tutor opens its window.
#pragma once

#include <string>

// The version the version box and --version show.
constexpr const char* PROGRAM_VERSION = "1.00";

enum class command { export_csv, help, version };

struct command_option {
  command what;
  const char* short_name;   // "-h", or null
  const char* long_name;    // "--help"
  const char* argument[2];  // the argument's name in English and in Japanese; nulls for none
  const char* text[2];      // what the option does, in English and in Japanese (UTF-8), "\n" between lines
};
extern const command_option command_options[];
extern const int command_option_count;

// The usage that --help prints.
std::string usage_text(bool japanese);
// Whether the user reads messages in Japanese: the first of LC_ALL,
// LC_MESSAGES and LANG that is set names a Japanese locale.
bool japanese_messages();

// Carries out the options in argv when there are any, and gives the
// program's exit status in *status: --help and --version print to standard
// output and give 0, --export-csv FILE exports and gives 0 or 1, and
// anything else is told in one line on standard error and gives 2. False
// when there is no option and the window is to open. No display is needed.
bool run_command_line(int argc, char** argv, int* status);
