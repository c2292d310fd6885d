// Starts zorvanta-replay in a child process with a fresh temporary folder and
// collects what it prints.
#include "support/replay.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/process.h"

#ifndef ZV_REPLAY
#error "ZV_REPLAY must name the zorvanta-replay executable"
#endif

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty entry: "a\nb\n" gives two lines, as does "a\nb", and empty text
  // gives none. Blank lines in the middle are kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

replay_result run_replay(const std::string& script, const replay_options& options) {
  auto folder = std::make_shared<temp_dir>();
  replay_result result;
  // The result shares ownership of the folder, so ini() and work_path() still find their files
  // after this function returns.
  result.keep_alive = folder;
  // Nothing is started in this case, and exit_status keeps its initial -1.
  if (folder->path().empty()) {
    result.errors = "cannot make a temporary folder";
    return result;
  }
  result.config_dir = folder->path() + "/config";
  // A folder given by the caller lies outside the temporary one, so what the run writes there
  // stays after the result is gone.
  result.work_dir = options.working_dir.empty() ? folder->path() + "/work" : options.working_dir;
  fs::create_directories(result.config_dir);
  fs::create_directories(result.work_dir);
  if (options.ini) write_file(result.config_dir + "/ZORVAN.INI", *options.ini);
  for (const auto& [name, contents] : options.files) write_file(result.work_dir + "/" + name, contents);

  std::string script_path = folder->path() + "/script.txt";
  write_file(script_path,
             options.smooth[0] == '\0' ? script : std::string("smooth ") + options.smooth + "\n" + script);
  std::string out_path = folder->path() + "/stdout.txt";
  std::string err_path = folder->path() + "/stderr.txt";
  process_options run;
  run.working_dir = result.work_dir;
  run.stdout_path = out_path;
  run.stderr_path = err_path;
  // The limit covers the child's redirected stdout and stderr files as well as the files it writes
  // itself.
  run.file_size_limit = options.file_size_limit;
  std::vector<std::string> argv = {ZV_REPLAY, "--config-dir", result.config_dir};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  argv.push_back(script_path);
  child_process runner = child_process::start(argv, run);
  // The output files are read only after this wait. On a timeout the child has been killed by
  // then, and whatever it had written so far is still collected.
  result.exit_status = runner.wait(options.timeout_seconds);
  result.lines = split_lines(read_file(out_path));
  result.errors = read_file(err_path);
  return result;
}

std::vector<json> replay_result::states() const {
  std::vector<json> out;
  // Output kinds are mixed in `lines`, so each line is parsed and a state is told by its
  // "current_step" key. Every call parses the output afresh.
  for (const auto& line : lines) {
    json parsed = json::parse(line);
    if (parsed.has("current_step")) out.push_back(parsed);
  }
  return out;
}

json replay_result::last_state() const {
  auto all = states();
  return all.empty() ? json() : all.back();
}

std::vector<replay_message_box> replay_result::message_boxes() const {
  std::vector<replay_message_box> out;
  for (const auto& line : lines) {
    json parsed = json::parse(line);
    if (parsed.has("messagebox")) {
      out.push_back({parsed["messagebox"]["caption"].as_string(), parsed["messagebox"]["text"].as_string()});
    }
  }
  return out;
}

std::vector<json> replay_result::records() const {
  std::vector<json> out;
  for (const auto& line : lines) {
    json parsed = json::parse(line);
    if (parsed.has("record")) out.push_back(parsed["record"]);
  }
  return out;
}

std::string replay_result::ini() const {
  // Read at the time of the call, so some copy of the result must still hold the folder.
  return read_file(config_dir + "/ZORVAN.INI");
}
