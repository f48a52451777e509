#include "ProgramWindows.h"

#include "LazyIconStyle.h"
#include "MainExchangeHost.h"
#include "MainProjectsHost.h"
#include "MainQuestionsHost.h"
#include "exchange/forms/TBlankQuestionnaireForm.h"

namespace {
// The program's style must be in place before the first toolbar is made.
// The status bar waits for Show(): the command owners, the settings and the
// lists are made and read first, as they need no font.
TMainForm::Environment withProgramStyle(const TMainForm::Environment &environment)
{
    LazyIconStyle::Install();
    TMainForm::Environment started = environment;
    started.statusBarAtOnce = false;
    return started;
}
} // namespace

ProgramWindows::ProgramWindows(const TMainForm::Environment &environment)
    : m_mainForm(withProgramStyle(environment)),
      m_questionnaires(m_mainForm.QuestionDB, m_mainForm.Settings, &m_mainForm.ProgramLog, MainQuestionsHost::For(m_mainForm)),
      m_projects(m_mainForm.ProjectDB, m_mainForm.DataDB, m_mainForm.Settings,
                 MainProjectsHost::For(m_mainForm, &m_questionnaires))
{
    // Before any questionnaire window opens: each takes the hooks it is given.
    m_questionnaires.Hooks.BlankForm = &TBlankQuestionnaireForm::Open;
    m_mainForm.SetQuestionnaireCommands(&m_questionnaires);
    m_mainForm.SetProjectCommands(&m_projects);
    m_exchange = MainExchangeHost::Make(m_mainForm, m_questionnaires, &m_projects);
    m_mainForm.SetExchangeCommands(m_exchange.get());
}

ProgramWindows::~ProgramWindows()
{
    // The main window outlives the command owners only by these few steps;
    // it must not call into them as they go.
    m_mainForm.SetExchangeCommands(nullptr);
    m_mainForm.SetProjectCommands(nullptr);
    m_mainForm.SetQuestionnaireCommands(nullptr);
}

void ProgramWindows::Show(QWidget *splash)
{
    m_mainForm.SetSplash(splash);
    m_mainForm.FormCreate();
    m_mainForm.showMaximized();
}
