/*
 * Writes a whole questionnaire through a word-processor engine by pasting RTF pieces from a
 * ReportClipboard: each question's numbered line, then answer texts looked up in the report texts
 * and passed through the field expander. WriteQuestions is the walk shared by all three outputs.
 * WriteQuestionnaireAnswers runs it on a loaded survey inside an already open document.
 * OutputQuestionnaireToWord loads a survey or a blank questionnaire, starts an engine, writes a
 * new document and saves it, then shows the document or quits the engine. The clipboard's
 * IndentAnswers flag persists between calls, so it is cleared after each walk and on failures.
 */
#include "QuestionnaireOutput.h"

#include "projects/AnswerCodes.h"
#include "BlankAnswerLayout.h"
#include "documents/AtomicFile.h"
#include "documents/RtfText.h"
#include "documents/WordEngine.h"
#include "platform/Error.h"
#include "projects/ResponseClass.h"
#include "questionnaires/LoadProgress.h"
#include "questionnaires/QuestionTypes.h"
#include "questionnaires/ReportStream.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {
// Set as the tail of every pasted answer.
const QString TwoParagraphEnds = QStringLiteral("\r\r");


// A line that came out as ErrorLine is not pasted, so a failed copy leaves the document untouched.
void pasteQuestionLine(WordEngine &engine, ReportClipboard &texts)
{
    texts.CopyQuestionToClipboard(engine);
    if (texts.QuestionLine != ReportClipboard::ErrorLine)
        engine.EditPaste();
}

// Looks up the report text of question q and response, fills its fields through the expander, or
// converts it from RTF to ANSI when there is none, and pastes it.
void pasteAnswer(WordEngine &engine, ReportClipboard &texts, const QuestionnaireOutput::FieldExpander &expand,
                 const SurveyResponse &view, ReportStream &reportTexts, int q, int response, int group)
{
    const QString text = reportTexts.GetReportText(q, response);
    texts.AnswerText = expand ? expand(view, text, group, response, view.Question->Type, engine) : RtfText::ToAnsi(text);
    texts.HeaderTail = TwoParagraphEnds;
    texts.CopyAnswerToClipboard(engine);
    engine.EditPaste();
}

// A status step of the questions-and-answers document; the blank form shows none.
void status(const QuestionnaireOutput::Owner &owner, bool blank, const QString &text)
{
    if (!blank && owner.ShowStatus)
        owner.ShowStatus(text);
}

// The reason goes on a second line; an empty reason adds nothing. Nothing is shown when the owner
// set no ShowError.
void showError(const QuestionnaireOutput::Owner &owner, const QString &what, const QString &reason)
{
    if (!owner.ShowError)
        return;
    QString text = what;
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    owner.ShowError(text, QStringLiteral("Error"));
}
} // namespace

const QString QuestionnaireOutput::SectionHeading = QStringLiteral("Phase I Questionnaire");
const QString QuestionnaireOutput::SaveFailedText =
    QStringLiteral("The merged document could not be saved");
const QString QuestionnaireOutput::StartFailedText =
    QStringLiteral("Cannot start Word Application. Make sure Word is installed and is not currently running.");
const QString QuestionnaireOutput::WriteFailedText = QStringLiteral("The questionnaire could not be written into the document.");

// Names the folder in native separators and the file by name alone: on Windows "C:/x/y.doc" gives
// folder "C:\x" and file "y.doc".
QString QuestionnaireOutput::FolderMissingText(const QString &path)
{
    return QStringLiteral("The folder '") + QDir::toNativeSeparators(QFileInfo(path).absolutePath())
        + QStringLiteral("' does not exist, so the document '") + QFileInfo(path).fileName()
        + QStringLiteral("' cannot be saved there.");
}

QString QuestionnaireOutput::ShowFailedText(const QString &path)
{
    return QStringLiteral("The document was saved as '") + QDir::toNativeSeparators(path)
        + QStringLiteral("' but could not be opened.");
}

QString QuestionnaireOutput::CompletedText(const QString &path)
{
    return QStringLiteral("The merge of document '") + path
        + QStringLiteral("' has completed successfully.\r\nOpen document in Word?");
}

// An empty or absolute path is only cleaned; a relative one is resolved against the project
// directory, so "out/q.doc" with project "C:/proj" gives "C:/proj/out/q.doc".
QString QuestionnaireOutput::FullOutputPath(const QString &path, const QString &projectDirectory)
{
    const QString native = QDir::fromNativeSeparators(path);
    if (native.isEmpty() || QFileInfo(native).isAbsolute())
        return QDir::cleanPath(native);
    return QDir::cleanPath(QDir(QDir::fromNativeSeparators(projectDirectory)).absoluteFilePath(native));
}

