// The records through the scripted runner, as a script or a demo sees them:
// the `records` command, the result line in `state`, --data-dir, the export
// from the menu and from the command line, a database that cannot be used,
// and a run that outlives kill -9.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "keyboard/key_tables.h"
#include "records/store.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/process.h"
#include "support/replay.h"
#include "support/time_zone.h"
#include "tools/history.h"

namespace {

// The clock is pinned because the tests spell out what follows from it: 1700000000 is 2023-11-14
// 22:13:20 UTC, and the practice string is expected to be the same in each run begun at this
// second.
constexpr const char* START = "clock 1700000000\nmenu 1\nkey 32\n";  // step 1's first stage, running
constexpr const char* STEP_1_OPEN = "[nobody]\nStep=1\n";
// Durations and speeds below are worked out from this wait. With one miss in 30 entries there are
// 31 waits, so 31 * 250 = 7750 ms.
constexpr int WAIT_MS = 250;

replay_options step_one_open() {
  replay_options o;
  o.ini = STEP_1_OPEN;
  return o;
}

// The first stage's string as the runner makes it from the clock of START.
std::string first_stage_string() {
  // This is a separate run that types nothing. Tests call it first to learn the string, then start
  // their own run from the same clock and type that string. The state holds indexes into
  // practice_keys, not characters.
  replay_result r = run_replay(std::string(START) + "state\n", step_one_open());
  std::string keys;
  for (long entry : r.last_state()["practice_string"].as_int_vector()) keys += practice_keys[entry];
  return keys;
}

// The result must differ from the key asked, or the press would count as right. A serves for any
// key but A itself, which gets S.
std::string wrong_for(char c) {
  return c == 'A' ? "S" : "A";
}

// The string typed a key at a time, WAIT_MS apart, with a wrong key before
// the entries listed.
std::string typing(const std::string& keys, const std::vector<int>& missed_before) {
  // A wrong key gets a wait of its own, so a miss lengthens the run by WAIT_MS. For the keys AS
  // with a miss before entry 1, the script types A, A, S: three presses in 750 ms. An index listed
  // twice gives two wrong keys.
  std::string script;
  for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
    for (int m : missed_before) {
      if (m == i) script += "wait " + std::to_string(WAIT_MS) + "\ntype " + wrong_for(keys[i]) + "\n";
    }
    script += "wait " + std::to_string(WAIT_MS) + "\ntype " + std::string(1, keys[i]) + "\n";
  }
  return script;
}

std::string name_of(char key) {
  return std::string(1, key);
}

