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
    // Totals kept up to date by every write, so that the statistics of years
    // of practice read a few thousand rows instead of every run's; an index
    // by step for the drills' ranges, and the best speed and accuracy of the
    // finished runs of a step at the end of an index each.
    {2,
     "CREATE TABLE key_totals ("
     "  kind TEXT NOT NULL,"
     "  step INTEGER NOT NULL,"
     "  vk INTEGER NOT NULL,"
     "  presses INTEGER NOT NULL,"
     "  misses INTEGER NOT NULL,"
     "  timed INTEGER NOT NULL,"
     "  total_ms INTEGER NOT NULL,"
     "  PRIMARY KEY (kind, step, vk)) WITHOUT ROWID;"
     "INSERT INTO key_totals SELECT r.kind, r.step, k.vk, sum(k.presses), sum(k.misses), sum(k.timed),"
     "  sum(k.total_ms) FROM run_keys k JOIN runs r ON r.id = k.run GROUP BY r.kind, r.step, k.vk;"
     "CREATE TABLE confusion_totals ("
     "  kind TEXT NOT NULL,"
     "  step INTEGER NOT NULL,"
     "  asked INTEGER NOT NULL,"
     "  pressed INTEGER NOT NULL,"
     "  count INTEGER NOT NULL,"
     "  PRIMARY KEY (kind, step, asked, pressed)) WITHOUT ROWID;"
     "INSERT INTO confusion_totals SELECT r.kind, r.step, c.asked, c.pressed, sum(c.count)"
     "  FROM run_confusions c JOIN runs r ON r.id = c.run GROUP BY r.kind, r.step, c.asked, c.pressed;"
     "CREATE TABLE day_totals ("
     "  day TEXT NOT NULL,"
     "  kind TEXT NOT NULL,"
     "  step INTEGER NOT NULL,"
     "  runs INTEGER NOT NULL,"
     "  duration_ms INTEGER NOT NULL,"
     "  finished INTEGER NOT NULL,"
     "  finished_keys INTEGER NOT NULL,"
     "  finished_misses INTEGER NOT NULL,"
     "  finished_ms INTEGER NOT NULL,"
     "  PRIMARY KEY (day, kind, step)) WITHOUT ROWID;"
     "INSERT INTO day_totals SELECT date(started, 'unixepoch', 'localtime'), kind, step, count(*),"
     "  sum(duration_ms), sum(ended = 'typed'), sum(CASE WHEN ended = 'typed' THEN keys ELSE 0 END),"
     "  sum(CASE WHEN ended = 'typed' THEN misses ELSE 0 END),"
     "  sum(CASE WHEN ended = 'typed' THEN duration_ms ELSE 0 END) FROM runs GROUP BY 1, 2, 3;"
     "CREATE INDEX runs_by_step ON runs (step, started);"
     "CREATE INDEX runs_best_speed ON runs (step, speed) WHERE ended = 'typed';"
     "CREATE INDEX runs_best_accuracy ON runs (step, (keys - misses) * 1000 / keys)"
     "  WHERE ended = 'typed' AND keys > 0;"},
    // The kana of the Japanese course's runs, per run and in totals by
    // input method (key_set), as the keys are kept. The kana is the
    // character itself, in UTF-8.
    {3,
     "CREATE TABLE run_kana ("
     "  run INTEGER NOT NULL REFERENCES runs (id),"
     "  kana TEXT NOT NULL,"
     "  presses INTEGER NOT NULL,"
     "  misses INTEGER NOT NULL,"
     "  timed INTEGER NOT NULL,"
     "  total_ms INTEGER NOT NULL,"
     "  PRIMARY KEY (run, kana)) WITHOUT ROWID;"
     "CREATE TABLE kana_totals ("
     "  kind TEXT NOT NULL,"
     "  step INTEGER NOT NULL,"
     "  key_set INTEGER NOT NULL,"
     "  kana TEXT NOT NULL,"
     "  presses INTEGER NOT NULL,"
     "  misses INTEGER NOT NULL,"
     "  timed INTEGER NOT NULL,"
     "  total_ms INTEGER NOT NULL,"
     "  PRIMARY KEY (kind, step, key_set, kana)) WITHOUT ROWID;"},
    // Kana a minute for the Japanese course's runs. The totals keep its two
    // input methods apart (key_set 201 or 202; 0 for every other run), since
    // their key speeds are not comparable; the Japanese rows are summed
    // again from the runs, the others are kept as they were. The recent
    // runs are the last ones recorded, whatever the clock said.
    {4,
     "ALTER TABLE runs ADD COLUMN kana_per_minute INTEGER;"
     "CREATE INDEX runs_in_order_by_step ON runs (step);"
     "CREATE INDEX runs_in_order_by_method ON runs (step, key_set);"
     "CREATE TABLE key_totals_4 ("
     "  kind TEXT NOT NULL,"
     "  step INTEGER NOT NULL,"
     "  key_set INTEGER NOT NULL,"
     "  vk INTEGER NOT NULL,"
     "  presses INTEGER NOT NULL,"
     "  misses INTEGER NOT NULL,"
     "  timed INTEGER NOT NULL,"
     "  total_ms INTEGER NOT NULL,"
     "  PRIMARY KEY (kind, step, key_set, vk)) WITHOUT ROWID;"
     "INSERT INTO key_totals_4 SELECT kind, step, 0, vk, presses, misses, timed, total_ms FROM key_totals"
     "  WHERE kind <> 'japanese';"
     "INSERT INTO key_totals_4 SELECT r.kind, r.step, r.key_set, k.vk, sum(k.presses), sum(k.misses),"
     "  sum(k.timed), sum(k.total_ms) FROM run_keys k JOIN runs r ON r.id = k.run WHERE r.kind = 'japanese'"
     "  GROUP BY r.kind, r.step, r.key_set, k.vk;"
     "DROP TABLE key_totals;"
     "ALTER TABLE key_totals_4 RENAME TO key_totals;"
     "CREATE TABLE confusion_totals_4 ("
     "  kind TEXT NOT NULL,"
     "  step INTEGER NOT NULL,"
     "  key_set INTEGER NOT NULL,"
     "  asked INTEGER NOT NULL,"
     "  pressed INTEGER NOT NULL,"
     "  count INTEGER NOT NULL,"
     "  PRIMARY KEY (kind, step, key_set, asked, pressed)) WITHOUT ROWID;"
     "INSERT INTO confusion_totals_4 SELECT kind, step, 0, asked, pressed, count FROM confusion_totals"
     "  WHERE kind <> 'japanese';"
     "INSERT INTO confusion_totals_4 SELECT r.kind, r.step, r.key_set, c.asked, c.pressed, sum(c.count)"
     "  FROM run_confusions c JOIN runs r ON r.id = c.run WHERE r.kind = 'japanese'"
     "  GROUP BY r.kind, r.step, r.key_set, c.asked, c.pressed;"
     "DROP TABLE confusion_totals;"
     "ALTER TABLE confusion_totals_4 RENAME TO confusion_totals;"
     "CREATE TABLE day_totals_4 ("
     "  day TEXT NOT NULL,"
     "  kind TEXT NOT NULL,"
     "  step INTEGER NOT NULL,"
     "  key_set INTEGER NOT NULL,"
     "  runs INTEGER NOT NULL,"
     "  duration_ms INTEGER NOT NULL,"
     "  finished INTEGER NOT NULL,"
     "  finished_keys INTEGER NOT NULL,"
     "  finished_misses INTEGER NOT NULL,"
     "  finished_ms INTEGER NOT NULL,"
     "  kana_runs INTEGER NOT NULL DEFAULT 0,"
     "  kana_speed_sum INTEGER NOT NULL DEFAULT 0,"
     "  PRIMARY KEY (day, kind, step, key_set)) WITHOUT ROWID;"
     "INSERT INTO day_totals_4 (day, kind, step, key_set, runs, duration_ms, finished, finished_keys,"
     "  finished_misses, finished_ms) SELECT day, kind, step, 0, runs, duration_ms, finished, finished_keys,"
     "  finished_misses, finished_ms FROM day_totals WHERE kind <> 'japanese';"
     "INSERT INTO day_totals_4 (day, kind, step, key_set, runs, duration_ms, finished, finished_keys,"
     "  finished_misses, finished_ms) SELECT date(started, 'unixepoch', 'localtime'), kind, step, key_set,"
     "  count(*), sum(duration_ms), sum(ended = 'typed'), sum(CASE WHEN ended = 'typed' THEN keys ELSE 0 "
     "END),"
     "  sum(CASE WHEN ended = 'typed' THEN misses ELSE 0 END),"
     "  sum(CASE WHEN ended = 'typed' THEN duration_ms ELSE 0 END) FROM runs WHERE kind = 'japanese'"
     "  GROUP BY 1, 2, 3, 4;"
     "DROP TABLE day_totals;"
     "ALTER TABLE day_totals_4 RENAME TO day_totals;"},
    // Where a Japanese run's phrases came from: the built-in words, the
    // learner's words-ja.txt, or a text of one's own. The runs before it
    // were of the first two, which they did not say: NULL.
    {5, "ALTER TABLE runs ADD COLUMN source TEXT;"},
    // The keys each kana took (the key-downs of its timed presses), so that
    // its time is weighed a key: し by shi is not slow for its three keys.
    // The runs before did not count them: NULL, and in the totals their
    // time stays out of keyed_ms, the time the keys were counted over.
    {6,
     "ALTER TABLE run_kana ADD COLUMN keys INTEGER;"
     "ALTER TABLE kana_totals ADD COLUMN keys INTEGER NOT NULL DEFAULT 0;"
     "ALTER TABLE kana_totals ADD COLUMN keyed_ms INTEGER NOT NULL DEFAULT 0;"},
    // The Japanese course's runs are few among the others: two small indexes
    // of their own, so that the last runs of an input method (for its weakest
    // kana) and the best kana a minute of a step are read without passing
    // every run of the records or of the step.
    {7,
     "CREATE INDEX runs_japanese_in_order ON runs (key_set) WHERE kind = 'japanese';"
     "CREATE INDEX runs_best_kana ON runs (step, kana_per_minute, key_set)"
     "  WHERE ended = 'typed' AND kana_per_minute IS NOT NULL;"},
};

const int migration_count = sizeof(migrations) / sizeof(migrations[0]);
