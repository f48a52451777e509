#pragma once

#include <QString>

// What the main window asks of the questionnaire side: the stored-
// questionnaire list and the File > Questionnaires commands. The main window
// disables the commands while no implementation is installed.
class QuestionnaireCommands
{
public:
    virtual ~QuestionnaireCommands() = default;

    // The stored-questionnaire list, read from and written to the
    // questionnaire database the main window points QuestionDB at. The main
    // window calls these only while that file is a database (it reports a
    // missing one itself), and writes the list back only into the file it was
    // read from: Load answers whether the list was read.
    virtual bool LoadQuestionnaireList() = 0;
    virtual void SaveQuestionnaireList() = 0;

    // Opens a questionnaire window on the stored questionnaire of exactly this
    // name; false when the list holds no such entry.
    virtual bool OpenStoredQuestionnaire(const QString &name) = 0;

    virtual void NewQuestionnaire() = 0;
    virtual void OpenQuestionnaire() = 0;
    virtual void DeleteQuestionnaire() = 0;
    virtual void ImportQuestionnaire() = 0;
    virtual void ExportQuestionnaire() = 0;
};
