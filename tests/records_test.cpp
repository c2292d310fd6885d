// The recorder and the records database: what a run records, how it ends,
// the result line, and every way the database can be unusable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "keyboard/key_tables.h"
#include "lessons/course.h"
#include "lessons/result_line.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "records/export.h"
#include "records/recorder.h"
#include "records/store.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/time_zone.h"
#include "window/records_menu.h"

namespace {

using zv_sjis::sjis_to_utf8;

// Virtual-key codes of letters equal their capital ASCII codes, which is why the tests that expect
// per-key results list them in the order A, D, F, S.
constexpr int VK_A = 65, VK_D = 68, VK_F = 70, VK_S = 83;

// One simulated key press. A press with pressed different from asked counts as a miss. The wait is
// relative, so the times in a list add up to the length of the run.
struct typed_key {
  int wait_ms;  // since the key before (or the start)
  int asked;
  int pressed;
};

// Moves the simulated clock before the key is recorded, so the recorder sees the key at the end of
// its wait. It neither starts nor ends a run, so one run can be typed in several calls.
void type(const std::vector<typed_key>& keys) {
  for (const typed_key& k : keys) {
    platform_test::advance_clock(k.wait_ms);
    record_key(k.asked, k.pressed);
  }
}

const run_start drill_stage_two = {RUN_DRILL, 1, 2, NO_LEVEL, KEYSET_LETTERS_DIGITS};

// Reads the file back through a second store, apart from the recorder's own, so what is checked is
// what reached the disk. The tests rely on the oldest run coming first. If the store cannot be
// opened the list is empty, so callers check the size before they index it.
std::vector<std::unique_ptr<run_record>> stored_runs(const std::string& path) {
  std::vector<std::unique_ptr<run_record>> runs;
  auto store = records_store::open(path, nullptr);
  if (store == nullptr) return runs;
  store->for_each_run(true, [&](const run_record& r) {
    // The record is copied, so it outlives both the callback's reference and the store, which goes
    // away when this function returns.
    runs.push_back(std::make_unique<run_record>(r));
    return true;
  });
  return runs;
}

// The message boxes hold Shift_JIS text. It is turned into UTF-8 here so that it can be compared
// with the literals in this source.
std::vector<std::string> message_texts() {
  std::vector<std::string> texts;
  for (const auto& box : platform_test::message_boxes()) texts.push_back(sjis_to_utf8(box.text));
  return texts;
}

// The recorder keeps its state outside any object, so it is reset both before and after a test.
// TearDown runs before dir_ is destroyed, so the recorder is reset while the folder still exists.
// The fixed clock makes the start times predictable.
class recorder : public testing::Test {
 protected:
  void SetUp() override {
    platform_test::reset();
    reset_recorder_state();
    use_course_steps();  // the result line names the runs by their rows
    platform_test::set_clock(1700000000);
    path_ = dir_.file("data/records.sqlite3");
  }
  void TearDown() override { reset_recorder_state(); }

