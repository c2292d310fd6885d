// The records database.
//
// Sections:
//   1. Names of kinds and endings
//   2. Statements and errors
//   3. Opening: folders, the file, WAL, migrations
//   4. Writing a run
//   5. Reading runs
#include "records/store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sjis.h"
#include "schema.h"
#include "sql.h"

// ---------------------------------------------------------------------------
// 1. Names of kinds and endings
// ---------------------------------------------------------------------------

const char* const run_kind_names[RUN_KIND_COUNT] = {"drill", "timed", "game", "japanese", "weak"};
const char* const run_ending_names[RUN_ENDING_COUNT] = {"typed", "time", "stopped", "left"};
const char* const run_source_names[RUN_SOURCE_COUNT] = {"", "builtin", "list", "own"};

namespace {

// Gives -1 for an unknown name and for null, which a NULL text column yields; callers must test
// for it before using the result as an enum value.
int index_of(const char* const* names, int count, const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(names[i], name) == 0) return i;
  }
  return -1;
}

}  // namespace

int run_kind_from_name(const char* name) {
  return index_of(run_kind_names, RUN_KIND_COUNT, name);
}

int run_ending_from_name(const char* name) {
  return index_of(run_ending_names, RUN_ENDING_COUNT, name);
}

int run_source_from_name(const char* name) {
  return index_of(run_source_names, RUN_SOURCE_COUNT, name);
}

std::string kana_utf8(std::uint16_t kana) {
  std::string sjis;
  if (kana > 0xFF) sjis += static_cast<char>(kana >> 8);
  sjis += static_cast<char>(kana & 0xFF);
  return zv_sjis::sjis_to_utf8(sjis);
}

std::uint16_t kana_from_utf8(const char* text) {
  std::string sjis;
  if (text == nullptr || !zv_sjis::utf8_to_sjis(text, sjis) || sjis.empty() || sjis.size() > 2) return 0;
  auto byte = [&](std::size_t i) { return static_cast<std::uint16_t>(static_cast<unsigned char>(sjis[i])); };
  return sjis.size() == 1 ? byte(0) : static_cast<std::uint16_t>(byte(0) << 8 | byte(1));
}

// ---------------------------------------------------------------------------
// 2. Statements and errors
// ---------------------------------------------------------------------------

store_error store_error_from_sqlite(int code) {
  // The low byte is SQLite's primary code and the higher bits only refine it:
  // SQLITE_READONLY_DIRECTORY is 1544, and 1544 & 0xFF is 8, SQLITE_READONLY.
  switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return store_error::none;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return store_error::read_only;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return store_error::locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return store_error::corrupt;
    case SQLITE_FULL:
      return store_error::full;
    case SQLITE_CANTOPEN:
      return store_error::cannot_create;
    default:
      return store_error::other;
  }
}

void keep_in_range(run_record& run) {
  run.keys = std::max(0, run.keys);
  run.misses = std::clamp(run.misses, 0, run.keys);
  run.duration_ms = std::max<std::int64_t>(0, run.duration_ms);
  run.speed = std::max(0, run.speed);
  if (run.level < 0) run.level = NO_LEVEL;
  // Only the Japanese course counts kana; a result line shows the figure
  // wherever a run has one.
  if (run.kind != RUN_JAPANESE || run.kana_per_minute < 0) run.kana_per_minute = NO_KANA_SPEED;
}

namespace {

// How long a write waits for another program's transaction to end: longer
// than any commit of ours, short enough that no one notices the wait.
constexpr int BUSY_WAIT_MS = 250;

int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Returns the first column of the first row. A 0 may also mean failure, so only *rc tells the two
// apart; a query without rows leaves SQLITE_DONE there, not SQLITE_OK.
std::int64_t query_number(sqlite3* db, const char* sql, int* rc) {
  statement s(db, sql);
  if (!s.ok()) {
    *rc = s.prepare_result();
    return 0;
  }
  *rc = s.step();
  if (*rc != SQLITE_ROW) return 0;
  *rc = SQLITE_OK;
  return s.column(0);
}

// A file's limit (ulimit -f) is a full disk to the learner as much as a
// disk without space or a quota used up.
bool disk_is_full(int system_errno) {
  return system_errno == ENOSPC || system_errno == EDQUOT || system_errno == EFBIG;
}

// The system's error of SQLite's last failed open or I/O. SQLite keeps it
// for an open, but a write refused in a statement (EFBIG at a commit) often
// leaves it 0; errno still holds it then, as long as it is read before
// anything else runs on the database.
int system_error(sqlite3* db) {
  int kept = db != nullptr ? sqlite3_system_errno(db) : 0;
  return kept != 0 ? kept : errno;
}

// A file that could not be made or written for want of space is a full
// disk, not a file that cannot be made.
store_error error_of(sqlite3* db, int rc, store_error otherwise) {
  int code = rc & 0xFF;
  if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && disk_is_full(system_error(db)))
    return store_error::full;
  return otherwise;
}