TEST(records_replay, a_typed_drill_prints_its_record_and_shows_its_result_line) {
  std::string keys = first_stage_string();
  ASSERT_EQ(keys.size(), 30u);
  replay_result r = run_replay(std::string(START) + typing(keys, {5}) + "state\nrecords\n", step_one_open());
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> records = r.records();
  ASSERT_EQ(records.size(), 1u);
  const json& rec = records[0];
  // Compared as a list, so the order of the fields counts as well as their names.
  const std::vector<std::string> fields = {"started",         "kind",   "step",     "stage",       "key_set",
                                           "level",           "keys",   "misses",   "duration_ms", "speed",
                                           "kana_per_minute", "passed", "finished", "ended",       "per_key",
                                           "confusions",      "source"};
  EXPECT_EQ(rec.keys(), fields);
  EXPECT_EQ(rec["started"].as_string(), "2023-11-14T22:13:20Z");
  EXPECT_EQ(rec["kind"].as_string(), "drill");
  EXPECT_EQ(rec["step"].as_int(), 1);
  EXPECT_EQ(rec["stage"].as_int(), 1);
  EXPECT_EQ(rec["key_set"].as_int(), KEYSET_LETTERS_DIGITS);
  EXPECT_TRUE(rec["level"].is_null());
  // Misses are among the keys: 30 right presses and one wrong one make 31.
  EXPECT_EQ(rec["keys"].as_int(), 31);
  EXPECT_EQ(rec["misses"].as_int(), 1);
  // The time runs from the start of the stage, so the wait before the first key is in it.
  EXPECT_EQ(rec["duration_ms"].as_int(), 31 * WAIT_MS);
  // Speed counts the right presses alone, over the whole time: 30 * 60000 / 7750 is 232 in whole
  // numbers.
  EXPECT_EQ(rec["speed"].as_int(), 30 * 60000 / (31 * WAIT_MS));
  EXPECT_TRUE(rec["kana_per_minute"].is_null()) << "a drill types no kana";
  EXPECT_TRUE(rec["source"].is_null()) << "only the Japanese course's words have a source";
  EXPECT_TRUE(rec["passed"].as_bool());
  EXPECT_TRUE(rec["finished"].as_bool());
  EXPECT_EQ(rec["ended"].as_string(), "typed");

  // Each key: its presses, the miss charged to the sixth entry, and a mean
  // of one wait (the very first key has no key before it).
  std::map<std::string, std::pair<long, long>> expected;  // n, miss
  // Presses are counted under the key asked. The wrong key adds nothing under its own name, so the
  // size check below also fails if a key that was merely pressed by mistake gets an entry.
  for (char k : keys) expected[name_of(k)].first += 1;
  expected[name_of(keys[5])].second += 1;
  const json& per_key = rec["per_key"];
  ASSERT_EQ(per_key.size(), expected.size());
  for (const auto& [name, counts] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(per_key[name]["n"].as_int(), counts.first);
    EXPECT_EQ(per_key[name]["miss"].as_int(), counts.second);
    // A key that occurs once, as the first entry, has no timed press and so no mean. If it comes
    // again later, its mean is taken from those later presses and is one wait. The sixth entry is
    // typed 500 ms after the right key before it, yet must still show 250: the miss in between
    // does not stretch its time.
    bool only_first = name == name_of(keys[0]) && counts.first == 1;
    if (only_first) {
      EXPECT_TRUE(per_key[name]["mean_ms"].is_null());
    } else {
      EXPECT_EQ(per_key[name]["mean_ms"].as_int(), WAIT_MS);
    }
  }
  // A confusion is a triple: the key asked, the key pressed, and how often.
  ASSERT_EQ(rec["confusions"].size(), 1u);
  EXPECT_EQ(rec["confusions"][0][0].as_string(), name_of(keys[5]));
  EXPECT_EQ(rec["confusions"][0][1].as_string(), wrong_for(keys[5]));
  EXPECT_EQ(rec["confusions"][0][2].as_int(), 1);

  // The result line shows the 30 right presses and the miss apart, where the record's keys field
  // holds 31.
  EXPECT_EQ(
      r.last_state()["last_result"].as_string(),
      "前回：中段の練習 練習1 ― 30打 ミス1回 " + std::to_string(30 * 60000 / (31 * WAIT_MS)) + "打/分 合格");
  EXPECT_EQ(r.ini(), STEP_1_OPEN) << "recording writes nothing into the settings";
}

TEST(records_replay, the_records_go_beside_the_settings_or_into_the_data_dir) {
  // Choosing menu 1 again leaves the drill before its end, which records it as a run that was
  // left. Whether A is the right key does not matter here.
  replay_result beside = run_replay(std::string(START) + "type A\nmenu 1\n", step_one_open());
  EXPECT_TRUE(read_file(beside.config_dir + "/records.sqlite3").size() > 0);

  temp_dir data;
  replay_options o = step_one_open();
  // Two levels of directory that the test does not make: the program has to create them before it
  // can open the database.
  o.arguments = {"--data-dir", data.file("deep/er")};
  replay_result elsewhere = run_replay(std::string(START) + "type A\nmenu 1\nrecords\n", o);
  EXPECT_EQ(read_file(elsewhere.config_dir + "/records.sqlite3"), "");
  EXPECT_TRUE(read_file(data.file("deep/er/records.sqlite3")).size() > 0);
  ASSERT_EQ(elsewhere.records().size(), 1u);
  EXPECT_EQ(elsewhere.records()[0]["ended"].as_string(), "left");
  // A run that was left is recorded but gives no result line.
  EXPECT_EQ(elsewhere.last_state()["last_result"].as_string(), "");
}