  temp_dir dir_;
  std::string path_;
};

TEST_F(recorder, a_run_records_exactly_the_keys_misses_times_and_confusions_typed) {
  ASSERT_TRUE(records_open(path_.c_str()));
  record_start(drill_stage_two);
  // Two keys are missed here and one of them twice. The waits of both calls add up to
  // 300+200+100+250+400+50+150 = 1450 ms. Seven keys are pressed, three of them wrong (S typed as
  // D, then D typed as F twice), which leaves four right ones.
  type({{300, VK_A, VK_A}, {200, VK_S, VK_D}, {100, VK_S, VK_S}, {250, VK_F, VK_F}, {400, VK_D, VK_F}});
  type({{50, VK_D, VK_F}, {150, VK_D, VK_D}});
  record_end(RUN_TYPED, true);
  EXPECT_TRUE(record_commit());

  auto runs = stored_runs(path_);
  ASSERT_EQ(runs.size(), 1u);
  const run_record& r = *runs[0];
  EXPECT_EQ(r.started, 1700000000);
  EXPECT_EQ(r.kind, RUN_DRILL);
  EXPECT_EQ(r.step, 1);
  EXPECT_EQ(r.stage, 2);
  EXPECT_EQ(r.key_set, KEYSET_LETTERS_DIGITS);
  EXPECT_EQ(r.level, NO_LEVEL);
  EXPECT_EQ(r.keys, 7);
  EXPECT_EQ(r.misses, 3);
  EXPECT_EQ(r.duration_ms, 1450);
  // Speed counts right keys per minute and is cut to a whole number: 4 * 60000 / 1450 gives 165.
  // The three misses add nothing to it, though their time is in the duration.
  EXPECT_EQ(r.speed, 4 * 60000 / 1450);
  EXPECT_TRUE(r.passed);
  EXPECT_TRUE(r.finished());
  // The first key has no key before it; a right key after a miss is timed
  // from the miss.
  ASSERT_EQ(r.key_count, 4);
  // Flattens one key's counts into a vector, so that a mismatch prints all five numbers together.
  auto key = [&](int i) {
    const run_key_stat& k = r.per_key[i];
    return std::vector<long>{k.vk, k.presses, k.misses, k.timed, static_cast<long>(k.total_ms)};
  };
  EXPECT_EQ(key(0), (std::vector<long>{VK_A, 1, 0, 0, 0}));
  // D is missed after 400 ms and again after 50 ms, then typed right after 150 ms. Presses counts
  // the right one alone, and only the last wait is in the total, so 400 and 50 appear in no key's
  // time.
  EXPECT_EQ(key(1), (std::vector<long>{VK_D, 1, 2, 1, 150}));
  EXPECT_EQ(key(2), (std::vector<long>{VK_F, 1, 0, 1, 250}));
  EXPECT_EQ(key(3), (std::vector<long>{VK_S, 1, 1, 1, 100}));
  ASSERT_EQ(r.confusion_count, 2);
  EXPECT_EQ(std::vector<int>({r.confusions[0].asked, r.confusions[0].pressed, int(r.confusions[0].count)}),
            std::vector<int>({VK_D, VK_F, 2}));
  EXPECT_EQ(std::vector<int>({r.confusions[1].asked, r.confusions[1].pressed, int(r.confusions[1].count)}),
            std::vector<int>({VK_S, VK_D, 1}));
}

// How each way of ending a run is kept: its duration, whether it passed,
// and whether the result line shows it.
TEST_F(recorder, every_ending_is_kept_with_its_duration_and_only_an_untyped_run_is_dropped) {
  // One way to end a run and what must be found afterwards. The wait before the end separates
  // endings timed up to the end itself from those timed up to the last key.
  struct ending_case {
    const char* name;
    int keys;  // right keys, 100 ms apart
    run_ending ending;
    bool passed_given;
    int wait_before_end_ms;
    int stored;  // runs in the database afterwards
    long duration_ms;
    bool passed;
    bool shown;  // on the result line
  };
  // Time up with two keys lasts 2 * 100 + 5000 = 5200 ms, while leaving after three keys lasts 300
  // ms although 9000 more went by. Without a key, time up is still stored with its 30000 ms, but a
  // left run is dropped. In the last case the pass handed in is not kept, because the run was
  // stopped and not typed to its end.
  const ending_case cases[] = {
      {"typed and passed", 3, RUN_TYPED, true, 0, 1, 300, true, true},
      {"typed and failed", 3, RUN_TYPED, false, 0, 1, 300, false, true},
      {"time up lasts until the end", 2, RUN_TIME_UP, false, 5000, 1, 5200, false, true},
      {"time up without a key", 0, RUN_TIME_UP, false, 30000, 1, 30000, false, true},
      {"stopped", 3, RUN_STOPPED, false, 0, 1, 300, false, true},
      {"left lasts until the last key", 3, RUN_LEFT, false, 9000, 1, 300, false, false},
      {"left before any key", 0, RUN_LEFT, false, 9000, 0, 0, false, false},
      {"a pass is only for a typed run", 3, RUN_STOPPED, true, 0, 1, 300, false, true},
  };
  for (const ending_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a recorder without history and a database of its own. Otherwise a result
    // shown for an earlier case would hide that the present one shows none.
    reset_recorder_state();
    temp_dir dir;
    std::string path = dir.file("records.sqlite3");
    ASSERT_TRUE(records_open(path.c_str()));
    record_start(drill_stage_two);
    for (int i = 0; i < c.keys; ++i) type({{100, VK_A, VK_A}});
    platform_test::advance_clock(c.wait_before_end_ms);
    record_end(c.ending, c.passed_given);
    EXPECT_EQ(record_commit(), c.stored > 0);
    // A left run with keys is in the database but not on the result line, so being stored and
    // being shown are checked separately.
    EXPECT_EQ(last_result_run() == nullptr, !c.shown);
    auto runs = stored_runs(path);
    ASSERT_EQ(static_cast<int>(runs.size()), c.stored);
    if (c.stored == 0) continue;
    EXPECT_EQ(runs[0]->ended, c.ending);
    EXPECT_EQ(runs[0]->duration_ms, c.duration_ms);
    EXPECT_EQ(runs[0]->passed, c.passed);
    // Finished means typed to the end, whether or not the run passed, so the failed typed run
    // counts as finished too.
    EXPECT_EQ(runs[0]->finished(), c.ending == RUN_TYPED);
  }
}

TEST_F(recorder, a_new_start_leaves_the_open_run_and_a_given_speed_is_kept) {
  ASSERT_TRUE(records_open(path_.c_str()));
  record_start(drill_stage_two);
  type({{100, VK_A, VK_A}, {100, VK_S, VK_S}});
  // The drill has not been ended yet. Starting the game closes it as left and keeps its two keys,
  // and the keys that follow count for the game alone.
  record_start({RUN_GAME, 5, 0, 3, KEYSET_LETTERS_DIGITS});
  type({{100, VK_A, VK_S}, {100, VK_A, VK_A}});
  // The third argument replaces the computed speed. One right key in 200 ms would give 300 a
  // minute, yet 96 has to be stored.
  record_end(RUN_TYPED, false, 96);
  record_commit();
  auto runs = stored_runs(path_);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]->ended, RUN_LEFT);
  EXPECT_EQ(runs[0]->keys, 2);
  EXPECT_EQ(runs[1]->kind, RUN_GAME);
  EXPECT_EQ(runs[1]->level, 3);
  EXPECT_EQ(runs[1]->speed, 96);
  EXPECT_EQ(runs[1]->misses, 1);
}

TEST_F(recorder, the_result_line_at_start_is_the_last_run_that_was_not_left) {
  ASSERT_TRUE(records_open(path_.c_str()));
  record_start(drill_stage_two);
  type({{100, VK_A, VK_A}});
  record_end(RUN_TYPED, true);
  // This second run is left after one key, so it is newer than the drill but must not take its
  // place on the result line.
  record_start({RUN_TIMED, 1, 0, NO_LEVEL, KEYSET_LETTERS_DIGITS});
  type({{100, VK_A, VK_A}});
  record_leave();
  records_close();
  // Taken while the recorder still has its state in memory, to be compared below with the line
  // rebuilt from the database.
  std::string line = result_line(last_result_run());

  reset_recorder_state();
  // Shows that the reset really emptied the memory, so the line after the reopening can come only
  // from the file.
  EXPECT_EQ(last_result_run(), nullptr);
  ASSERT_TRUE(records_open(path_.c_str()));
  EXPECT_EQ(result_line(last_result_run()), line);
  // One right key in 100 ms makes 60000 / 100 = 600 a minute, the speed in this line.
  EXPECT_EQ(sjis_to_utf8(line), "前回：中段の練習 練習2 ― 1打 ミス0回 600打/分 合格");
  EXPECT_TRUE(record_commit());
}

