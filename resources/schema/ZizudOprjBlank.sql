-- Blank project database, copied for every new project.
CREATE TABLE Surveys (
    SurveyID       INTEGER PRIMARY KEY AUTOINCREMENT,
    SurveyName     TEXT,
    Questionnaire  TEXT,
    Standard       TEXT,
    ReportTemplate TEXT,
    nQuestions     INTEGER
);
CREATE TABLE SurveyStrings (
    SurveyID  INTEGER,
    AnswerNum INTEGER,
    StringNum INTEGER,
    Answer    TEXT
);
CREATE INDEX SurveyStringsSurvey ON SurveyStrings (SurveyID, AnswerNum);
CREATE TABLE SurveyInts (
    SurveyID  INTEGER,
    AnswerNum INTEGER,
    IntNum    INTEGER,
    Answer    INTEGER
);
CREATE INDEX SurveyIntsSurvey ON SurveyInts (SurveyID, AnswerNum);
CREATE TABLE SurveyBools (
    SurveyID  INTEGER,
    AnswerNum INTEGER,
    BoolNum   INTEGER,
    Answer    INTEGER
);
CREATE INDEX SurveyBoolsSurvey ON SurveyBools (SurveyID, AnswerNum);
CREATE TABLE Visited (
    SurveyID INTEGER,
    Answer   INTEGER,
    Visited  INTEGER,
    CONSTRAINT PrimaryKey PRIMARY KEY (SurveyID, Answer)
);
PRAGMA user_version = 1;