void QuestionnaireOutput::WriteQuestions(WordEngine &engine, ReportClipboard &texts, Form form,
                                         const std::vector<SQuestion> &questions, const std::vector<SAnswer> &answers,
                                         ReportStream &reportTexts, const FieldExpander &expand,
                                         LoadProgress *progress)
{
    // Only indexes present in both lists are written, so the shorter list ends the walk.
    const int count = int(std::min(questions.size(), answers.size()));
    for (int q = 0; q < count; ++q) {
        const SQuestion &question = questions[size_t(q)];
        const SAnswer &answer = answers[size_t(q)];
        // The rows are copies: an instance gets the question's instance
        // count (its fields have values only with it), and the survey in
        // memory stays as it was loaded.
        SAnswer row = answer;
        SQuestion shown = question;
        SurveyResponse view{&row, &shown, q + 1};
        // The codes are built once from the copies. The row loop below then overwrites row, and
        // view points at it.
        const AnswerCodeList codes = AnswerCodes::BuildAnswerCodes(view);

        // Each line ends in a paragraph mark; question 3 "Age?" gives "3. Age?\r".
        texts.QuestionLine = QString::number(q + 1) + QStringLiteral(". ") + question.Question + QStringLiteral("\r");
        texts.IndentAnswers = false;

        // The blank form lists no choices, because its layout is written by BlankAnswerLayout.
        const int choices = form == Form::BlankForm ? 0 : MultipleChoiceCount(question.Type);
        for (int j = 0; j < choices; ++j) {
            // Each choice is added to the pending line. Only a chosen one flushes the line and its
            // answer to the document, after which the line restarts empty.
            texts.QuestionLine += QStringLiteral("\t") + question.MultipleAnswer[size_t(j)] + QStringLiteral("\r");
            texts.IndentAnswers = true;
            if (!answer.Bools[size_t(j)])
                continue;
            // The group is counted from the end: with 4 choices, choice 0 gets group 4 and choice
            // 3 gets group 1.
            pasteQuestionLine(engine, texts);
            // The response's own position among the type's choices, so
            // its fields read its own answer string.
            pasteAnswer(engine, texts, expand, view, reportTexts, q, j, choices - j);
            texts.QuestionLine.clear();
        }
        // The choices after the last chosen one keep their paragraph mark:
        // the next question's line starts a paragraph of its own.
        // "Site Description" is a line of its own, like every question's.
        if (form == Form::ReportSection && QuestionTypeBits(question.Type) == PropertyUseType)
            texts.QuestionLine = QStringLiteral("Site Description\r");
        // In a report section a property-use question's line is replaced by that heading, so any
        // pending choice lines are dropped with it.
        pasteQuestionLine(engine, texts);

        if (form == Form::BlankForm) {
            BlankAnswerLayout::WriteBlankAnswerLayout(engine, texts.OutputEditor, QuestionTypeBits(question.Type),
                                                      question);
        } else if (choices == 0) {
            // Each row writes its group of codes; a repeated group without
            // instances has no rows and writes nothing.
            const size_t rows = AnswerCodes::RowCount(question.Type, answer);
            // p walks codes, a flat list of groups each stored as its size followed by that many
            // codes. For {2, 7, 9, 1, 4, 0}, row 0 pastes 9 then 7, row 1 pastes 4, and the 0
            // stops the walk.
            size_t p = 0;
            for (size_t r = 0; r < rows && p < codes.size() && codes[p] != 0; ++r) {
                // Overwriting row changes what view points at, so the expander reads this row's
                // values.
                row = AnswerCodes::Row(question.Type, answer, r);
                const qint32 size = codes[p];
                // Codes are pasted from last to first, each with its 1-based position as the
                // group.
                for (qint32 n = size; n >= 1; --n)
                    pasteAnswer(engine, texts, expand, view, reportTexts, q, codes[p + size_t(n)], n);
                p += size_t(size) + 1;
            }
        }
        // One step per question, matching the maximum of count set before the walk.
        if (progress)
            progress->StepProgress();
    }
    // Cleared so the next writer through the same clipboard does not start indented.
    texts.IndentAnswers = false;
}

void QuestionnaireOutput::WriteQuestionnaireAnswers(WordEngine &engine, ReportClipboard &texts, Database &dataDB,
                                                    Database &questionDB, qint32 surveyID,
                                                    const FieldExpander &expand, const AppLog *log)
{
    ResponseClass survey(dataDB, questionDB, log);
    ReportStream reportTexts;
    // A survey whose questionnaire is gone leaves no questions: the section is empty.
    if (survey.GetResponsesFromFile(surveyID))
        reportTexts.LoadReportTexts(questionDB, survey.QuestionnaireName(), survey.QuestionNums());
    // The heading stays: the section begins on the paragraph after it.
    engine.EndOfLine();
    engine.LineDown();
    // The flag is cleared before rethrowing, so an engine error leaves the shared clipboard
    // unindented for the caller.
    try {
        WriteQuestions(engine, texts, Form::ReportSection, survey.Questions(), survey.Answers(), reportTexts, expand);
    } catch (...) {
        texts.IndentAnswers = false;
        throw;
    }
}