TEST(records_replay, the_menu_exports_the_runs_as_csv_and_says_how_many) {
  // The export writes local times with their offset, so the zone is fixed to get +00:00 in the
  // rows below.
  scoped_time_zone utc("UTC");
  // Both runs have the same string: the clock stays in the same second.
  std::string first = name_of(first_stage_string()[0]);
  // The waits add up to 700 ms, so the second run starts within the same second and both rows show
  // the same time. One right key in 500 ms is 60000 / 500 = 120 a minute, and in 200 ms it is 300.
  replay_result r =
      run_replay(std::string(START) + "wait 500\ntype " + first + "\nmenu 1\nkey 32\nwait 200\ntype " +
                     first + "\nmenu 1\ndialog export cancel\ndialog export out.csv\n",
                 step_one_open());
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_EQ(read_file(r.work_path("out.csv")),
            "started,kind,step,stage,key_set,level,keys,misses,duration_ms,speed,passed,finished,ended,kana_"
            "per_minute,source\n"
            "2023-11-14T22:13:20+00:00,drill,1,1,101,,1,0,500,120,0,0,left,,\n"
            "2023-11-14T22:13:20+00:00,drill,1,1,101,,1,0,200,300,0,0,left,,\n");
  ASSERT_EQ(r.message_boxes().size(), 1u) << "a cancelled export says nothing";
  EXPECT_EQ(r.message_boxes()[0].text, "2 回分の記録を書き出しました。\n\nout.csv");
  // No temporary may remain beside the finished file.
  EXPECT_NE(access(r.work_path("out.csv.part").c_str(), F_OK), 0);
}

// Chosen in the file dialog, the records file itself is refused and told
// so; the runs stay.
TEST(records_replay, the_menu_never_exports_over_the_records_file) {
  temp_dir data;
  replay_options o = step_one_open();
  o.arguments = {"--data-dir", data.path()};
  const std::string records = data.file("records.sqlite3");
  // The records command comes after the refused export, so it reads the file again and shows that
  // it is still a usable database.
  replay_result r =
      run_replay(std::string(START) + "type A\nmenu 1\ndialog export " + records + "\nrecords\n", o);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  ASSERT_EQ(r.message_boxes().size(), 1u);
  EXPECT_EQ(r.message_boxes()[0].text,
            "記録を書き出せませんでした。\n記録のファイルそのものには書き出せません。ほかの名前を選んでくださ"
            "い。\n\n" +
                records);
  EXPECT_EQ(r.records().size(), 1u) << "the run recorded before is still there";
}

// The settings file chosen in the dialog is refused and told so; the
// settings stay as they were.
TEST(records_replay, the_menu_never_exports_over_the_settings_file) {
  // The path reaches the settings through the parent of the working directory. The refusal must
  // therefore hold for the file itself, however its name is spelled, while the message repeats the
  // name as given.
  replay_result r = run_replay(std::string(START) + "type A\nmenu 1\ndialog export ../config/ZORVAN.INI\n",
                               step_one_open());
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  ASSERT_EQ(r.message_boxes().size(), 1u);
  EXPECT_EQ(r.message_boxes()[0].text,
            "記録を書き出せませんでした。\n設定ファイルには書き出せません。ほかの名前を選んでください。\n\n.."
            "/config/ZORVAN.INI");
  EXPECT_EQ(r.ini(), STEP_1_OPEN);
}

