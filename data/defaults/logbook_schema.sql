-- The logbook database: the pilots and their log entries. The planner creates
-- logbook.db in the data folder from this text when the file is missing, and
-- runs it in one transaction on a logbook of version 1 (which had no tables).
--
-- Conventions of the columns:
--   texts       at most the stated number of characters;
--   date/time   text "YYYY-MM-DD HH:MM:SS" (24-hour clock), so that ordering
--               by the column is chronological;
--   yes/no      integer 0 or 1;
--   hours       decimal hours (1 h 30 min = 1.5); fuel in pounds.
-- ID columns never reuse a number, so the highest log ID is the newest entry.

CREATE TABLE pilots (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    pilot_name    TEXT CHECK (length(pilot_name) <= 64),
    nick_name     TEXT CHECK (length(nick_name) <= 32),
    address_line1 TEXT CHECK (length(address_line1) <= 64),
    address_line2 TEXT CHECK (length(address_line2) <= 64),
    zip           TEXT CHECK (length(zip) <= 16),
    city          TEXT CHECK (length(city) <= 64),
    state         TEXT CHECK (length(state) <= 32),
    country       TEXT CHECK (length(country) <= 64),
    telephone     TEXT CHECK (length(telephone) <= 24),
    email         TEXT CHECK (length(email) <= 64)
);

-- One row per logged flight. A pilot who has entries cannot be deleted.
CREATE TABLE logs (
    ID                INTEGER PRIMARY KEY AUTOINCREMENT,
    pilot             INTEGER REFERENCES pilots (ID) ON DELETE RESTRICT,
    callsign          TEXT CHECK (length(callsign) <= 16),
    aircraft          TEXT CHECK (length(aircraft) <= 64),
    fuel              REAL,
    dep_icao          TEXT CHECK (length(dep_icao) <= 8),
    dest_icao         TEXT CHECK (length(dest_icao) <= 8),
    remarks           TEXT,
    dep_time          TEXT,
    arr_time          TEXT,
    pic_daytime       REAL,
    pic_nighttime     REAL,
    pic_ifr           REAL,
    depicao_name      TEXT CHECK (length(depicao_name) <= 64),
    arricao_name      TEXT CHECK (length(arricao_name) <= 64),
    dep_vfr           INTEGER NOT NULL DEFAULT 0 CHECK (dep_vfr IN (0, 1)),
    dep_svfr          INTEGER NOT NULL DEFAULT 0 CHECK (dep_svfr IN (0, 1)),
    dep_night_takeoff INTEGER NOT NULL DEFAULT 0 CHECK (dep_night_takeoff IN (0, 1)),
    inf_vfr           INTEGER NOT NULL DEFAULT 0 CHECK (inf_vfr IN (0, 1)),
    inf_ifr           INTEGER NOT NULL DEFAULT 0 CHECK (inf_ifr IN (0, 1)),
    inf_svfr          INTEGER NOT NULL DEFAULT 0 CHECK (inf_svfr IN (0, 1)),
    lan_vfr           INTEGER NOT NULL DEFAULT 0 CHECK (lan_vfr IN (0, 1)),
    lan_svfr          INTEGER NOT NULL DEFAULT 0 CHECK (lan_svfr IN (0, 1)),
    lan_autoland      INTEGER NOT NULL DEFAULT 0 CHECK (lan_autoland IN (0, 1)),
    CHECK (dep_time IS NULL OR dep_time GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    CHECK (arr_time IS NULL OR arr_time GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]')
);

CREATE INDEX logs_pilot ON logs (pilot);

PRAGMA user_version = 2;
