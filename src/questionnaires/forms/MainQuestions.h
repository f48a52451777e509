#pragma once

#include "QuestionnaireCommands.h"
#include "QuestionnaireWindowContext.h"
#include "questionnaires/QuestionnaireList.h"

#include <QList>
#include <QPointer>
#include <functional>

class AppLog;
class Database;
class MdiChild;
class ProgramSettings;
class QWidget;
class TNewQuestionnaireForm;
class TSectionForm;

// The main window's questionnaire commands (New, Open, Delete, Import,
// Export, the recent questionnaires) and the list of stored questionnaires.
class MainQuestions : public QuestionnaireCommands
{
public:
    // What the commands need of the main window.
    struct Host
    {
        QWidget *Window = nullptr; // owner of the dialogs; its menu bar takes the windows' Edit menu
        std::function<void(MdiChild *)> AddChild;
        std::function<QList<MdiChild *>()> Children;
        std::function<void(MdiChild *)> ActivateChild;
        std::function<void(const QString &name)> AddRecentQuestionnaire;
        std::function<void(int command)> SendCommand;
    };

    MainQuestions(Database &questionDB, const ProgramSettings &settings, const AppLog *log, Host host);
    ~MainQuestions() override;

    QuestionnaireList List;
    // Given to every questionnaire window opened afterwards: find and the
    // keyword commands from the start; the blank form once its output is
    // installed.
    QuestionnaireWindowHooks Hooks;

    bool LoadQuestionnaireList() override;
    void SaveQuestionnaireList() override;
    bool OpenStoredQuestionnaire(const QString &name) override;
    void NewQuestionnaire() override;
    void OpenQuestionnaire() override;
    void DeleteQuestionnaire() override;
    void ImportQuestionnaire() override;
    void ExportQuestionnaire() override;

    // The open questionnaire window showing exactly this name, or null.
    TSectionForm *FindWindow(const QString &name) const;
    // Opens a window on stored entry `entry`; null when it could not be made or loaded.
    TSectionForm *OpenWindow(int entry);

    TNewQuestionnaireForm *NewQuestionnaireForm() const;
    // The picker of Open, Delete and Export: the chosen entry, or -1.
    int PickQuestionnaire(const QString &caption, const QString &okCaption);

private:
    TSectionForm *createWindow(bool fromDatabase, int entry, const QString &name, const QString &standard,
                               const QString &reportTemplate);
    QuestionnaireWindowContext windowContext();
    // Where the import and export dialogs start.
    QString exchangeFolder() const;

    Database &m_db;
    const ProgramSettings &m_settings;
    const AppLog *m_log;
    Host m_host;
    QPointer<TNewQuestionnaireForm> m_newForm; // owned by the main window once made
    QString m_exchangeFolder; // of the last import or export of this run
};