// A ROLLBACK after a failed statement, keeping the errno that statement
// left for error_of.
void roll_back(sqlite3* db) {
  int failed = errno;
  exec(db, "ROLLBACK");
  errno = failed;
}

// Takes the text from the connection, or from errno when db is null. Call it before anything that
// could replace either, such as a ROLLBACK or closing the database.
bool fail(store_error* error, std::string* detail, store_error what, sqlite3* db) {
  if (error != nullptr) *error = what;
  if (detail != nullptr) *detail = db != nullptr ? sqlite3_errmsg(db) : std::strerror(errno);
  return false;
}

// ---------------------------------------------------------------------------
// 3. Opening
// ---------------------------------------------------------------------------

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p of the folder the file goes in.
bool make_folders(const std::string& file) {
  std::size_t slash = file.rfind('/');
  // A bare name such as \"runs.db\" or a file directly under the root needs no folder made.
  if (slash == std::string::npos || slash == 0) return true;
  std::string folder = file.substr(0, slash);
  // Each prefix that ends at a slash or at the end of the folder is made in turn: for \"a/b/c.db\"
  // these are \"a\" and then \"a/b\". Starting at 1 keeps the leading slash of an absolute path
  // from giving an empty part.
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // EEXIST is also what mkdir reports when a plain file has the name, so the part is checked.
    // Setting errno gives fail() the matching text.
    if (!is_folder(part)) {
      errno = ENOTDIR;
      return false;
    }
  }
  return true;
}

// Gives \".\" for \"x.db\", \"/\" for \"/x.db\" and \"a\" for \"a/x.db\", so the result is always
// a path that can be tested.
std::string folder_of(const std::string& file) {
  std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
}

// A file that cannot be opened for writing is read-only when it or its
// folder is there but may not be written; otherwise it could not be made.
store_error why_not_opened(const std::string& path) {
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return store_error::read_only;
  if (is_folder(folder_of(path)) && ::access(folder_of(path).c_str(), W_OK) != 0)
    return store_error::read_only;
  return store_error::cannot_create;
}

// The answers of migrate and check_ours for a database newer than the
// program, and for another program's database.
constexpr int TOO_NEW = -1;
constexpr int FOREIGN = -2;

// SQLite opens the files beside the database itself, and a pipe or a device
// in the place of one would hang it or be written into. Each must be a
// plain file when it is there at all. The side file that is not, or "".
std::string unsafe_side_file(const std::string& path) {
  if (path.empty()) return std::string();
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    struct stat info {};
    std::string side = path + suffix;
    if (::lstat(side.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return side;
  }
  return std::string();
}

// Whether the file is ours to use, asked before anything is written to it:
// a database of a later version, or one of another program's (tables of
// its own at version 0, where ours is still empty), is left byte for byte
// as it is. SQLITE_OK, TOO_NEW, FOREIGN, or the error reading it gave.
int check_ours(sqlite3* db, int* version, std::string* detail) {
  int rc = SQLITE_OK;
  *version = static_cast<int>(query_number(db, "PRAGMA user_version", &rc));
  if (rc != SQLITE_OK) return rc;
  if (*version > records_store::current_version()) {
    *detail = "written by a newer version of zorvanta (schema " + std::to_string(*version) + ")";
    return TOO_NEW;
  }
  if (*version > 0) return SQLITE_OK;
  std::int64_t tables = query_number(db, "SELECT count(*) FROM sqlite_master", &rc);
  if (rc != SQLITE_OK) return rc;
  if (tables > 0) {
    *detail = "not a records database of zorvanta";
    return FOREIGN;
  }
  return SQLITE_OK;
}

// Why check_ours refused the file.
store_error refusal_of(sqlite3* db, int rc) {
  if (rc == TOO_NEW) return store_error::too_new;
  if (rc == FOREIGN) return store_error::foreign;
  return error_of(db, rc, store_error_from_sqlite(rc));
}

bool refuse_side_file(const std::string& path, store_error* error, std::string* detail) {
  std::string side = unsafe_side_file(path);
  if (side.empty()) return false;
  *error = store_error::side_file;
  if (detail != nullptr) *detail = side + " is not a plain file";
  return true;
}

// The migrations due run in one transaction, each setting its version, so
// that a database is at its old version or the current one, whatever stops
// the program in between.
int migrate(sqlite3* db, std::string* message) {
  int rc = exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  int version = static_cast<int>(query_number(db, "PRAGMA user_version", &rc));
  if (rc == SQLITE_OK && version > records_store::current_version()) {
    roll_back(db);
    return TOO_NEW;
  }
  for (int i = 0; rc == SQLITE_OK && i < migration_count; ++i) {
    if (migrations[i].version <= version) continue;
    rc = exec(db, migrations[i].sql);
    if (rc != SQLITE_OK) break;
    std::string set = "PRAGMA user_version = " + std::to_string(migrations[i].version);
    rc = exec(db, set.c_str());
  }
  if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
  if (rc != SQLITE_OK) {
    *message = sqlite3_errmsg(db);
    roll_back(db);
  }
  return rc;
}

}  // namespace