TEST_F(recorder, without_a_home_the_runs_go_to_a_temporary_database_without_a_word) {
  ASSERT_TRUE(records_open(""));
  record_start(drill_stage_two);
  type({{100, VK_A, VK_A}});
  record_end(RUN_TYPED, true);
  EXPECT_TRUE(record_commit());
  EXPECT_TRUE(records_are_open());
  EXPECT_TRUE(platform_test::message_boxes().empty());
}

// ---- databases that cannot be used ----

sqlite3* open_raw(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  return db;
}

// Opening a store on a new path creates the file with its tables, and the store is closed again on
// return. ASSERT_NE needs a function that returns void, and its failure ends this helper but not
// the test that called it.
void make_database(const std::string& path) {
  auto store = records_store::open(path, nullptr);
  ASSERT_NE(store, nullptr);
}

struct unusable_case {
  const char* name;
  store_error error;
  const char* first_line;  // of the message
};

// Each case gets the test's folder and the database's path there, makes the
// database unusable and returns what undoes it (or null).
using spoiler = std::shared_ptr<void> (*)(const std::string& dir, std::string& path);

// A plain file takes the name of a parent folder, so the folders on the way to the database cannot
// be made. This case moves the path below that file, which is why spoilers get the path by
// reference.
std::shared_ptr<void> folder_is_a_file(const std::string& dir, std::string& path) {
  write_file(dir + "/data", "a file where the folder should be");
  path = dir + "/data/zorvanta/records.sqlite3";
  return nullptr;
}

// The database has to exist before the lock, which would prevent its creation. A null result here
// means that the lock did not work, not that there is nothing to undo; needs_lock tells the test
// so.
std::shared_ptr<void> read_only_file(const std::string&, std::string& path) {
  make_database(path);
  auto lock = std::make_shared<locked_path>(path);
  if (!lock->locked()) return nullptr;
  return lock;
}

// BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write. The lock
// lasts as long as the connection, so the connection itself is the returned undo: its deleter
// closes it, which rolls the open transaction back.
std::shared_ptr<void> held_by_another_program(const std::string&, std::string& path) {
  make_database(path);
  sqlite3* other = open_raw(path);
  sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  return std::shared_ptr<void>(other, [](void* db) { sqlite3_close(static_cast<sqlite3*>(db)); });
}

// The content lacks the signature that starts a SQLite file. SQLite reports that when it first
// reads the file rather than in sqlite3_open, so a successful open alone does not show that the
// database is usable.
std::shared_ptr<void> not_a_database(const std::string&, std::string& path) {
  write_file(path, std::string(4096, 'x'));
  return nullptr;
}

// A complete database of the present layout in which only the version number is raised, so the
// number alone must lead to the refusal.
std::shared_ptr<void> from_a_later_version(const std::string&, std::string& path) {
  make_database(path);
  sqlite3* db = open_raw(path);
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return nullptr;
}

// Files the tutor has never written to: their header still says so (bytes
// 18 and 19 are 1 for a rollback journal, 2 once switched to WAL).
std::shared_ptr<void> made_by_a_later_version(const std::string&, std::string& path) {
  sqlite3* db = open_raw(path);
  sqlite3_exec(db, "CREATE TABLE runs (id INTEGER PRIMARY KEY, comment TEXT); PRAGMA user_version = 99",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return nullptr;
}

// The version number stays 0 here, as in a newly made file, but a table is already there. Taking
// version 0 to mean an empty database would put the tutor's tables into someone else's file.
std::shared_ptr<void> another_programs_database(const std::string&, std::string& path) {
  sqlite3* db = open_raw(path);
  sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')", nullptr, nullptr,
               nullptr);
  sqlite3_close(db);
  return nullptr;
}

// SQLite would open the pipe itself, and wait on it for ever.
std::shared_ptr<void> a_pipe_beside_it(const std::string&, std::string& path) {
  make_database(path);
  mkfifo((path + "-journal").c_str(), 0600);
  return nullptr;
}

// Declared here because the test below needs it, while the definition stands with the export
// tests.
std::vector<std::string> names_in(const std::string& folder);

