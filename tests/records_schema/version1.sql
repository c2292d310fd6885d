-- A records database of schema version 1, as the tutor wrote it before the
-- totals came: three runs, one of them left, on two days (UTC).
CREATE TABLE runs (  id INTEGER PRIMARY KEY,  started INTEGER NOT NULL,  kind TEXT NOT NULL,  step INTEGER NOT NULL,  stage INTEGER NOT NULL,  key_set INTEGER NOT NULL,  level INTEGER,  keys INTEGER NOT NULL,  misses INTEGER NOT NULL,  duration_ms INTEGER NOT NULL,  speed INTEGER NOT NULL,  passed INTEGER NOT NULL,  ended TEXT NOT NULL);
CREATE INDEX runs_by_time ON runs (started);
CREATE INDEX runs_by_kind ON runs (kind, step, started);
CREATE TABLE run_keys (  run INTEGER NOT NULL REFERENCES runs (id),  vk INTEGER NOT NULL,  presses INTEGER NOT NULL,  misses INTEGER NOT NULL,  timed INTEGER NOT NULL,  total_ms INTEGER NOT NULL,  PRIMARY KEY (run, vk)) WITHOUT ROWID;
CREATE TABLE run_confusions (  run INTEGER NOT NULL REFERENCES runs (id),  asked INTEGER NOT NULL,  pressed INTEGER NOT NULL,  count INTEGER NOT NULL,  PRIMARY KEY (run, asked, pressed)) WITHOUT ROWID;
INSERT INTO runs VALUES (1, 1700000000, 'drill', 1, 1, 101, NULL, 32, 2, 9000, 200, 1, 'typed');
INSERT INTO runs VALUES (2, 1700000100, 'timed', 1, 0, 101, NULL, 5, 1, 3000, 80, 0, 'left');
INSERT INTO runs VALUES (3, 1700090000, 'game', 5, 0, 101, 3, 120, 4, 40000, 174, 1, 'typed');
INSERT INTO run_keys VALUES (1, 65, 20, 2, 19, 5700);
INSERT INTO run_keys VALUES (1, 83, 10, 0, 10, 2800);
INSERT INTO run_keys VALUES (2, 65, 4, 1, 3, 1500);
INSERT INTO run_keys VALUES (3, 32, 20, 0, 20, 4000);
INSERT INTO run_keys VALUES (3, 65, 96, 4, 96, 31000);
INSERT INTO run_confusions VALUES (1, 65, 83, 2);
INSERT INTO run_confusions VALUES (2, 65, 83, 1);
INSERT INTO run_confusions VALUES (3, 65, 16, 4);
PRAGMA user_version = 1;
