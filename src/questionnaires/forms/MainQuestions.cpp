/*
 * Carries out the main window's questionnaire commands over the stored-questionnaire list and the
 * questionnaire database. Open, Delete and Export start with PickQuestionnaire, and New starts
 * with the reused new-questionnaire dialog. Opening first asks FindWindow for a window already
 * showing that name, and activates it if found; otherwise createWindow builds a TSectionForm from
 * a fresh windowContext and loads it. The Host callbacks are the only way this code reaches the
 * main window, and the ones called here are checked for emptiness first. Import and export
 * remember their folder in m_exchangeFolder so the next file dialog starts there.
 */
#include "MainQuestions.h"

#include "TNewQuestionnaireForm.h"
#include "TOpenQuestionnaireForm.h"
#include "TSectionForm.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "settings/ProgramSettings.h"
#include "platform/PromptService.h"
#include "platform/forms/DialogRunner.h"
#include "questionnaires/QuestionnaireDatabase.h"
#include "questionnaires/QuestionnaireExchange.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <new>

// Hooks start as the standard set, which has no blank-form hook. The database and settings are
// held by reference, so they must outlive this object.
MainQuestions::MainQuestions(Database &questionDB, const ProgramSettings &settings, const AppLog *log, Host host)
    : Hooks(QuestionnaireWindowHooks::Standard()), m_db(questionDB), m_settings(settings), m_log(log),
      m_host(std::move(host))
{
}

MainQuestions::~MainQuestions()
{
    // The dialog is parented to the main window, so the window may already have destroyed it; the
    // QPointer then yields null and the delete does nothing.
    delete m_newForm.data();
}

bool MainQuestions::LoadQuestionnaireList()
{
    // The outcome goes to a message box with no owner, and the return value tells the caller
    // whether the list was read.
    const Outcome loaded = List.LoadQuestionnaireList(m_db);
    ShowOutcome(nullptr, loaded);
    return loaded.Ok();
}

void MainQuestions::SaveQuestionnaireList()
{
    // The list is written into the questionnaire database, with the project directory passed along
    // to the list's save.
    ShowOutcome(nullptr, List.SaveQuestionnaireList(m_db, m_settings.ProjectDirectory));
}

QuestionnaireWindowContext MainQuestions::windowContext()
{
    // The context is built anew on each call, copying Hooks by value, so a hook installed later
    // reaches only windows created after it.
    QuestionnaireWindowContext context;
    context.QuestionDB = &m_db;
    context.List = &List;
    context.Settings = &m_settings;
    context.Log = m_log;
    context.MainWindow = m_host.Window;
    context.AddRecentQuestionnaire = m_host.AddRecentQuestionnaire;
    context.SendCommand = m_host.SendCommand;
    context.Hooks = Hooks;
    return context;
}

TSectionForm *MainQuestions::FindWindow(const QString &name) const
{
    // Without a Children callback no open window can be found, so callers go on to open a new one.
    if (!m_host.Children)
        return nullptr;
    const QList<MdiChild *> children = m_host.Children();
    for (MdiChild *child : children) {
        auto *window = qobject_cast<TSectionForm *>(child);
        // Children that are not questionnaire windows are skipped, and the name must match the
        // document's name exactly.
        if (window && window->Document->Name() == name)
            return window;
    }
    return nullptr;
}

