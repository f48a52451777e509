/*
 * Runs a modal dialog that writes a blank questionnaire document through a merge job in
 * blank-output mode. Open builds the form from a questionnaire window's context; each showing then
 * fills the output path from the project directory and questionnaire name, and Save As may change
 * it. Create resolves the path, asks before replacing an existing file, and runs a local merge job
 * with the form as its owner: the job reports through ShowMessage, AskYesNo and the progress bar,
 * and its ThreadDone closes the dialog. While ActiveJob is set, further Create clicks are ignored.
 */
#include "TBlankQuestionnaireForm.h"

#include "MergePrompts.h"
#include "exchange/MergeJob.h"
#include "exchange/QuestionnaireOutput.h"
#include "settings/ProgramSettings.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/ProgramPictures.h"
#include "platform/forms/DialogRunner.h"
#include "questionnaires/LoadProgress.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/forms/TSectionForm.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The form's progress bar as the output's progress.
class BarProgress : public LoadProgress
{
public:
    // Turns the output's progress calls into changes of the form's bar.
    explicit BarProgress(QProgressBar *bar) : m_bar(bar) {}
    // A zero or negative maximum becomes 1, so the bar never gets a 0..0 range, which Qt draws as
    // a busy indicator instead of a fill.
    void SetProgressMaximum(int maximum) override { m_bar->setMaximum(qMax(1, maximum)); }
    void SetProgressPosition(int position) override { m_bar->setValue(position); }
    // A step never goes past the maximum: with maximum 5 and value 5, StepProgress leaves the
    // value at 5.
    void StepProgress() override { m_bar->setValue(qMin(m_bar->value() + 1, m_bar->maximum())); }

private:
    QProgressBar *m_bar;
};

} // namespace

const QString TBlankQuestionnaireForm::ReplaceQuestionCaption = QStringLiteral("Blank Questionaire");

QString TBlankQuestionnaireForm::ReplaceQuestionText(const QString &path)
{
    // The path is shown with the platform's separators, so on Windows C:/Proj/Farm.doc reads
    // C:\Proj\Farm.doc.
    return QStringLiteral("The file '") + QDir::toNativeSeparators(path)
        + QStringLiteral("' already exists.\nDo you want to replace it?");
}

TBlankQuestionnaireForm::TBlankQuestionnaireForm(Database &questionDB, const QString &projectDirectory,
                                                 QWidget *parent)
    : QDialog(parent), m_questionDB(questionDB), m_projectDirectory(projectDirectory)
{
    setObjectName(QStringLiteral("BlankQuestionnaireForm"));
    setWindowTitle(QStringLiteral("Blank Questionaire"));

    auto *header = new QLabel(QStringLiteral("Create Blank Questionnaire Form"), this);
    header->setObjectName(QStringLiteral("Header"));
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    Questionnaire = new QLabel(QStringLiteral("Questionnaire"), this);
    Questionnaire->setObjectName(QStringLiteral("Questionnaire"));
    OutputDocument = new QLineEdit(this);
    OutputDocument->setObjectName(QStringLiteral("OutputDocument"));
    SaveAsBtn = new QToolButton(this);
    SaveAsBtn->setObjectName(QStringLiteral("SaveAsBtn"));
    SaveAsBtn->setIcon(ProgramPictures::Get(QStyle::SP_DialogSaveButton));
    CreateBtn = new QPushButton(QStringLiteral("Create"), this);
    CreateBtn->setObjectName(QStringLiteral("CreateBtn"));
    CreateBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // A starting range only; the job's SetProgressMaximum replaces the maximum through
    // BarProgress.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    // The form owns the adapter; MergeProgress hands the job a plain pointer to it, valid while
    // the form lives.
    m_progress = std::make_unique<BarProgress>(ProgressBar);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Questionnaire:"), this), 0, 0);
    grid->addWidget(Questionnaire, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Save Form As:"), this), 1, 0);
    grid->addWidget(OutputDocument, 1, 1);
    grid->addWidget(SaveAsBtn, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar, 1);
    buttons->addWidget(CreateBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The width is fixed at 460 and the height is just what the layout asks for.
    resize(460, sizeHint().height());

    CommandBoundary::Connect(CreateBtn, &QPushButton::clicked, this, &TBlankQuestionnaireForm::CreateBtnClick);
    // Cancel closes with result 2, the same result ThreadDone uses when a run ends.
    CommandBoundary::Connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    CommandBoundary::Connect(SaveAsBtn, &QToolButton::clicked, this, &TBlankQuestionnaireForm::SaveAsBtnClick);
}

TBlankQuestionnaireForm::~TBlankQuestionnaireForm() = default;

void TBlankQuestionnaireForm::Open(TSectionForm &window)
{
    const QuestionnaireWindowContext &context = window.Context();
    // Without a question database there is nothing to read, so the command does nothing.
    if (!context.QuestionDB)
        return;
    // The form is a local object, destroyed once Exec returns; with no settings the project
    // directory is empty.
    TBlankQuestionnaireForm form(*context.QuestionDB,
                                 context.Settings ? context.Settings->ProjectDirectory : QString(), &window);
    form.QuestionnaireName = window.Document->Name();
    form.EntryIndex = window.EntryIndex;
    form.ReportTemplate = window.Document->ReportTemplate();
    DialogRunner::Exec(form);
}

void TBlankQuestionnaireForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormActivate runs on every showing, so a path typed during an earlier showing is replaced.
    FormActivate();
}

void TBlankQuestionnaireForm::FormActivate()
{
    // Joins with forward slashes, then converts back: on Windows, directory C:\Proj and name Farm
    // give C:\Proj\Farm.doc.
    OutputDocument->setText(QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(m_projectDirectory))
                                                         .filePath(QuestionnaireName + QStringLiteral(".doc"))));
}