TEST_F(recorder, an_unusable_database_is_told_once_and_the_runs_go_on_unrecorded) {
  // needs_lock marks the case in which a null undo means that the file could not be spoiled. For
  // the other spoilers null may simply mean that nothing has to be undone.
  struct named_spoiler {
    unusable_case expect;
    spoiler spoil;
    bool needs_lock;
  };
  const named_spoiler cases[] = {
      {{"folder cannot be made", store_error::cannot_create, "成績を記録するファイルを作れませんでした。"},
       folder_is_a_file,
       false},
      {{"read-only file", store_error::read_only, "成績の記録ファイルに書き込めません（読み取り専用です）。"},
       read_only_file,
       true},
      {{"locked", store_error::locked, "成績の記録ファイルをほかのプログラムが使っています。"},
       held_by_another_program,
       false},
      {{"corrupt", store_error::corrupt,
        "成績の記録ファイルが壊れているため、使えません。ファイルはそのまま残してあります。"},
       not_a_database,
       false},
      {{"later version", store_error::too_new,
        "成績の記録ファイルは、このバージョンより新しいゾルヴァンタで作られています。"},
       from_a_later_version,
       false},
      {{"later version, never opened here", store_error::too_new,
        "成績の記録ファイルは、このバージョンより新しいゾルヴァンタで作られています。"},
       made_by_a_later_version,
       false},
      {{"another program's", store_error::foreign,
        "成績の記録ファイルの場所に、ほかのプログラムのデータベースがあります。ファイルはそのまま残してありま"
        "す。"},
       another_programs_database,
       false},
      {{"a pipe beside it", store_error::side_file,
        "成績の記録ファイルの作業用ファイル（-journal、-wal、-"
        "shm）が普通のファイルではないため、使えません。"},
       a_pipe_beside_it,
       false},
  };
  for (const named_spoiler& c : cases) {
    SCOPED_TRACE(c.expect.name);
    reset_recorder_state();
    platform_test::reset();
    temp_dir dir;
    std::string path = dir.file("records.sqlite3");
    // Declared after the folder and therefore destroyed before it, so a lock or an open connection
    // is gone by the time the temporary folder is removed. It must live until the end of the loop
    // body, since the file has to stay unusable throughout the checks.
    auto undo = c.spoil(dir.path(), path);
    if (c.needs_lock && undo == nullptr) {
      ADD_FAILURE() << "this file system cannot make a file read-only";
      continue;
    }
    // Taken after the spoiling, so the comparison at the end covers just what the store and the
    // recorder did.
    std::string before = read_file(path);
    std::vector<std::string> names_before = names_in(dir.path());

    // The store is asked first, for the exact error. The recorder then meets the same file, and
    // its error reaches the learner only through the message.
    store_error error = store_error::none;
    EXPECT_EQ(records_store::open(path, &error), nullptr);
    EXPECT_EQ(error, c.expect.error);

    EXPECT_FALSE(records_open(path.c_str()));
    EXPECT_FALSE(records_are_open());
    EXPECT_TRUE(platform_test::message_boxes().empty()) << "the recorder itself tells nothing";
    // The window's commit after each message tells the learner, once.
    for (int run = 0; run < 2; ++run) {
      // Two runs are committed because a single one could not show that the message is not
      // repeated.
      record_start(drill_stage_two);
      type({{100, VK_A, VK_A}});
      record_end(RUN_TYPED, true);
      EXPECT_TRUE(commit_records());
    }
    // The commit of the first run has already taken the problem in order to tell it, so nothing is
    // left to hand out.
    EXPECT_EQ(take_records_problem(), store_error::none) << "the problem is handed out once";
    // Runs are still counted in memory without a database, so the learner sees the last result all
    // the same.
    EXPECT_EQ(sjis_to_utf8(result_line(last_result_run())),
              "前回：中段の練習 練習2 ― 1打 ミス0回 600打/分 合格");
    std::vector<std::string> texts = message_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].substr(0, texts[0].find('\n')), c.expect.first_line);
    EXPECT_NE(texts[0].find("練習はこのまま続けられますが、今回の成績は記録されません。"), std::string::npos);
    EXPECT_NE(texts[0].find(path), std::string::npos);
    EXPECT_EQ(sjis_to_utf8(platform_test::message_boxes()[0].caption), "Zorvanta");
    // Nothing is changed in a file that is not ours to repair, and nothing
    // is made beside it.
    EXPECT_TRUE(read_file(path) == before) << "the file was changed";
    EXPECT_EQ(names_in(dir.path()), names_before);
  }
}

TEST_F(recorder, a_full_disk_at_a_commit_is_told_once_and_the_runs_before_it_stay) {
  ASSERT_TRUE(records_open(path_.c_str()));
  // The file may not grow past its size now: some runs still fit in its
  // pages, then one finds the disk full.
  records_limit_pages_for_test(0);
  // Counts the runs whose commit raised no message. It must equal the number of rows found at the
  // end: the run that met the full disk may leave nothing behind, and the ones before it must all
  // be there. The bound of 200 ends the loop if the limit never takes effect.
  int written = 0;
  for (int run = 0; run < 200 && platform_test::message_boxes().empty(); ++run) {
    record_start(drill_stage_two);
    // Codes 48 to 89 are each missed once and then typed right. That makes 84 presses with 42
    // different keys and 42 different confusions, a large run that soon uses up the free pages.
    for (int vk = 48; vk < 90; ++vk) type({{100, vk, vk + 1}, {100, vk, vk}});
    record_end(RUN_TYPED, false);
    commit_records();
    if (platform_test::message_boxes().empty()) written += 1;
  }
  ASSERT_EQ(message_texts().size(), 1u);
  EXPECT_EQ(message_texts()[0].substr(0, message_texts()[0].find('\n')),
            "ディスクがいっぱいのため、成績を記録できません。");
  // The failure closes the database, so the run that follows is neither stored nor the cause of a
  // second message.
  EXPECT_FALSE(records_are_open());
  record_start(drill_stage_two);
  type({{100, VK_A, VK_A}});
  record_end(RUN_TYPED, true);
  commit_records();
  EXPECT_EQ(message_texts().size(), 1u);
  EXPECT_EQ(static_cast<int>(stored_runs(path_).size()), written);
}

// A limit on the size of files (ulimit -f) for the test's own process, and
// the signal it sends ignored, as the program ignores it; both are undone
// at the end of the scope.
class file_size_limit {
 public:
  // The signal is ignored before the limit is set, because a write past the limit would otherwise
  // end the process; ignored, the write fails with an error instead. Only the soft limit is
  // lowered. The hard one keeps its value, since an ordinary user could not raise it again.
  explicit file_size_limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    signal_before_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is lifted before the signal gets its old handling back, so there is no moment with a
  // low limit and a deadly signal. The limit holds for the whole process, so an object of this
  // class should live as briefly as it can.
  ~file_size_limit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signal_before_);
  }

 private:
  rlimit before_{};
  void (*signal_before_)(int) = nullptr;
};

