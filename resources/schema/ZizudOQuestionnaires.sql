-- Questionnaire database. Rows of one questionnaire are joined by Name only;
-- the ID columns of the detail tables repeat the questionnaire's ID in every
-- row, so none of them is a key.
CREATE TABLE Questionnaires (
    ID                INTEGER PRIMARY KEY AUTOINCREMENT,
    Name              TEXT,
    Standard          TEXT,
    ReportTemplate    TEXT,
    NumberOfQuestions INTEGER,
    FileName          TEXT
);
CREATE INDEX QuestionnairesName ON Questionnaires (Name);
CREATE TABLE Questions (
    ID              INTEGER,
    Name            TEXT,
    QuestionNum     INTEGER,
    Question        TEXT,
    Type            INTEGER,
    QuestionSection INTEGER,
    ReportSection   TEXT
);
CREATE INDEX QuestionsName ON Questions (Name, QuestionNum);
CREATE TABLE MultipleAnswers (
    ID             INTEGER,
    Name           TEXT,
    QuestionNum    INTEGER,
    AnswerNum      INTEGER,
    MultipleAnswer TEXT
);
CREATE INDEX MultipleAnswersName ON MultipleAnswers (Name, QuestionNum);
-- Reports.ID holds the questionnaire's ID as decimal text.
CREATE TABLE Reports (
    ID          TEXT,
    Name        TEXT,
    QuestionNum INTEGER,
    AnswerNum   INTEGER,
    ReportText  TEXT
);
CREATE INDEX ReportsName ON Reports (Name, QuestionNum);
CREATE TABLE Sections (
    ID         INTEGER,
    Name       TEXT,
    SectionNum INTEGER,
    Section    TEXT
);
CREATE INDEX SectionsName ON Sections (Name);
CREATE TABLE Subsections (
    ID            INTEGER,
    Name          TEXT,
    SectionNum    INTEGER,
    SubsectionNum INTEGER,
    Subsection    TEXT
);
CREATE INDEX SubsectionsName ON Subsections (Name, SectionNum);
PRAGMA user_version = 1;