void TBlankQuestionnaireForm::SaveAsBtnClick()
{
    PromptService::FileDialog dialog;
    dialog.caption = QStringLiteral("Save Form As");
    dialog.directory = m_projectDirectory;
    // Only the file-name part of the current path is offered; the dialog opens in the project
    // directory.
    dialog.fileName = QFileInfo(QDir::fromNativeSeparators(OutputDocument->text())).fileName();
    dialog.filter = QStringLiteral("Word Documents (*.doc)|*.doc|All Files (*.*)|*.*");
    dialog.defaultSuffix = QStringLiteral("doc");
    // Create asks before it replaces a file.
    dialog.confirmOverwrite = false;
    const QString chosen = PromptService::Current().SaveFileName(this, dialog);
    // A cancelled dialog returns an empty name and leaves the path as it was.
    if (!chosen.isEmpty())
        OutputDocument->setText(QDir::toNativeSeparators(chosen));
}

void TBlankQuestionnaireForm::CreateBtnClick()
{
    // A click while a job is set is ignored, so two runs never overlap.
    if (ActiveJob)
        return;
    // The trimmed text is resolved against the project directory; an empty result ends the click
    // without starting a job.
    const QString path = QuestionnaireOutput::FullOutputPath(OutputDocument->text().trimmed(), m_projectDirectory);
    if (path.isEmpty())
        return;
    // Only an explicit Yes goes on; No, or closing the question, keeps the existing file and
    // writes nothing.
    if (QFileInfo::exists(path)
        && MessageBox(this, ReplaceQuestionText(path), ReplaceQuestionCaption, PromptService::YesNo,
                      PromptService::Question)
            != PromptService::IdYes)
        return;

    MergeJob::Settings settings;
    settings.ProjectDirectory = m_projectDirectory;
    // The blank form reads the questionnaire database only.
    MergeJob::Run run;
    run.Owner = this;
    // The single-survey mode, with BlankOutput set and the questionnaire's name, picks the one
    // questionnaire to write to the resolved path.
    run.Mode = tmMergeSurvey;
    run.OutputPath = path;
    run.BlankOutput = true;
    run.QuestionnaireName = QuestionnaireName;
    MergeJob job(m_questionDB, m_questionDB, settings, std::move(run));
    // ActiveJob points at this local job, which is destroyed when CreateBtnClick returns;
    // ThreadDone clears the pointer.
    ActiveJob = &job;
    // The job ends every run with ThreadDone, whatever failed: the form closes.
    job.Execute();
}

void TBlankQuestionnaireForm::ShowMessage(const Outcome &message)
{
    MergePrompts::Show(this, message);
}

bool TBlankQuestionnaireForm::AskYesNo(const QString &text, const QString &caption, Outcome::Icon icon)
{
    return MergePrompts::AskYesNo(this, text, caption, icon);
}

const std::vector<RInfo> &TBlankQuestionnaireForm::MergeEntries() const
{
    // One static empty vector serves every call, so the returned reference stays valid after the
    // call.
    static const std::vector<RInfo> none;
    return none;
}

void TBlankQuestionnaireForm::ThreadDone()
{
    ActiveJob = nullptr;
    // The same result 2 that Cancel gives.
    done(2);
}
