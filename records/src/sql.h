// A prepared statement that finalizes itself, for the store and the
// statistics.
#pragma once

#include <sqlite3.h>

#include <cstdint>

// A failed prepare leaves stmt_ null and its code in rc_; step() then returns SQLITE_MISUSE, so a
// caller that tests for SQLITE_ROW simply sees no rows.
class statement {
 public:
  statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~statement() { sqlite3_finalize(stmt_); }
  statement(const statement&) = delete;
  statement& operator=(const statement&) = delete;

  bool ok() const { return rc_ == SQLITE_OK; }
  int prepare_result() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }
  void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay alive and
  // unchanged until reset() or the destructor.
  void bind_text(int i, const char* v) { sqlite3_bind_text(stmt_, i, v, -1, SQLITE_STATIC); }
  void bind_null(int i) { sqlite3_bind_null(stmt_, i); }
  int step() { return sqlite3_step(stmt_); }
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t column(int i) const { return sqlite3_column_int64(stmt_, i); }
  // The pointer belongs to SQLite and lasts only until the next step(), reset() or the destructor.
  const char* column_text(int i) const {
    return reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  }
  bool column_is_null(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};