// Wherever the limit is met — making the file, its tables, its log, or a
// commit — it is a full disk, as the README tells the learner.
TEST(records_store, a_file_size_limit_is_a_full_disk_wherever_it_is_met) {
  run_record run{};
  run.kind = RUN_DRILL;
  run.step = 1;
  run.stage = 1;
  run.level = NO_LEVEL;
  run.keys = 40;
  // Fills 40 entries, codes 48 to 87, each pressed once without a miss and timed at 100 ms. They
  // agree with the 40 keys given above.
  for (int vk = 48; vk < 88; ++vk)
    run.per_key[run.key_count++] = {static_cast<std::uint8_t>(vk), 1, 0, 1, 100};
  for (rlim_t bytes : {1024, 16384, 40960, 102400, 204800}) {
    SCOPED_TRACE(testing::Message() << "a limit of " << bytes << " bytes");
    temp_dir dir;
    store_error error = store_error::none;
    std::string detail;
    // The order of these declarations matters. The store is closed first, still under the limit;
    // then the limit is lifted, and the folder is removed last.
    file_size_limit limit(bytes);
    auto store = records_store::open(dir.file("records.sqlite3"), &error, &detail);
    // If the limit already stops the opening, the store is null and the loop is skipped with the
    // error set by open. Otherwise runs are written until one fails. Should all 10000 fit, the
    // error stays none and the check below fails.
    for (int i = 0; store != nullptr && i < 10000; ++i) {
      if (!store->write(run, &error, &detail)) break;
    }
    EXPECT_EQ(error, store_error::full) << detail;
  }
}

// ---- the tables ----

TEST(records_tables, migrations_count_up_from_1_and_every_failure_has_its_own_text) {
  std::vector<int> versions = records_store::migration_versions();
  // Versions must be 1, 2, 3 and so on without a gap, and the current version equals their number.
  // A new migration therefore takes the next number at the end of the list.
  for (std::size_t i = 0; i < versions.size(); ++i) EXPECT_EQ(versions[i], static_cast<int>(i) + 1);
  EXPECT_EQ(records_store::current_version(), static_cast<int>(versions.size()));
  std::vector<std::string> texts;
  for (store_error e : {store_error::cannot_create, store_error::read_only, store_error::locked,
                        store_error::corrupt, store_error::full, store_error::too_new, store_error::foreign,
                        store_error::side_file, store_error::other}) {
    texts.push_back(records_failure_text(e));
  }
  std::sort(texts.begin(), texts.end());
  // Sorting puts equal texts side by side, and unique returns the end only if it found no such
  // pair. A new store_error has to be added to the list above by hand to be covered.
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
  // Names are turned back into their numbers, so two kinds sharing a name, or a name the reader
  // does not know, would show up here.
  for (int k = 0; k < RUN_KIND_COUNT; ++k) EXPECT_EQ(run_kind_from_name(run_kind_names[k]), k);
  for (int e = 0; e < RUN_ENDING_COUNT; ++e) EXPECT_EQ(run_ending_from_name(run_ending_names[e]), e);
}

