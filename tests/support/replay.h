// Running the scripted runner (zorvanta-replay) from a test.
//
//   replay_result r = run_replay("type asdf\nstate\n");
//   EXPECT_EQ(r.exit_status, 0);
//   EXPECT_EQ(r.last_state()["practice_cursor"].as_int(), 4);
//
//   replay_options o;
//   o.ini = "[nobody]\nStep=3\n";               // ZORVAN.INI before the run
//   o.files = {{"words.txt", "cat\ndog\n"}};    // files put in the working folder
//   replay_result r = run_replay(script, o);
//   r.ini();                                     // ZORVAN.INI after the run
//   r.message_boxes()[0].text;                   // UTF-8
//   r.work_path("a.png");                        // where "shot a.png" wrote
//   r.records()[0]["keys"].as_int();             // the `records` command's lines
//
// Every run gets a fresh temporary folder with config/ (the runner's
// --config-dir, so the user's own settings are never touched) and work/ (its
// working folder, where relative paths of the script and words.txt are
// looked up). The folder is removed when the last copy of the result goes;
// set ZV_KEEP_TEST_DIRS=1 to keep it for a look.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/json.h"

struct replay_options {
  // ZORVAN.INI at the start; no file when unset.
  std::optional<std::string> ini;
  // Files written into the working folder before the run: name, contents.
  std::vector<std::pair<std::string, std::string>> files;
  // Run in this folder instead of the fresh work/ (files are then written
  // into it too). The repository's root is ZV_SOURCE_DIR.
  std::string working_dir;
  // The runner is killed after this long; the result then has status -1.
  int timeout_seconds = 120;
  // More arguments for the runner, before the script (--data-dir DIR).
  std::vector<std::string> arguments;
  // A first script line "smooth off" (or "smooth on"), so that pictures are
  // drawn as the test expects whatever the settings file says; empty for no
  // such line (a test of the script's own line numbers).
  const char* smooth = "off";
  // The size a file may grow to (ulimit -f), in bytes; 0 for no limit.
  long long file_size_limit = 0;
};

struct replay_message_box {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
};

struct replay_result {
  // The runner's exit status; -1 when it died from a signal or timed out.
  int exit_status = -1;
  std::vector<std::string> lines;  // standard output, one entry per line
  std::string errors;              // standard error, as one text
  std::string config_dir;
  std::string work_dir;

  // Every `state` line, parsed, in order; and the last one (null if none).
  std::vector<json> states() const;
  json last_state() const;
  // Every message-box line, in order.
  std::vector<replay_message_box> message_boxes() const;
  // What each {"record": ...} line holds, in order (the `records` command).
  std::vector<json> records() const;
  // ZORVAN.INI after the run; "" when there is none.
  std::string ini() const;
  std::string work_path(const std::string& name) const { return work_dir + "/" + name; }

  std::shared_ptr<void> keep_alive;  // removes the temporary folder
};

replay_result run_replay(const std::string& script, const replay_options& options = {});
