#pragma once

#include <QString>

// The program's database files, under the names the handheld side and older
// installations know them by, and what is said when one cannot be opened.
// Everything that names these files takes the names from here.
class DatabaseFiles
{
public:
    static QString Main();           // "ZizudODatabase.mdb"
    static QString Questionnaires(); // "ZizudOQuestionnaires.mdb"
    static QString BlankProject();   // "ZizudOprjBlank.mdb"

    // The message and caption when the main or questionnaire database
    // cannot be opened from the folder set in the preferences.
    static QString MainMissingText();
    static QString MainMissingCaption();
    static QString QuestionnairesMissingText();
    static QString QuestionnairesMissingCaption();
};