int records_store::current_version() {
  // Relies on the last row being the newest version.
  return migrations[migration_count - 1].version;
}

std::vector<int> records_store::migration_versions() {
  std::vector<int> versions;
  for (int i = 0; i < migration_count; ++i) versions.push_back(migrations[i].version);
  return versions;
}

// Also 0 when the query fails, the same as for a database without any migration.
int records_store::version() const {
  int rc = SQLITE_OK;
  return static_cast<int>(query_number(db_, "PRAGMA user_version", &rc));
}

std::unique_ptr<records_store> records_store::open(const std::string& path, store_error* error,
                                                   std::string* detail) {
  store_error ignored = store_error::none;
  if (error == nullptr) error = &ignored;
  *error = store_error::none;
  if (!make_folders(path)) {
    fail(error, detail, disk_is_full(errno) ? store_error::full : store_error::cannot_create, nullptr);
    return nullptr;
  }
  if (refuse_side_file(path, error, detail)) return nullptr;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    fail(error, detail, error_of(db, rc, why_not_opened(path)), db);
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<records_store> store(new records_store(db));
  sqlite3_busy_timeout(db, BUSY_WAIT_MS);
  if (sqlite3_db_readonly(db, "main") == 1) {
    fail(error, detail, store_error::read_only, nullptr);
    if (detail != nullptr) *detail = "read-only file";
    return nullptr;
  }
  int version = 0;
  std::string why;
  rc = check_ours(db, &version, &why);
  if (rc != SQLITE_OK) {
    fail(error, detail, refusal_of(db, rc), db);
    if (detail != nullptr && !why.empty()) *detail = why;
    return nullptr;
  }
  // WAL: a reader never waits for a writer, and a commit appends to the log
  // instead of rewriting pages. FULL: the log is synced at every commit, so a
  // committed run outlives even a power cut.
  bool wal = false;
  {
    statement s(db, "PRAGMA journal_mode = WAL");
    rc = s.ok() ? s.step() : s.prepare_result();
    wal = rc == SQLITE_ROW && std::strcmp(s.column_text(0), "wal") == 0;
  }
  // A temporary database (no path) has no log file and keeps its own mode.
  if (!wal && !path.empty()) {
    // A log that cannot be made beside the file: its folder is read-only.
    bool log_refused = rc == SQLITE_ROW || rc == SQLITE_CANTOPEN || (rc & 0xFF) == SQLITE_IOERR;
    store_error why_not = log_refused ? why_not_opened(path) : store_error_from_sqlite(rc);
    fail(error, detail, error_of(db, rc == SQLITE_ROW ? sqlite3_errcode(db) : rc, why_not), db);
    return nullptr;
  }
  rc = exec(db, "PRAGMA synchronous = FULL");
  std::string message;
  if (rc == SQLITE_OK) rc = migrate(db, &message);
  if (rc != SQLITE_OK) {
    fail(error, detail, rc == TOO_NEW ? store_error::too_new : error_of(db, rc, store_error_from_sqlite(rc)),
         db);
    if (detail != nullptr && !message.empty()) *detail = message;
    return nullptr;
  }
  return store;
}

