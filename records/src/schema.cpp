// The schema of the records database, as a row of migrations. A database is
// made by running all of them from version 0 (an empty file); an older one
// runs those after its version. A migration once released never changes: a
// new version is a new row. tests/records_schema/ holds a database of every
// earlier version, made by the rows before it, for the migration tests.
#include "schema.h"

const migration migrations[] = {
    {1,
     "CREATE TABLE runs ("
     "  id INTEGER PRIMARY KEY,"
     "  started INTEGER NOT NULL,"
     "  kind TEXT NOT NULL,"
     "  step INTEGER NOT NULL,"
     "  stage INTEGER NOT NULL,"
     "  key_set INTEGER NOT NULL,"
     "  level INTEGER,"
     "  keys INTEGER NOT NULL,"
     "  misses INTEGER NOT NULL,"
     "  duration_ms INTEGER NOT NULL,"
     "  speed INTEGER NOT NULL,"
     "  passed INTEGER NOT NULL,"
     "  ended TEXT NOT NULL);"
     "CREATE INDEX runs_by_time ON runs (started);"
     "CREATE INDEX runs_by_kind ON runs (kind, step, started);"
     "CREATE TABLE run_keys ("
     "  run INTEGER NOT NULL REFERENCES runs (id),"
     "  vk INTEGER NOT NULL,"
     "  presses INTEGER NOT NULL,"
     "  misses INTEGER NOT NULL,"
     "  timed INTEGER NOT NULL,"
     "  total_ms INTEGER NOT NULL,"
     "  PRIMARY KEY (run, vk)) WITHOUT ROWID;"
     "CREATE TABLE run_confusions ("
     "  run INTEGER NOT NULL REFERENCES runs (id),"
     "  asked INTEGER NOT NULL,"
     "  pressed INTEGER NOT NULL,"
     "  count INTEGER NOT NULL,"
     "  PRIMARY KEY (run, asked, pressed)) WITHOUT ROWID;"},
};

const int migration_count = sizeof(migrations) / sizeof(migrations[0]);