TEST(records_tables, key_names_are_ordered_by_code_and_name_every_key_of_the_keyboard_once) {
  std::vector<std::string> names;
  for (int i = 0; i < key_name_count; ++i) {
    if (i > 0) {
      // Strictly less, so a code listed twice fails just as a wrong order does.
      EXPECT_LT(key_names[i - 1].code, key_names[i].code);
    }
    names.push_back(key_names[i].name);
  }
  for (int code = 0; code < KEY_TABLE_SIZE; ++code) {
    if (key_table[code].column == COLUMN_NONE) continue;
    // A code without a name gets vk and its number, as the last check shows for 7. A name that
    // starts with vk therefore means that a key of the keyboard is missing from the table.
    EXPECT_NE(key_name(code).rfind("vk", 0), 0u) << "key " << code << " has no name";
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(key_name(7), "vk7");
}

// ---- the export's file ----

TEST(records_export, writes_through_a_link_and_leaves_what_is_not_a_plain_file_as_it_is) {
  const std::string header =
      "started,kind,step,stage,key_set,level,keys,misses,duration_ms,speed,passed,finished,ended,kana_per_"
      "minute,source\n";
  temp_dir dir;
  // A database that does not exist counts as one without runs: the export succeeds with 0 runs and
  // writes the header alone. The tests of the target file use this to do without any records.
  const std::string no_database = dir.file("none.sqlite3");

  // A link: the file it names gets the rows, keeps its mode, and the link stays.
  ASSERT_TRUE(write_file(dir.file("kept/runs.csv"), "old\n"));
  ASSERT_EQ(chmod(dir.file("kept/runs.csv").c_str(), 0600), 0);
  // The link's text is relative and is resolved from the folder the link is in, not from the
  // current directory of the process.
  ASSERT_EQ(symlink("kept/runs.csv", dir.file("link.csv").c_str()), 0);
  EXPECT_EQ(export_records_csv(no_database, dir.file("link.csv")).runs, 0);
  struct stat info {};
  // lstat looks at the link itself, whereas stat would follow it and could not tell whether the
  // link had been replaced by a plain file.
  ASSERT_EQ(lstat(dir.file("link.csv").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(read_file(dir.file("kept/runs.csv")), header);
  ASSERT_EQ(stat(dir.file("kept/runs.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A name someone put beside the target is never opened: it might point at
  // another file, which opening would empty.
  ASSERT_TRUE(write_file(dir.file("victim.txt"), "mine\n"));
  ASSERT_EQ(symlink("victim.txt", dir.file("new.csv.part").c_str()), 0);
  EXPECT_EQ(export_records_csv(no_database, dir.file("new.csv")).runs, 0);
  EXPECT_EQ(read_file(dir.file("new.csv")), header);
  EXPECT_EQ(read_file(dir.file("victim.txt")), "mine\n");

  // A pipe (as a device would be) or a folder is refused and stays what it is.
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
  ASSERT_EQ(symlink("pipe", dir.file("to-pipe").c_str()), 0);
  // An ordinary open of a pipe for writing waits until someone reads from it, so the kind of file
  // has to be found out first, or this test would hang. The name to-pipe shows that the check
  // looks through a link.
  for (const char* name : {"pipe", "to-pipe", "folder"}) {
    SCOPED_TRACE(name);
    export_result refused = export_records_csv(no_database, dir.file(name));
    EXPECT_EQ(refused.runs, -1);
    EXPECT_TRUE(refused.file_failed);
    EXPECT_FALSE(refused.detail.empty());
  }
  ASSERT_EQ(stat(dir.file("pipe").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(stat(dir.file("folder").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));

  // Nothing half-written is left behind.
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"folder", "kept", "link.csv", "new.csv", "new.csv.part", "pipe",
                                      "to-pipe", "victim.txt"}));
  // The linked export wrote into this folder, so a leftover of it could be here and not beside the
  // link.
  EXPECT_EQ(names_in(dir.file("kept")), std::vector<std::string>{"runs.csv"});
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder) {
  // Lists one level only, folders included. The order of a directory_iterator is unspecified, so
  // the names are sorted to make them comparable with a fixed list.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

namespace {

// Has to stay above two_rows_in_tokyo, which is built from it at start-up: such objects are
// initialised in the order of their definitions within one source file.
const std::string csv_header =
    "started,kind,step,stage,key_set,level,keys,misses,duration_ms,speed,passed,finished,ended,kana_per_"
    "minute,source\n";

// A records database with a drill run and a game run, as the tutor wrote
// them.
void write_two_runs(const std::string& path) {
  auto store = records_store::open(path, nullptr);
  ASSERT_NE(store, nullptr);
  auto run = std::make_unique<run_record>();
  run->started = 1700000000;
  run->kind = RUN_DRILL;
  run->step = 1;
  run->stage = 2;
  run->key_set = KEYSET_LETTERS_DIGITS;
  run->keys = 33;
  run->misses = 3;
  run->duration_ms = 21500;
  // Matches the numbers above it: 30 right keys in 21500 ms make 83.7 a minute, cut to 83.
  run->speed = 83;
  run->passed = true;
  run->ended = RUN_TYPED;
  ASSERT_TRUE(store->write(*run, nullptr));
  // The same record is changed and written again. What is not set anew, such as keys, misses,
  // duration, speed and key set, is carried over, which is why those columns are equal in both
  // expected rows.
  run->started += 300;
  run->kind = RUN_GAME;
  run->step = 5;
  run->stage = 0;
  run->level = 3;
  run->ended = RUN_TIME_UP;
  run->passed = false;
  ASSERT_TRUE(store->write(*run, nullptr));
}

// The two runs' rows in Tokyo, nine hours ahead of UTC.
const std::string two_rows_in_tokyo = csv_header +
                                      "2023-11-15T07:13:20+09:00,drill,1,2,101,,33,3,21500,83,1,1,typed,,\n"
                                      "2023-11-15T07:18:20+09:00,game,5,0,101,3,33,3,21500,83,0,0,time,,\n";

TEST(records_export, times_are_local_with_their_offset) {
  temp_dir dir;
  write_two_runs(dir.file("records.sqlite3"));
  struct zone_case {
    const char* zone;
    const char* first_time;
  };
  // The same instant, 1700000000, in three zones. St. John's tests an offset that is negative and
  // not a whole number of hours: 22:13:20 less 3:30 is 18:43:20. UTC is written as +00:00 and not
  // as Z.
  const zone_case zones[] = {
      {"Asia/Tokyo", "2023-11-15T07:13:20+09:00"},
      {"UTC", "2023-11-14T22:13:20+00:00"},
      {"America/St_Johns", "2023-11-14T18:43:20-03:30"},
  };
  for (const zone_case& z : zones) {
    SCOPED_TRACE(z.zone);
    scoped_time_zone zone(z.zone);
    ASSERT_EQ(export_records_csv(dir.file("records.sqlite3"), dir.file("out.csv")).runs, 2);
    std::string csv = read_file(dir.file("out.csv"));
    // Skips the header and compares as many characters as the expected time has, so the rest of
    // the row does not matter here.
    EXPECT_EQ(csv.substr(csv_header.size(), std::strlen(z.first_time)), z.first_time);
    if (std::string(z.zone) == "Asia/Tokyo") {
      EXPECT_EQ(csv, two_rows_in_tokyo);
    }
  }
}

TEST(records_export, a_field_with_a_comma_a_quote_or_a_line_break_is_quoted) {
  // A quote inside a field is doubled and the field is then put in quotes, so say "hi" becomes
  // "say ""hi""". A carriage return alone is enough for quoting, and an empty field stays empty
  // without quotes.
  const std::pair<std::string, std::string> cases[] = {
      {"typed", "typed"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"ねこ, いぬ", "\"ねこ, いぬ\""},
      {std::string(1000, 'x') + ",", "\"" + std::string(1000, 'x') + ",\""},  // no row is cut
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(csv_field(text), field) << text;
}

// The README shows the header row the export writes.
TEST(records_export, the_readme_shows_the_columns_written) {
  temp_dir dir;
  ASSERT_EQ(export_records_csv(dir.file("none.sqlite3"), dir.file("out.csv")).runs, 0);
  EXPECT_EQ(read_file(dir.file("out.csv")), csv_header);
  // The newline in front demands that the header starts a line of the README, and its own newline
  // that nothing follows it there. A change of the columns has to be made in both places.
  EXPECT_NE(read_file(std::string(ZV_SOURCE_DIR) + "/README.md").find("\n" + csv_header), std::string::npos);
}

// What the user may not write is refused as the shell refuses a
// redirection into it, and left as it is; a file with another hard link is
// written in place, so that both names keep showing one file.
TEST(records_export, refuses_a_file_the_user_may_not_write_and_keeps_a_hard_link) {
  temp_dir dir;
  const std::string no_database = dir.file("none.sqlite3");
  struct stat info {};

  ASSERT_TRUE(write_file(dir.file("mine.csv"), "mine\n"));
  // Write permission on the folder would be enough to replace this file by renaming another one
  // over it. The export therefore has to look at the file's own mode, and a successful rename
  // would prove nothing.
  ASSERT_EQ(chmod(dir.file("mine.csv").c_str(), 0444), 0);
  ASSERT_EQ(symlink("mine.csv", dir.file("to-mine.csv").c_str()), 0);
  std::vector<std::string> refused = {"mine.csv", "to-mine.csv"};
  // Someone else's file in the user's folder (only root can make one).
  if (geteuid() == 0) {
    // Root can normally write to any file, yet the refusal is expected here too, so it cannot rest
    // on the system turning down an open.
    ASSERT_TRUE(write_file(dir.file("theirs.csv"), "theirs\n"));
    ASSERT_EQ(chown(dir.file("theirs.csv").c_str(), 65534, 65534), 0);
    refused.push_back("theirs.csv");
  }
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    export_result result = export_records_csv(no_database, dir.file(name));
    EXPECT_EQ(result.runs, -1);
    EXPECT_TRUE(result.file_failed);
    EXPECT_EQ(result.detail, "Permission denied");
  }
  EXPECT_EQ(read_file(dir.file("mine.csv")), "mine\n");
  ASSERT_EQ(stat(dir.file("mine.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  if (geteuid() == 0) {
    EXPECT_EQ(read_file(dir.file("theirs.csv")), "theirs\n");
    ASSERT_EQ(stat(dir.file("theirs.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
  }

  ASSERT_TRUE(write_file(dir.file("linked.csv"), "old and longer than the header of the new file\n"));
  ASSERT_EQ(link(dir.file("linked.csv").c_str(), dir.file("other-name.csv").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat(dir.file("linked.csv").c_str(), &before), 0);
  EXPECT_EQ(export_records_csv(no_database, dir.file("linked.csv")).runs, 0);
  EXPECT_EQ(read_file(dir.file("linked.csv")), csv_header);
  EXPECT_EQ(read_file(dir.file("other-name.csv")), csv_header);
  ASSERT_EQ(stat(dir.file("linked.csv").c_str(), &info), 0);
  // The same inode with two links shows that the file was written in place. A new file renamed
  // over linked.csv would have another inode and leave other-name.csv with the old text.
  EXPECT_EQ(info.st_ino, before.st_ino);
  EXPECT_EQ(info.st_nlink, 2u);

  std::vector<std::string> expected = {"linked.csv", "mine.csv", "other-name.csv", "to-mine.csv"};
  // Puts the name at its sorted place, between other-name.csv and to-mine.csv, because names_in
  // returns a sorted list.
  if (geteuid() == 0) expected.insert(expected.begin() + 3, "theirs.csv");
  EXPECT_EQ(names_in(dir.path()), expected) << "no temporary is left";
}

// An export into the records themselves would put the CSV in the place of
// every run recorded: the database and SQLite's files beside it are refused
// under any name that reaches them, and so is the database's own path
// before there is one.
TEST(records_export, never_replaces_the_records_themselves) {
  temp_dir dir;
  const std::string records = dir.file("data/records.sqlite3");
  write_two_runs(records);
  ASSERT_TRUE(write_file(records + "-journal", ""));
  ASSERT_EQ(symlink(records.c_str(), dir.file("link.csv").c_str()), 0);
  // A hard link has a path of its own that resolves to nothing else, so comparing paths cannot
  // reveal it; the identity of the file has to be compared.
  ASSERT_EQ(link(records.c_str(), dir.file("hard.csv").c_str()), 0);
  const std::string before = read_file(records);
  // Five ways to reach the records: the plain path, a detour through .., a symbolic link, a hard
  // link, and a file SQLite keeps beside the database.
  const std::string targets[] = {records, dir.file("data/../data/records.sqlite3"), dir.file("link.csv"),
                                 dir.file("hard.csv"), records + "-journal"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    export_result result = export_records_csv(records, target);
    EXPECT_EQ(result.runs, -1);
    EXPECT_TRUE(result.file_failed);
    EXPECT_TRUE(result.onto_records);
    EXPECT_EQ(result.detail, "it is the records file itself");
    EXPECT_TRUE(read_file(records) == before) << "the records were replaced";
  }
  EXPECT_EQ(read_file(records + "-journal"), "");
  // Without a file there is no identity to compare, so the path itself must be recognised. The
  // folder is made first, so that a missing folder cannot be the reason for the refusal.
  const std::string none = dir.file("none/records.sqlite3");
  std::filesystem::create_directories(dir.file("none"));
  EXPECT_TRUE(export_records_csv(none, none).onto_records);
  EXPECT_NE(access(none.c_str(), F_OK), 0) << "no file stands where the records will be made";
}

// The settings file and its lock are kept as the records are: under any
// name that reaches them, and the settings' own name before there is a
// file; the refusal says which file it was.
TEST(records_export, never_replaces_the_settings_file) {
  temp_dir dir;
  const std::string records = dir.file("data/records.sqlite3");
  write_two_runs(records);
  const std::string settings = dir.file("config/ZORVAN.INI");
  ASSERT_TRUE(write_file(settings, "[nobody]\nStep=3\n"));
  ASSERT_TRUE(write_file(settings + ".lock", ""));
  ASSERT_EQ(symlink(settings.c_str(), dir.file("link.csv").c_str()), 0);
  ASSERT_EQ(link(settings.c_str(), dir.file("hard.csv").c_str()), 0);
  const std::string targets[] = {settings, dir.file("config/../config/ZORVAN.INI"), dir.file("link.csv"),
                                 dir.file("hard.csv"), settings + ".lock"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    export_result result = export_records_csv(records, target, settings);
    EXPECT_EQ(result.runs, -1);
    EXPECT_TRUE(result.file_failed);
    EXPECT_TRUE(result.onto_settings);
    // The two flags are told apart, since the message to the user depends on which file was the
    // target.
    EXPECT_FALSE(result.onto_records);
    EXPECT_EQ(result.detail, "it is the settings file itself");
  }
  EXPECT_EQ(read_file(settings), "[nobody]\nStep=3\n");
  EXPECT_EQ(read_file(settings + ".lock"), "");
  const std::string none = dir.file("fresh/ZORVAN.INI");
  std::filesystem::create_directories(dir.file("fresh"));
  EXPECT_TRUE(export_records_csv(records, none, none).onto_settings);
  EXPECT_NE(access(none.c_str(), F_OK), 0) << "no file stands where the settings will be made";
  // Giving the settings path must not block ordinary targets: both runs are still exported to
  // another name.
  EXPECT_EQ(export_records_csv(records, dir.file("out.csv"), settings).runs, 2) << "another name is written";
}

// A killed export leaves its temporary; the next export of the file
// removes every one that no export still writes, and nothing else.
TEST(records_export, the_next_export_removes_what_killed_exports_left) {
  temp_dir dir;
  // A leftover is the target's name, then .zorvanta- and six letters or digits. Of these files
  // a1B2c3 and ZZ99yy go. The one ending in ab12 is too short, other.csv belongs to another
  // target, and .part and .backup do not fit the pattern.
  for (const char* name :
       {"out.csv.zorvanta-a1B2c3", "out.csv.zorvanta-ZZ99yy", "out.csv.zorvanta-live00", "out.csv.part",
        "out.csv.zorvanta-ab12", "other.csv.zorvanta-Qq11Ww", "out.csv.backup"}) {
    ASSERT_TRUE(write_file(dir.file(name), std::string(4096, 'x')));
  }
  // An export still at work holds a lock on its temporary.
  int live = open(dir.file("out.csv.zorvanta-live00").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  // A flock belongs to the open file and not to the process, so the export meets this lock even
  // though it runs in the same process. The descriptor stays open until the export is done,
  // because closing it would release the lock.
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  EXPECT_EQ(export_records_csv(dir.file("none.sqlite3"), dir.file("out.csv")).runs, 0);
  close(live);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"other.csv.zorvanta-Qq11Ww", "out.csv", "out.csv.backup",
                                      "out.csv.part", "out.csv.zorvanta-ab12", "out.csv.zorvanta-live00"}))
      << "a file of the learner's own is not one of ours, whatever its name";
}

// The export only reads the records: a file or folder that may not be
// written is read, one of an older version too (through a copy), and a
// refusal names the real reason.
TEST(records_export, reads_records_it_may_not_write_and_says_why_it_cannot_read_others) {
  temp_dir dir;
  scoped_time_zone tokyo("Asia/Tokyo");
  write_two_runs(dir.file("ro/file/records.sqlite3"));
  write_two_runs(dir.file("ro/folder/records.sqlite3"));
  std::filesystem::create_directories(dir.file("ro/old"));
  {
    sqlite3* db = open_raw(dir.file("ro/old/records.sqlite3"));
    // The script builds a database of schema version 1 with runs in it, three of which are
    // expected in the export.
    std::string sql = read_file(std::string(ZV_SOURCE_DIR) + "/tests/records_schema/version1.sql");
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // What is locked can differ from the database: with the folder locked, SQLite cannot create its
  // working files beside the records.
  struct readable {
    const char* name;
    std::string db, locked;
    int runs;
  };
  const readable cases[] = {
      {"read-only file", dir.file("ro/file/records.sqlite3"), dir.file("ro/file/records.sqlite3"), 2},
      {"read-only folder", dir.file("ro/folder/records.sqlite3"), dir.file("ro/folder"), 2},
      {"read-only, older version", dir.file("ro/old/records.sqlite3"), dir.file("ro/old/records.sqlite3"), 3},
  };
  for (const readable& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = read_file(c.db);
    // Lasts for one pass of the loop, so the write permission is back before the next case and
    // before the folder is removed. The CSV goes to the top folder, which stays writable.
    locked_path lock(c.locked);
    // GTEST_SKIP returns from the whole test, so the remaining cases and the part about the newer
    // version are skipped as well.
    if (!lock.locked()) GTEST_SKIP() << "this file system cannot make a file read-only";
    export_result result = export_records_csv(c.db, dir.file("out.csv"));
    EXPECT_EQ(result.runs, c.runs) << result.detail;
    // The content is compared for the two databases made by write_two_runs. The older one holds
    // other runs, so its count has to do.
    if (c.runs == 2) {
      EXPECT_EQ(read_file(dir.file("out.csv")), two_rows_in_tokyo);
    }
    EXPECT_TRUE(read_file(c.db) == before) << "the records were changed";
  }

  make_database(dir.file("new/records.sqlite3"));
  sqlite3* db = open_raw(dir.file("new/records.sqlite3"));
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  export_result newer = export_records_csv(dir.file("new/records.sqlite3"), dir.file("out.csv"));
  EXPECT_EQ(newer.runs, -1);
  // The fault lies with the records and not with the target, so database_failed is set here, where
  // the refusals of a target set file_failed. The detail names the schema number found in the
  // file.
  EXPECT_TRUE(newer.database_failed);
  EXPECT_EQ(newer.error, store_error::too_new);
  EXPECT_EQ(newer.detail, "written by a newer version of zorvanta (schema 99)");
}

}  // namespace