TSectionForm *MainQuestions::createWindow(bool fromDatabase, int entry, const QString &name, const QString &standard,
                                          const QString &reportTemplate)
{
    TSectionForm *window = nullptr;
    try {
        // Only the construction is guarded: on bad_alloc the user sees a message box and no window
        // exists.
        window = new TSectionForm(windowContext(), 0, standard, reportTemplate, fromDatabase, entry, name);
    } catch (const std::bad_alloc &) {
        MessageBox(nullptr, QStringLiteral("Unable to allocate memory"), QStringLiteral("Memory Allocation Error"),
                   PromptService::Ok, PromptService::Error);
        return nullptr;
    }
    // With the host's AddChild the window joins the main window's children; without it the window
    // stands alone and deletes itself when closed.
    if (m_host.AddChild) {
        m_host.AddChild(window);
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    // FormShow does the load. On failure the MDI sub-window wrapper, if there is one, is closed
    // rather than the bare window, so no empty frame is left. Null tells callers not to record the
    // name as recent.
    if (!window->FormShow()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            sub->close();
        else
            window->close();
        return nullptr;
    }
    return window;
}

TSectionForm *MainQuestions::OpenWindow(int entry)
{
    // Out-of-range entries give null: with three entries, entry 3 or -1 opens nothing.
    if (entry < 0 || entry >= List.QuestionnaireCount())
        return nullptr;
    const SQList &e = List.QuestionnaireEntries[size_t(entry)];
    return createWindow(true, entry, e.Name, e.Standard, e.ReportTemplate);
}

bool MainQuestions::OpenStoredQuestionnaire(const QString &name)
{
    // True means only that the list holds the name, even if the window then fails to open.
    const int entry = List.Find(name);
    if (entry < 0)
        return false;
    if (TSectionForm *open = FindWindow(name)) {
        if (m_host.ActivateChild)
            m_host.ActivateChild(open);
        return true;
    }
    OpenWindow(entry);
    return true;
}

void MainQuestions::NewQuestionnaire()
{
    // The dialog is made once and reused on later calls, as long as it still exists.
    if (!m_newForm)
        m_newForm = new TNewQuestionnaireForm(&List, &m_settings, m_host.Window);
    TNewQuestionnaireForm &form = *m_newForm;
    form.setWindowTitle(QStringLiteral("New Questionnaire"));
    // Only the template field is cleared, so the name and standard from the last use stay filled
    // in.
    form.Template->clear();
    form.FormActivate();
    // Checked again here: the dialog may have been closed other than by its OK.
    if (DialogRunner::Exec(form) != QDialog::Accepted || !form.CheckEntries(true))
        return;
    // A new questionnaire is not read from the database (fromDatabase false, entry 0), and it is
    // saved as soon as its window has opened.
    TSectionForm *window =
        createWindow(false, 0, form.Name->text(), form.Standard->text(), form.Template->text());
    if (window)
        window->SaveQuestionnaire();
}

int MainQuestions::PickQuestionnaire(const QString &caption, const QString &okCaption)
{
    // The picker lives on the stack and is destroyed when this returns.
    TOpenQuestionnaireForm picker(List, m_host.Window);
    picker.setWindowTitle(caption);
    picker.OkBtn->setText(okCaption);
    picker.FormActivate();
    if (DialogRunner::Exec(picker) != QDialog::Accepted)
        return -1;
    return picker.ChosenEntry();
}

void MainQuestions::OpenQuestionnaire()
{
    const int entry = PickQuestionnaire(QStringLiteral("Open Questionnaire"), QStringLiteral("Open"));
    if (entry < 0)
        return;
    const QString name = List.QuestionnaireEntries[size_t(entry)].Name;
    if (TSectionForm *open = FindWindow(name)) {
        if (m_host.ActivateChild)
            m_host.ActivateChild(open);
        return;
    }
    // The recent list changes only when a new window opened, not when an existing one was
    // activated.
    if (OpenWindow(entry) && m_host.AddRecentQuestionnaire)
        m_host.AddRecentQuestionnaire(name);
}

void MainQuestions::DeleteQuestionnaire()
{
    const int entry = PickQuestionnaire(QStringLiteral("Delete Questionnaire"), QStringLiteral("Delete"));
    if (entry < 0)
        return;
    const QString name = List.QuestionnaireEntries[size_t(entry)].Name;
    // Backup copy first, then every row of the name in one transaction.
    QuestionnaireDatabase::DeleteQuestionnaire(m_db, m_settings.QuestionDirectory, name);
    // The entry leaves the list, and the list is re-sorted and written back to the database.
    List.Remove(entry);
    List.Sort();
    ShowOutcome(nullptr, List.SaveQuestionnaireList(m_db, m_settings.ProjectDirectory));
}

void MainQuestions::ImportQuestionnaire()
{
    PromptService::FileDialog dialog;
    dialog.caption = QStringLiteral("Import Questionnaire");
    dialog.acceptLabel = QStringLiteral("&Import");
    dialog.filter = QStringLiteral("Survey Questionnaire|*.qtn");
    dialog.directory = exchangeFolder();
    dialog.defaultSuffix = QStringLiteral("qtn");
    dialog.mustExist = true;
    const QString path = PromptService::Current().OpenFileName(m_host.Window, dialog);
    // An empty path means the dialog was cancelled; a path that is not a regular file is ignored
    // as well.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    m_exchangeFolder = QFileInfo(path).absolutePath();
    QWidget *owner = m_host.Window;
    // Asked for each name that is a duplicate or invalid; the caption ends with the name, e.g.
    // "Duplicate Questionnaire Name Survey". A cancelled prompt gives an empty string.
    const auto resolve = [owner](const QString &name, bool duplicate) {
        const QString caption = (duplicate ? QStringLiteral("Duplicate Questionnaire Name ")
                                           : QStringLiteral("Invalid Questionnaire Name "))
            + name;
        return PromptService::Current()
            .Input(owner, caption, QStringLiteral("Enter new questionnaire name:"), QString())
            .value_or(QString());
    };
    const QuestionnaireExchange::ImportResult result = QuestionnaireExchange::Import(m_db, List, path, resolve);
    // Every failure is shown one after another, even when the import itself succeeded.
    for (const Outcome &failure : result.Failures)
        ShowOutcome(nullptr, failure);
    if (!result.Imported)
        return;
    if (MessageBox(owner, QStringLiteral("Questionnaire has been imported. Open questionnaire?"),
                   QStringLiteral("Questionnaire Imported Successfully"), PromptService::YesNo)
        != PromptService::IdYes)
        return;
    // The imported questionnaire is taken to be the last entry of the list.
    const int entry = List.QuestionnaireCount() - 1;
    const QString name = List.QuestionnaireEntries[size_t(entry)].Name;
    if (OpenWindow(entry) && m_host.AddRecentQuestionnaire)
        m_host.AddRecentQuestionnaire(name);
}

void MainQuestions::ExportQuestionnaire()
{
    const int entry = PickQuestionnaire(QStringLiteral("Export Questionnaire"), QStringLiteral("Export"));
    if (entry < 0)
        return;
    PromptService::FileDialog dialog;
    dialog.caption = QStringLiteral("Export Questionnaire");
    dialog.filter = QStringLiteral("Survey Questionnaire|*.qtn");
    dialog.directory = exchangeFolder();
    // Stored names hold no path separator: the name is a file name as it stands.
    dialog.fileName = List.QuestionnaireEntries[size_t(entry)].Name + QStringLiteral(".qtn");
    dialog.defaultSuffix = QStringLiteral("qtn");
    dialog.mustExist = false;
    dialog.confirmOverwrite = true;
    const QString path = PromptService::Current().SaveFileName(m_host.Window, dialog);
    if (path.isEmpty())
        return;
    m_exchangeFolder = QFileInfo(path).absolutePath();
    const Outcome exported = QuestionnaireExchange::Export(m_db, List, entry, path);
    // The outcome's boolean test chooses between the success message and showing the failure,
    // owned by the main window.
    if (exported)
        MessageBox(m_host.Window, QStringLiteral("Questionnaire has been exported."),
                   QStringLiteral("Questionnaire Exported Successfully"));
    else
        ShowOutcome(m_host.Window, exported);
}

// Falls back to the question directory when nothing was imported or exported yet, or when the
// remembered folder has since gone.
QString MainQuestions::exchangeFolder() const
{
    // The folder of the last import or export, while it is still there.
    if (!m_exchangeFolder.isEmpty() && QFileInfo(m_exchangeFolder).isDir())
        return m_exchangeFolder;
    return m_settings.QuestionDirectory;
}

TNewQuestionnaireForm *MainQuestions::NewQuestionnaireForm() const
{
    // Null until New has made the dialog, or after the main window destroyed it.
    return m_newForm.data();
}