namespace {

// A URI for sqlite3_open_v2 naming the file as it is.
std::string file_uri(const std::string& path, const char* parameters) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + parameters;
}

// A copy of the database in memory, brought to the current version there.
sqlite3* migrated_copy(sqlite3* db, int* rc, std::string* message) {
  sqlite3* memory = nullptr;
  *rc = sqlite3_open(":memory:", &memory);
  sqlite3_backup* backup = *rc == SQLITE_OK ? sqlite3_backup_init(memory, "main", db, "main") : nullptr;
  if (backup != nullptr) {
    sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
  }
  *rc = sqlite3_errcode(memory);
  if (*rc == SQLITE_OK) *rc = migrate(memory, message);
  if (*rc == SQLITE_OK) return memory;
  sqlite3_close(memory);
  return nullptr;
}

}  // namespace

std::unique_ptr<records_store> records_store::open_to_read(const std::string& path, store_error* error,
                                                           std::string* detail) {
  store_error ignored = store_error::none;
  if (error == nullptr) error = &ignored;
  *error = store_error::none;
  if (refuse_side_file(path, error, detail)) return nullptr;
  sqlite3* db = nullptr;
  int version = 0;
  std::string why;
  int rc = sqlite3_open_v2(file_uri(path, "?mode=ro").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                           nullptr);
  if (rc == SQLITE_OK) rc = check_ours(db, &version, &why);
  // A log's index cannot be made beside a file in a folder that may not be
  // written. No program can write the file there either, so it is read as
  // it stands.
  if ((rc & 0xFF) == SQLITE_CANTOPEN && !path.empty()) {
    sqlite3_close(db);
    db = nullptr;
    rc = sqlite3_open_v2(file_uri(path, "?immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                         nullptr);
    if (rc == SQLITE_OK) rc = check_ours(db, &version, &why);
  }
  if (rc == SQLITE_OK && version < current_version()) {
    sqlite3* copy = migrated_copy(db, &rc, &why);
    sqlite3_close(db);
    db = copy;
  }
  if (rc != SQLITE_OK) {
    fail(error, detail, refusal_of(db, rc), db);
    if (detail != nullptr && !why.empty()) *detail = why;
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, BUSY_WAIT_MS);
  return std::unique_ptr<records_store>(new records_store(db));
}

records_store::~records_store() {
  // sqlite3_close refuses while statements are still open; the methods here keep theirs in local
  // objects, which are finalized before they return.
  sqlite3_close(db_);
}

// max_page_count is never set below the file's size, so 0 means its size.
void records_store::limit_pages_for_test(int pages) {
  std::string sql = "PRAGMA max_page_count = " + std::to_string(pages < 1 ? 1 : pages);
  exec(db_, sql.c_str());
}

// ---------------------------------------------------------------------------
// 4. Writing a run
// ---------------------------------------------------------------------------

namespace {

constexpr const char* insert_run_sql =
    "INSERT INTO runs (started, kind, step, stage, key_set, level, keys, misses, duration_ms, speed, passed, "
    "ended, kana_per_minute, source) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
constexpr const char* insert_key_sql =
    "INSERT INTO run_keys (run, vk, presses, misses, timed, total_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr const char* insert_confusion_sql =
    "INSERT INTO run_confusions (run, asked, pressed, count) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* add_key_total_sql =
    "INSERT INTO key_totals (kind, step, vk, presses, misses, timed, total_ms, key_set) VALUES (?1, ?2, ?3, "
    "?4, ?5, ?6, ?7, ?8) "
    "ON CONFLICT (kind, step, key_set, vk) DO UPDATE SET presses = presses + excluded.presses, misses = "
    "misses + "
    "excluded.misses, timed = timed + excluded.timed, total_ms = total_ms + excluded.total_ms";
constexpr const char* insert_kana_sql =
    "INSERT INTO run_kana (run, kana, presses, misses, timed, total_ms, keys) VALUES (?1, ?2, ?3, ?4, ?5, "
    "?6, "
    "?7)";
constexpr const char* add_kana_total_sql =
    "INSERT INTO kana_totals (kind, step, key_set, kana, presses, misses, timed, total_ms, keys, keyed_ms) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
    "ON CONFLICT (kind, step, key_set, kana) DO UPDATE SET presses = presses + excluded.presses, misses = "
    "misses + excluded.misses, timed = timed + excluded.timed, total_ms = total_ms + excluded.total_ms, keys "
    "= "
    "keys + excluded.keys, keyed_ms = keyed_ms + excluded.keyed_ms";
constexpr const char* add_confusion_total_sql =
    "INSERT INTO confusion_totals (kind, step, asked, pressed, count, key_set) VALUES (?1, ?2, ?3, ?4, ?5, "
    "?6) "
    "ON CONFLICT (kind, step, key_set, asked, pressed) DO UPDATE SET count = count + excluded.count";
// The day is the learner's own, as the migration that made the table took it.
constexpr const char* add_day_total_sql =
    "INSERT INTO day_totals (day, kind, step, runs, duration_ms, finished, finished_keys, finished_misses, "
    "finished_ms, key_set, kana_runs, kana_speed_sum) VALUES (date(?1, 'unixepoch', 'localtime'), ?2, ?3, 1, "
    "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
    "ON CONFLICT (day, kind, step, key_set) DO UPDATE SET runs = runs + 1, duration_ms = duration_ms + "
    "excluded.duration_ms, finished = finished + excluded.finished, finished_keys = finished_keys + "
    "excluded.finished_keys, finished_misses = finished_misses + excluded.finished_misses, finished_ms = "
    "finished_ms + excluded.finished_ms, kana_runs = kana_runs + excluded.kana_runs, kana_speed_sum = "
    "kana_speed_sum + excluded.kana_speed_sum";

// A finished INSERT returns SQLITE_DONE, not SQLITE_OK; mapping it lets the writing code test
// every result against SQLITE_OK alone.
int done(int rc) {
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The statements of one transaction, prepared once for all its runs.
class run_writer {
 public:
  explicit run_writer(sqlite3* db)
      : db_(db),
        run_(db, insert_run_sql),
        key_(db, insert_key_sql),
        confusion_(db, insert_confusion_sql),
        key_total_(db, add_key_total_sql),
        confusion_total_(db, add_confusion_total_sql),
        day_total_(db, add_day_total_sql),
        kana_(db, insert_kana_sql),
        kana_total_(db, add_kana_total_sql) {}

  int prepared() const {
    for (const statement* s :
         {&run_, &key_, &confusion_, &key_total_, &confusion_total_, &day_total_, &kana_, &kana_total_}) {
      if (!s->ok()) return s->prepare_result();
    }
    return SQLITE_OK;
  }

  int write(const run_record& run) {
    int rc = insert_run(run);
    std::int64_t id = sqlite3_last_insert_rowid(db_);
    const char* kind = run_kind_names[run.kind];
    // The totals keep the Japanese course's two input methods apart.
    std::int64_t method = run.kind == RUN_JAPANESE ? run.key_set : 0;
    for (int i = 0; rc == SQLITE_OK && i < run.key_count; ++i) {
      const run_key_stat& k = run.per_key[i];
      rc = row(key_, {id, k.vk, k.presses, k.misses, k.timed, static_cast<std::int64_t>(k.total_ms)});
      if (rc == SQLITE_OK) {
        rc = row(
            key_total_,
            {0, run.step, k.vk, k.presses, k.misses, k.timed, static_cast<std::int64_t>(k.total_ms), method},
            kind, 1);
      }
    }
    for (int i = 0; rc == SQLITE_OK && i < run.confusion_count; ++i) {
      const run_confusion& c = run.confusions[i];
      rc = row(confusion_, {id, c.asked, c.pressed, c.count});
      if (rc == SQLITE_OK)
        rc = row(confusion_total_, {0, run.step, c.asked, c.pressed, c.count, method}, kind, 1);
    }
    for (int i = 0; rc == SQLITE_OK && i < run.kana_count; ++i) {
      const run_kana_stat& k = run.per_kana[i];
      std::string kana = kana_utf8(k.kana);
      auto ms = static_cast<std::int64_t>(k.total_ms);
      rc = row(kana_, {id, 0, k.presses, k.misses, k.timed, ms, k.keys}, kana.c_str(), 2);
      // The totals' time a key is over the presses whose keys were counted.
      if (rc == SQLITE_OK) {
        rc = row(kana_total_,
                 {0, run.step, run.key_set, 0, k.presses, k.misses, k.timed, ms, k.keys, k.keys > 0 ? ms : 0},
                 kind, 1, kana.c_str(), 4);
      }
    }
    if (rc == SQLITE_OK) {
      bool typed = run.finished();
      bool kana = typed && run.kana_per_minute != NO_KANA_SPEED;
      rc = row(day_total_,
               {run.started, 0, run.step, run.duration_ms, typed ? 1 : 0, typed ? run.keys : 0,
                typed ? run.misses : 0, typed ? run.duration_ms : 0, method, kana ? 1 : 0,
                kana ? run.kana_per_minute : 0},
               kind, 2);
    }
    return rc;
  }

 private:
  int insert_run(const run_record& run) {
    statement& s = run_;
    s.bind(1, run.started);
    s.bind_text(2, run_kind_names[run.kind]);
    s.bind(3, run.step);
    s.bind(4, run.stage);
    s.bind(5, run.key_set);
    if (run.level == NO_LEVEL) {
      s.bind_null(6);
    } else {
      s.bind(6, run.level);
    }
    s.bind(7, run.keys);
    s.bind(8, run.misses);
    s.bind(9, run.duration_ms);
    s.bind(10, run.speed);
    s.bind(11, run.passed ? 1 : 0);
    s.bind_text(12, run_ending_names[run.ended]);
    if (run.kana_per_minute == NO_KANA_SPEED) {
      s.bind_null(13);
    } else {
      s.bind(13, run.kana_per_minute);
    }
    if (run.source == SOURCE_NONE) {
      s.bind_null(14);
    } else {
      s.bind_text(14, run_source_names[run.source]);
    }
    int rc = done(s.step());
    s.reset();
    return rc;
  }

  // One row of numbers, and up to two texts (the kind's name, a kana) in
  // place of the numbers at their places when they are given.
  static int row(statement& s, std::initializer_list<std::int64_t> values, const char* text = nullptr,
                 int text_at = 0, const char* other_text = nullptr, int other_at = 0) {
    int i = 1;
    for (std::int64_t v : values) s.bind(i++, v);
    if (text != nullptr) s.bind_text(text_at, text);
    if (other_text != nullptr) s.bind_text(other_at, other_text);
    int rc = done(s.step());
    s.reset();
    return rc;
  }

  sqlite3* db_;
  statement run_, key_, confusion_, key_total_, confusion_total_, day_total_, kana_, kana_total_;
};

}  // namespace

bool records_store::write(const run_record* runs, int count, store_error* error, std::string* detail) {
  int rc = exec(db_, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) {
    run_writer writer(db_);
    rc = writer.prepared();
    for (int i = 0; rc == SQLITE_OK && i < count; ++i) rc = writer.write(runs[i]);
  }
  if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");
  if (rc == SQLITE_OK) return true;
  fail(error, detail, error_of(db_, rc, store_error_from_sqlite(rc)), db_);
  roll_back(db_);
  return false;
}

// ---------------------------------------------------------------------------
// 5. Reading runs
// ---------------------------------------------------------------------------

namespace {

constexpr const char* run_columns =
    "SELECT id, started, kind, step, stage, key_set, level, keys, misses, duration_ms, speed, passed, ended, "
    "kana_per_minute, source FROM runs ";

// A number of the file as an int, however large it was made.
int int_of(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// A count of the file: never below 0, never past what its field holds.
std::uint32_t count_of(std::int64_t value) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, UINT32_MAX));
}

std::int64_t read_run_row(const statement& s, run_record* run) {
  run->started = s.column(1);
  int kind = run_kind_from_name(s.column_text(2));
  run->kind = kind < 0 ? RUN_DRILL : static_cast<run_kind>(kind);
  run->step = int_of(s.column(3));
  run->stage = int_of(s.column(4));
  run->key_set = int_of(s.column(5));
  run->level = s.column_is_null(6) ? NO_LEVEL : int_of(s.column(6));
  run->keys = int_of(s.column(7));
  run->misses = int_of(s.column(8));
  run->duration_ms = s.column(9);
  run->speed = int_of(s.column(10));
  run->passed = s.column(11) != 0;
  int ended = run_ending_from_name(s.column_text(12));
  run->ended = ended < 0 ? RUN_LEFT : static_cast<run_ending>(ended);
  run->kana_per_minute = s.column_is_null(13) ? NO_KANA_SPEED : int_of(s.column(13));
  int source = s.column_is_null(14) ? -1 : run_source_from_name(s.column_text(14));
  run->source = source < 0 ? SOURCE_NONE : static_cast<run_source>(source);
  run->key_count = 0;
  run->confusion_count = 0;
  run->kana_count = 0;
  keep_in_range(*run);
  return s.column(0);
}

// The per-key and confusion rows of one run, through statements prepared
// once for every run read.
class detail_reader {
 public:
  explicit detail_reader(sqlite3* db)
      : keys_(db, "SELECT vk, presses, misses, timed, total_ms FROM run_keys WHERE run = ?1 ORDER BY vk"),
        pairs_(db, "SELECT asked, pressed, count FROM run_confusions WHERE run = ?1 ORDER BY asked, pressed"),
        kana_(db, "SELECT kana, presses, misses, timed, total_ms, keys FROM run_kana WHERE run = ?1") {}

  void read(std::int64_t id, run_record* run) {
    keys_.bind(1, id);
    while (keys_.step() == SQLITE_ROW && run->key_count < MAX_RUN_KEYS) {
      if (!is_key_code(keys_.column(0))) continue;
      run_key_stat& k = run->per_key[run->key_count++];
      k.vk = static_cast<std::uint8_t>(keys_.column(0));
      k.presses = count_of(keys_.column(1));
      k.misses = count_of(keys_.column(2));
      k.timed = std::min(count_of(keys_.column(3)), k.presses);
      k.total_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(0, keys_.column(4)));
    }
    keys_.reset();
    pairs_.bind(1, id);
    while (pairs_.step() == SQLITE_ROW && run->confusion_count < MAX_RUN_CONFUSIONS) {
      if (!is_key_code(pairs_.column(0)) || !is_key_code(pairs_.column(1))) continue;
      run_confusion& c = run->confusions[run->confusion_count++];
      c.asked = static_cast<std::uint8_t>(pairs_.column(0));
      c.pressed = static_cast<std::uint8_t>(pairs_.column(1));
      c.count = count_of(pairs_.column(2));
    }
    pairs_.reset();
    kana_.bind(1, id);
    while (kana_.step() == SQLITE_ROW && run->kana_count < MAX_RUN_KANA) {
      run_kana_stat& k = run->per_kana[run->kana_count++];
      k.kana = kana_from_utf8(kana_.column_text(0));
      k.presses = count_of(kana_.column(1));
      k.misses = count_of(kana_.column(2));
      k.timed = std::min(count_of(kana_.column(3)), k.presses);
      k.total_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(0, kana_.column(4)));
      k.keys = k.timed > 0 ? count_of(kana_.column(5)) : 0;  // NULL before the keys were counted: 0
    }
    kana_.reset();
    std::sort(run->per_kana, run->per_kana + run->kana_count,
              [](const run_kana_stat& a, const run_kana_stat& b) { return a.kana < b.kana; });
  }

 private:
  statement keys_;
  statement pairs_;
  statement kana_;
};

}  // namespace

