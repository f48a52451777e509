-- Main database: the project list and the text-macro library.
CREATE TABLE Projects (
    ProjectName TEXT,
    Directory   TEXT
);
CREATE TABLE MacroSections (
    MacroSection TEXT
);
-- ID and Number hold decimal text (positions at the last save); no key.
CREATE TABLE MacroText (
    ID           TEXT,
    MacroSection TEXT,
    Number       TEXT,
    MacroText    TEXT
);
CREATE INDEX MacroTextSection ON MacroText (MacroSection);
PRAGMA user_version = 1;