TEST(records_replay, the_command_line_exports_without_a_display) {
  temp_dir home;
  replay_options o = step_one_open();
  // The program looks in the zorvanta directory under XDG_DATA_HOME, which is set to home below,
  // so the runner has to put its records there.
  o.arguments = {"--data-dir", home.file("zorvanta")};
  run_replay(std::string(START) + "type " + name_of(first_stage_string()[0]) + "\nmenu 1\n", o);
  std::string csv = home.file("runs.csv");
  child_process app =
      child_process::start({ZV_APP, "--export-csv", csv}, {.working_dir = "",
                                                           .env = {{"XDG_DATA_HOME", home.path()},
                                                                   {"DISPLAY", ""},
                                                                   {"WAYLAND_DISPLAY", ""},
                                                                   {"QT_QPA_PLATFORM", ""},
                                                                   {"TZ", "Asia/Tokyo"}},
                                                           .stdout_path = home.file("out.txt")});
  EXPECT_EQ(app.wait(30), 0);
  EXPECT_EQ(read_file(home.file("out.txt")), "zorvanta: 1 runs written to " + csv + "\n");
  // In Tokyo, nine hours ahead, 22:13:20 becomes 07:13:20 on the next day. The key was typed
  // without a wait, so the duration is 0 and the speed is given as 0 instead of being divided by
  // it.
  EXPECT_EQ(read_file(csv),
            "started,kind,step,stage,key_set,level,keys,misses,duration_ms,speed,passed,finished,ended,kana_"
            "per_minute,source\n"
            "2023-11-15T07:13:20+09:00,drill,1,1,101,,1,0,0,0,0,0,left,,\n");
}

// What stops the command line's export is named: the records file and why
// it cannot be read, or the CSV file and why it cannot be written (the
// settings file among those never written over).
TEST(records_replay, the_command_line_export_names_the_file_it_cannot_use_and_why) {
  temp_dir home;
  std::string records = home.file("zorvanta/records.sqlite3");
  replay_options o = step_one_open();
  o.arguments = {"--data-dir", home.file("zorvanta")};
  run_replay(std::string(START) + "type " + name_of(first_stage_string()[0]) + "\nmenu 1\n", o);
  ASSERT_TRUE(write_file(home.file("read-only.csv"), "mine\n"));
  // The directory stays writable, so replacing the file by a rename would succeed. The refusal has
  // to come from the mode of the file itself.
  ASSERT_EQ(chmod(home.file("read-only.csv").c_str(), 0444), 0);
  // Both XDG directories point at home, so the records and the settings are looked for in
  // home/zorvanta. Each call expects exit status 1 and returns the whole error output.
  auto export_to = [&](const std::string& csv) {
    child_process app =
        child_process::start({ZV_APP, "--export-csv", csv}, {.working_dir = "",
                                                             .env = {{"XDG_DATA_HOME", home.path()},
                                                                     {"XDG_CONFIG_HOME", home.path()},
                                                                     {"DISPLAY", ""},
                                                                     {"WAYLAND_DISPLAY", ""}},
                                                             .stderr_path = home.file("err.txt")});
    EXPECT_EQ(app.wait(30), 1);
    return read_file(home.file("err.txt"));
  };
  EXPECT_EQ(export_to(home.file("read-only.csv")),
            "zorvanta: cannot export the records to " + home.file("read-only.csv") + ": Permission denied\n");
  const std::string settings = home.file("zorvanta/ZORVAN.INI");
  ASSERT_TRUE(write_file(settings, STEP_1_OPEN));
  EXPECT_EQ(export_to(settings),
            "zorvanta: cannot export the records to " + settings + ": it is the settings file itself\n");
  EXPECT_EQ(read_file(settings), STEP_1_OPEN);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(records.c_str(), &db), SQLITE_OK);
  // SQLite keeps user_version for the application, which stores its schema number there. This case
  // comes last, since from here on the records can no longer be read and the errors about the CSV
  // file would not be reached.
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(export_to(home.file("runs.csv")), "zorvanta: cannot read the records in " + records +
                                                  ": written by a newer version of zorvanta (schema 99)\n");
  EXPECT_NE(access(home.file("runs.csv").c_str(), F_OK), 0);
}

