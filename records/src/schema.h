// The schema's versions, oldest first: each migration takes a database of
// the version before it to its own version.
#pragma once

struct migration {
  int version;      // PRAGMA user_version after it
  const char* sql;  // run in the migration's transaction
};

extern const migration migrations[];
extern const int migration_count;