bool records_store::for_each_run(bool details, const std::function<bool(const run_record&)>& callback,
                                 store_error* error, std::string* detail) const {
  statement s(db_, (std::string(run_columns) + "ORDER BY id").c_str());
  detail_reader reader(db_);
  auto run = std::make_unique<run_record>();
  int rc = s.ok() ? s.step() : s.prepare_result();
  for (; rc == SQLITE_ROW; rc = s.step()) {
    std::int64_t id = read_run_row(s, run.get());
    if (details) reader.read(id, run.get());
    if (!callback(*run)) return true;
  }
  if (rc == SQLITE_DONE) return true;
  return fail(error, detail, error_of(db_, rc, store_error_from_sqlite(rc)), db_);
}

// Returns false, with *run untouched, when no such run exists or the query fails.
bool records_store::last_ended_run(run_record* run) const {
  statement s(db_, (std::string(run_columns) + "WHERE ended <> 'left' ORDER BY id DESC LIMIT 1").c_str());
  if (s.step() != SQLITE_ROW) return false;
  // read_run_row is evaluated first, as an argument: it fills the run's own fields and zeroes the
  // counts before read() adds the details.
  detail_reader(db_).read(read_run_row(s, run), run);
  return true;
}

// A failed query also gives 0, since rc is dropped.
std::int64_t records_store::run_count() const {
  int rc = SQLITE_OK;
  return query_number(db_, "SELECT count(*) FROM runs", &rc);
}