// A limit on the size of files (ulimit -f) is a full disk: told once, and
// the program goes on; an export it stops leaves no temporary.
TEST(records_replay, a_file_size_limit_is_a_full_disk_and_never_ends_the_program) {
  temp_dir data;
  replay_options o = step_one_open();
  o.arguments = {"--data-dir", data.file("zorvanta")};
  run_replay(std::string(START) + "type A\nmenu 1\n", o);
  std::string path = data.file("zorvanta/records.sqlite3");
  std::string before = read_file(path);
  // The database must already be larger than the limit set next, or the limited run might still
  // find room to write.
  ASSERT_GT(before.size(), 16384u);

  // On Unix a write past this limit raises SIGXFSZ, which ends a process by default. An exit
  // status of 0 shows that the runner got past it.
  o.file_size_limit = 16384;
  replay_result limited = run_replay(std::string(START) + typing(first_stage_string(), {}) + "state\n", o);
  ASSERT_EQ(limited.exit_status, 0) << limited.errors;
  ASSERT_EQ(limited.message_boxes().size(), 1u);
  // Only the first line is compared. Without a line break, find gives npos and substr returns the
  // whole text.
  EXPECT_EQ(limited.message_boxes()[0].text.substr(0, limited.message_boxes()[0].text.find('\n')),
            "ディスクがいっぱいのため、成績を記録できません。");
  EXPECT_EQ(limited.last_state()["home_drill_phase"].as_int(), 2) << "the stage was passed";
  // Comparing inside EXPECT_TRUE keeps a failure from printing two binary files.
  EXPECT_TRUE(read_file(path) == before) << "the records were changed";

  {
    auto store = records_store::open(path, nullptr);
    ASSERT_NE(store, nullptr);
    history_plan plan;
    // Enough rows to pass the 65536 bytes allowed below: at about 64 bytes a row, 1500 runs make
    // some 96000 bytes. The block closes the store before the program opens the same file.
    plan.runs = 1500;
    ASSERT_TRUE(write_history(*store, plan));
  }
  // The CSV gets a directory to itself, and the error output goes elsewhere, so that an empty
  // directory at the end proves nothing was left behind.
  temp_dir out;
  child_process app =
      child_process::start({ZV_APP, "--export-csv", out.file("runs.csv")},
                           {.working_dir = "",
                            .env = {{"XDG_DATA_HOME", data.path()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                            .stderr_path = data.file("err.txt"),
                            .file_size_limit = 65536});
  EXPECT_EQ(app.wait(60), 1) << "the export ends with an error of its own, not by a signal";
  EXPECT_EQ(read_file(data.file("err.txt")),
            "zorvanta: cannot export the records to " + out.file("runs.csv") + ": File too large\n");
  EXPECT_TRUE(std::filesystem::is_empty(out.path())) << "no temporary is left";
}

TEST(records_replay, an_unusable_database_is_told_at_start_and_the_course_goes_on) {
  struct bad_case {
    const char* name;
    std::string contents;
    bool lock;
    const char* first_line;
  };
  // Empty contents mean that a real database is first made by a run, as the read-only case needs a
  // file that is sound apart from its permissions.
  const bad_case cases[] = {
      {"corrupt", std::string(8192, '\x5a'), false,
       "成績の記録ファイルが壊れているため、使えません。ファイルはそのまま残してあります。"},
      {"read-only", "", true, "成績の記録ファイルに書き込めません（読み取り専用です）。"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir data;
    std::string path = data.file("records.sqlite3");
    if (c.contents.empty()) {
      run_replay(std::string(START) + "type A\nmenu 1\n", [&] {
        replay_options o = step_one_open();
        o.arguments = {"--data-dir", data.path()};
        return o;
      }());
    } else {
      write_file(path, c.contents);
    }
    std::string before = read_file(path);
    // Declared after data, the lock is destroyed before it, while the directory still exists. It
    // has to last until the file is compared at the end of the loop body.
    auto lock = c.lock ? std::make_unique<locked_path>(path) : nullptr;
    // GTEST_SKIP leaves the whole test, not just this turn of the loop. The corrupt case stands
    // first in the table and has been checked by then.
    if (lock != nullptr && !lock->locked()) GTEST_SKIP() << "this file system cannot make a file read-only";
    replay_options o = step_one_open();
    o.arguments = {"--data-dir", data.path()};
    std::string keys = first_stage_string();
    replay_result r = run_replay(std::string(START) + typing(keys, {}) + "state\n", o);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    ASSERT_EQ(r.message_boxes().size(), 1u);
    EXPECT_EQ(r.message_boxes()[0].text.substr(0, r.message_boxes()[0].text.find('\n')), c.first_line);
    EXPECT_EQ(r.last_state()["home_drill_phase"].as_int(), 2) << "the stage was passed";
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // line describes the run just typed, although the database could not take it.
    EXPECT_EQ(r.last_state()["last_result"].as_string().rfind("前回：中段の練習 練習1 ", 0), 0u);
    EXPECT_EQ(r.ini(), STEP_1_OPEN);
    EXPECT_EQ(read_file(path), before);
  }
}

std::string integrity_of(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result;
  // Without SQLITE_OPEN_CREATE an absent file fails to open and gives an empty result, where a
  // newly created database would pass as ok. Write access lets SQLite roll back a journal left by
  // a killed process.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    // A sound database gives the single row ok. Otherwise the rows describe the damage and are
    // joined, so the result differs from ok.
    while (sqlite3_step(check) == SQLITE_ROW)
      result += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return result;
}

// The runner reads its script through a pipe and is killed (SIGKILL) as
// soon as the state line after the run's last key is out, while it waits
// for more: the run is in the database at the next start.
TEST(records_replay, a_run_that_has_ended_survives_kill_9) {
  std::string keys = first_stage_string();
  temp_dir dir;
  std::string config = dir.file("config");
  write_file(config + "/ZORVAN.INI", STEP_1_OPEN);
  std::string pipe = dir.file("script");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  process_options options;
  options.stdout_path = dir.file("out.txt");
  // The runner must be started before the pipe is opened here, because opening a FIFO for writing
  // blocks until a reader has it open.
  child_process runner = child_process::start({ZV_REPLAY, "--config-dir", config, pipe}, options);
  // This end stays open until the runner is dead. Closing it sooner would give the runner an end
  // of file, and it could finish normally before the kill.
  int script = ::open(pipe.c_str(), O_WRONLY);
  ASSERT_GE(script, 0);
  std::string lines = std::string(START) + typing(keys, {3, 4}) + "state\n";
  ASSERT_EQ(::write(script, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The state line is printed after the last key has been handled, so its appearance marks the run
  // as ended. The deadline keeps a silent runner from hanging the test.
  while (read_file(options.stdout_path).find("\"current_step\"") == std::string::npos &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(runner.running()) << "still waiting for lines";
  runner.kill();
  // A process ended by a signal has no exit status of its own, and wait reports it as -1.
  EXPECT_EQ(runner.wait(10), -1);
  ::close(script);

  EXPECT_EQ(integrity_of(config + "/records.sqlite3"), "ok");
  replay_options o;
  // The killed runner had no --data-dir and kept its records beside the settings, so the next one
  // is pointed at that directory.
  o.arguments = {"--data-dir", config};
  replay_result next = run_replay("records\n", o);
  std::vector<json> records = next.records();
  ASSERT_EQ(records.size(), 1u);
  // 30 right keys and the two misses before entries 3 and 4.
  EXPECT_EQ(records[0]["keys"].as_int(), 32);
  EXPECT_EQ(records[0]["misses"].as_int(), 2);
  EXPECT_EQ(records[0]["ended"].as_string(), "typed");
  EXPECT_EQ(integrity_of(config + "/records.sqlite3"), "ok");
}

}  // namespace