bool QuestionnaireOutput::OutputQuestionnaireToWord(Database &dataDB, Database &questionDB, const Owner &owner,
                                                    const AppLog *log)
{
    const QString path = FullOutputPath(OutputPath, ProjectDirectory);
    ResponseClass survey(dataDB, questionDB, log);
    ReportStream reportTexts;
    std::unique_ptr<WordEngine> engine;
    // Ends the engine after a failure; a second failure there changes nothing.
    auto quit = [&engine] {
        if (!engine)
            return;
        try {
            engine->FileExit(WordEngine::DoNotSaveChanges);
        } catch (const Error &) {
        }
        // After the reset, later quit calls do nothing.
        engine.reset();
    };

    // Checked before loading or starting anything, so a missing folder never starts the engine.
    if (!QFileInfo(path).absoluteDir().exists()) {
        showError(owner, FolderMissingText(path), QString());
        return false;
    }
    try {
        if (BlankOutput) {
            survey.OpenQuestionFile(QuestionnaireName, owner.Progress);
        } else {
            const Outcome loaded = survey.GetResponsesFromFile(MergeSurveyID);
            // A survey that fails to load is reported, but the document is still written with
            // whatever questions the survey holds.
            if (loaded)
                reportTexts.LoadReportTexts(questionDB, survey.QuestionnaireName(), survey.QuestionNums());
            else if (owner.ShowError)
                owner.ShowError(loaded.Text(), loaded.Caption());
        }

        status(owner, BlankOutput, QStringLiteral("Opening Word..."));
        try {
            // A start failure returns here with its own message; there is no engine yet to quit.
            engine = WordEngine::Create();
        } catch (const Error &error) {
            showError(owner, StartFailedText, error.message());
            return false;
        }
        status(owner, BlankOutput, QStringLiteral("Opening Document..."));
        engine->FileNew();
        // The same count WriteQuestions walks, so the bar ends full.
        const int count = int(std::min(survey.Questions().size(), survey.Answers().size()));
        if (owner.Progress)
            owner.Progress->SetProgressMaximum(count);
        status(owner, BlankOutput, QStringLiteral("Outputting Questionnaire..."));
        engine->FormShading();

        if (BlankOutput) {
            // The blank form's title is the questionnaire name in bold and underline, then an
            // extra paragraph holding a single space.
            RtfEditor &editor = Texts.OutputEditor;
            editor.Clear();
            editor.AddStyle(RtfEditor::Bold);
            editor.AddStyle(RtfEditor::Underline);
            editor.InputString(QuestionnaireName + QStringLiteral("\r \r"));
            engine->SetClipboardRtf(editor.CopyToClipboard());
            engine->EditPaste();
        }
        WriteQuestions(*engine, Texts, BlankOutput ? Form::BlankForm : Form::Document, survey.Questions(),
                       survey.Answers(), reportTexts, ExpandMergeFields, owner.Progress);
        if (owner.Progress)
            owner.Progress->SetProgressPosition(0);
    } catch (const Error &error) {
        // Every write failure clears the indent, quits the engine and resets the bar before
        // telling the user.
        Texts.IndentAnswers = false;
        quit();
        if (owner.Progress)
            owner.Progress->SetProgressPosition(0);
        showError(owner, WriteFailedText, error.message());
        return false;
    }

    // Saving has its own handler so the message can come from AtomicFile's save text for that
    // path.
    try {
        engine->FileSaveAs(path);
    } catch (const Error &error) {
        quit();
        showError(owner, AtomicFile::SaveFailedText(path, SaveFailedText, error.message()), QString());
        return false;
    }
    // Saved: a failure from here on loses nothing; only one to show the
    // document is told, as such.
    const bool show = Mode != tmMergeAll && owner.AskYesNo
        && owner.AskYesNo(CompletedText(path), QStringLiteral("Merge Complete"));
    // In Merge All mode, or with no AskYesNo, nobody is asked; the engine quits and the saved
    // document stays.
    if (!show) {
        quit();
        return true;
    }
    try {
        engine->AppShow();
        // After AppShow the engine is released without FileExit, so quit does not end it.
        engine.reset();
    } catch (const Error &error) {
        quit();
        showError(owner, ShowFailedText(path), error.message());
    }
    // True even when showing failed, because the document was already saved.
    return true;
}
