/*
 * Builds blank questionnaire forms and question-and-answer documents through QuestionnaireOutput
 * and checks what comes out. The fixture stores a four-question questionnaire with six report
 * texts per question, three choices for the fuel question, and one answered survey. A document is
 * read back either by our RtfReader (ourLines, checkBoxes) or by LibreOffice as flat OpenDocument
 * (officeView), and both become Line lists of text and bold that compare against one expected
 * list. Tests that use the recording engine count the commands it received and make chosen
 * commands fail. Tests in a forked child run on a small disk to provoke a full disk.
 */
#include "exchange/QuestionnaireOutput.h"

#include "common/ForkedChild.h"
#include "common/LibreOfficeReader.h"
#include "documents/LibreOfficeConverter.h"
#include "documents/RtfReader.h"
#include "documents/RtfWordEngine.h"
#include "projects/ProjectStoreFixture.h"
#include "projects/ResponseClass.h"
#include "testing/RecordingWordEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {
// Wraps `text` in a minimal RTF document with one Arial font and plain 11-point text (\fs22 counts
// half points), the shape every stored report text takes here.
QString reportText(const QString &text)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs22 ") + text
        + QStringLiteral("}");
}

// A paragraph as our reader or LibreOffice sees it: its text and whether
// its words are bold.
struct Line
{
    QString text;
    bool bold = false;
    // The defaulted comparison covers both text and bold, so EXPECT_EQ on Line lists fails on
    // either a wrong word or a wrong weight.
    bool operator==(const Line &) const = default;
};

// Google Test calls PrintTo to show a Line in failure messages; bold lines print with a "B:"
// prefix, for example B:"1. Any spills?".
void PrintTo(const Line &line, std::ostream *os)
{
    *os << (line.bold ? "B:" : "") << '"' << line.text.toStdString() << '"';
}

// Returns true only if there is at least one text item with non-blank text and every such item is
// bold. Non-text items and blank runs are skipped, so a bold paragraph that ends in a plain space
// still counts as bold, and an empty paragraph counts as not bold.
bool boldWords(const std::vector<RtfInline> &items)
{
    bool any = false;
    for (const RtfInline &item : items) {
        if (item.kind != RtfInline::Text || item.text.toString().trimmed().isEmpty())
            continue;
        if (!item.format.bold)
            return false;
        any = true;
    }
    return any;
}

// Gives one Line for every paragraph, empty ones included; withoutEmpty drops them before any
// comparison.
QList<Line> ourLines(const RtfDocument &doc)
{
    QList<Line> lines;
    for (const RtfParagraph &paragraph : doc.paragraphs)
        lines << Line{paragraph.Text(), boldWords(paragraph.items)};
    return lines;
}

// A file that cannot be opened or parsed only fails an expectation and yields an empty
// RtfDocument, so the test goes on and reports its later checks too.
RtfDocument readOurs(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QString error;
    const auto doc = RtfReader::Parse(file.readAll(), &error);
    EXPECT_TRUE(doc.has_value()) << error.toStdString();
    return doc.value_or(RtfDocument());
}

// Counts check-box items over all paragraphs, however many share one paragraph.
int checkBoxes(const RtfDocument &doc)
{
    int n = 0;
    for (const RtfParagraph &paragraph : doc.paragraphs)
        for (const RtfInline &item : paragraph.items)
            n += item.kind == RtfInline::CheckBox ? 1 : 0;
    return n;
}

// The flat OpenDocument LibreOffice makes of a file: its paragraphs with
// their bold, and how many form check boxes it holds.
struct OfficeView
{
    QList<Line> lines;
    int checkBoxes = 0;
};

// Walks the flat XML once. Styles come before the body in flat OpenDocument, so every bold style
// is known before the first paragraph that uses it. Each p or h element starts a Line; tab and s
// elements add a tab and spaces. A stack of bold flags follows nested spans, each span being bold
// if its parent is or if its own style is. A line is bold only if it has non-blank bold text and
// no non-blank plain text.
OfficeView officeView(const QByteArray &xml)
{
    OfficeView view;
    // Both the "FORMCHECKBOX" field text and form:checkbox elements are counted, so a box is
    // counted whichever way LibreOffice writes it; a box written both ways counts twice.
    view.checkBoxes = int(xml.count("FORMCHECKBOX") + xml.count("<form:checkbox"));
    QSet<QString> boldStyles;
    QXmlStreamReader reader(xml);
    QString style;
    // Zero outside a paragraph; span, tab, space and text events only count when it is above zero.
    int depth = 0;           // inside a paragraph
    QList<bool> spanBold;    // open spans
    bool sawPlain = false;
    bool sawBold = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            const auto attributes = reader.attributes();
            // reader.name() is the local name, so this matches style:style, and `style` keeps the
            // last style name seen for the text-properties inside it.
            if (name == QLatin1String("style")) {
                style = attributes.value(QLatin1String("style:name")).toString();
            } else if (name == QLatin1String("text-properties")
                       && attributes.value(QLatin1String("fo:font-weight")) == QLatin1String("bold")) {
                boldStyles.insert(style);
            } else if (name == QLatin1String("p") || name == QLatin1String("h")) {
                ++depth;
                view.lines << Line{};
                // The stack is reset at each paragraph, with the paragraph's own style as its
                // base, so spans left over from an earlier paragraph cannot leak in.
                spanBold = {boldStyles.contains(attributes.value(QLatin1String("text:style-name")).toString())};
                sawPlain = sawBold = false;
            } else if (depth > 0 && name == QLatin1String("span")) {
                spanBold << (spanBold.last()
                             || boldStyles.contains(attributes.value(QLatin1String("text:style-name")).toString()));
            } else if (depth > 0 && name == QLatin1String("tab")) {
                view.lines.last().text += QLatin1Char('\t');
            } else if (depth > 0 && name == QLatin1String("s")) {
                // A missing text:c reads as 0, and qMax makes it one space; text:c="3" adds three.
                const int count = qMax(1, attributes.value(QLatin1String("text:c")).toInt());
                view.lines.last().text += QString(count, QLatin1Char(' '));
            }
        } else if (reader.isEndElement()) {
            const auto name = reader.name();
            if (depth > 0 && name == QLatin1String("span")) {
                spanBold.removeLast();
            } else if (depth > 0 && (name == QLatin1String("p") || name == QLatin1String("h"))) {
                --depth;
                // For example, a paragraph whose only non-blank text is "Gas" in a bold style
                // becomes {"Gas", true}.
                view.lines.last().bold = sawBold && !sawPlain;
            }
        } else if (reader.isCharacters() && depth > 0) {
            view.lines.last().text += reader.text();
            // Whitespace-only text is added to the line but decides nothing about bold.
            if (!reader.text().trimmed().isEmpty())
                (spanBold.last() ? sawBold : sawPlain) = true;
        }
    }
    return view;
}

// Trims each line and drops lines that are blank after trimming, so layout spacing from either
// reader does not affect comparisons.
QList<Line> withoutEmpty(const QList<Line> &lines)
{
    QList<Line> out;
    for (const Line &line : lines)
        if (!line.text.trimmed().isEmpty())
            out << Line{line.text.trimmed(), line.bold};
    return out;
}

// Stores the questionnaire, the project and an answered survey before each test; surveyID holds
// the survey for job().
class QuestionnaireDocumentsTest : public ProjectStoreFixture
{
protected:
    void SetUp() override
    {
        ProjectStoreFixture::SetUp();
        questionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, NumberOfQuestions, "
                                          "FileName) VALUES ('Site Form', 'ASTM', 'c:/t.doc', 4, '')"));
        const struct {
            int type;
            const char *text;
        } questions[] = {{2, "Any spills?"}, {15, "Property use"}, {12, "Heating fuel"}, {6, "Storage tanks"}};
        int num = 0;
        for (const auto &q : questions) {
            questionDB.Execute(QStringLiteral("INSERT INTO Questions (ID, Name, QuestionNum, Question, Type, QuestionSection, "
                                              "ReportSection) VALUES (1, 'Site Form', ?, ?, ?, 0, '0')"),
                               {num, QString::fromUtf8(q.text), q.type});
            for (int r = 0; r < 6; ++r)
                questionDB.Execute(QStringLiteral("INSERT INTO Reports (ID, Name, QuestionNum, AnswerNum, ReportText) "
                                                  "VALUES ('1', 'Site Form', ?, ?, ?)"),
                                   {num, r, reportText(QStringLiteral("Text %1.%2").arg(num + 1).arg(r))});
            ++num;
        }
        // The second choice carries RTF-like braces; the expected lines show them come out as
        // literal text, "Oil {\b1 bold}".
        const char *fuels[] = {"Gas", "Oil {\\b1 bold}", "Propane"};
        for (int a = 0; a < 3; ++a)
            questionDB.Execute(QStringLiteral("INSERT INTO MultipleAnswers (ID, Name, QuestionNum, AnswerNum, MultipleAnswer) "
                                              "VALUES (1, 'Site Form', 2, ?, ?)"),
                               {a, QString::fromUtf8(fuels[a])});
        createProject();
        surveyID = addSurvey(QStringLiteral("Main Street"), QStringLiteral("Site Form"), 4);
        ResponseClass survey(dataDB, questionDB);
        ASSERT_TRUE(survey.GetResponsesFromFile(surveyID).Ok());
        // Answers are taken from the stored survey, changed, stored back one by one and saved, so
        // the documents are built from what is on file.
        std::vector<SAnswer> answers = survey.Answers();
        answers[0].Bools[0] = true; // spills on the subject property
        answers[2].Bools[1] = true; // oil
        SAnswer tank;
        tank.Strings[0] = QStringLiteral("diesel");
        // Two identical tank instances; the expected lines show "Text 4.0" once for each.
        answers[3].Instances = {tank, tank};
        answers[3].InstanceCount = 2;
        for (size_t i = 0; i < answers.size(); ++i)
            survey.StoreAnswer(int(i), answers[i]);
        ASSERT_TRUE(survey.SaveResponsesToFile(surveyID).Ok());
    }

    // `blank` chooses the empty form over the answered survey; `path` is given relative to the
    // project directory or as a full path.
    QuestionnaireOutput job(bool blank, const QString &path)
    {
        QuestionnaireOutput out;
        out.BlankOutput = blank;
        out.QuestionnaireName = QStringLiteral("Site Form");
        out.MergeSurveyID = surveyID;
        out.OutputPath = path;
        out.ProjectDirectory = projectDir;
        return out;
    }

    // The owner of an output: records what it was told and answers the end
    // question with `yes`.
    struct Owner
    {
        QStringList statuses;
        QStringList questions;
        QStringList errors;
        bool yes = false;
        // The callbacks capture `this`, so the Owner must outlive every use of the callbacks it
        // returns. Questions and errors are recorded as "caption: text", and every question is
        // answered with `yes`.
        QuestionnaireOutput::Owner owner()
        {
            QuestionnaireOutput::Owner o;
            o.ShowStatus = [this](const QString &text) { statuses << text; };
            o.AskYesNo = [this](const QString &text, const QString &caption) {
                questions << caption + QStringLiteral(": ") + text;
                return yes;
            };
            o.ShowError = [this](const QString &text, const QString &caption) {
                errors << caption + QStringLiteral(": ") + text;
            };
            return o;
        }
    };

    // The engine installed for each test accepts every URL it is asked about; tests that install a
    // ScopedRecordingWordEngine set that one up after this.
    ScopedWordEngineFactory realEngine{[] { return std::make_unique<RtfWordEngine>([](const QUrl &) { return true; }); }};
    qint32 surveyID = 0;
};

// The answered survey's document read back without empty lines: each question bold, its chosen
// report texts plain, and the fuel choices bold with "Text 3.1" after the chosen one.
const QList<Line> questionsAndAnswers = {
    {"1. Any spills?", true},
    {"Text 1.0", false}, // subject, surrounding, adjoining
    {"Text 1.3", false},
    {"Text 1.5", false},
    {"2. Property use", true},
    {"Text 2.0", false},
    {"3. Heating fuel", true},
    {"Gas", true},
    {"Oil {\\b1 bold}", true},
    {"Text 3.1", false},
    {"Propane", true},
    {"4. Storage tanks", true},
    {"Text 4.0", false},
    {"Text 4.0", false},
};
} // namespace

TEST_F(QuestionnaireDocumentsTest, BlankFormThroughTheEngine)
{
    Owner told;
    QuestionnaireOutput out = job(true, QStringLiteral("Form.doc"));
    // The blank form needs no survey data, so questionDB is passed in both database positions.
    ASSERT_TRUE(out.OutputQuestionnaireToWord(questionDB, questionDB, told.owner()));
    const QString path = QDir(projectDir).filePath(QStringLiteral("Form.doc"));
    EXPECT_TRUE(told.statuses.isEmpty());
    EXPECT_TRUE(told.errors.isEmpty());
    // A blank form shows no status, and its only question is the end question with the saved path.
    EXPECT_EQ(told.questions, QStringList{QStringLiteral("Merge Complete: ") + QuestionnaireOutput::CompletedText(path)});

    const RtfDocument doc = readOurs(path);
    ASSERT_GE(doc.paragraphs.size(), 3u);
    const RtfInline &title = doc.paragraphs[0].items.at(0);
    EXPECT_EQ(doc.paragraphs[0].Text(), QStringLiteral("Site Form"));
    EXPECT_TRUE(title.format.bold && title.format.underline);
    EXPECT_EQ(doc.paragraphs[1].Text(), QStringLiteral(" "));
    // The same total is checked against LibreOffice's view in LibreOfficeReadsBothDocuments.
    EXPECT_EQ(checkBoxes(doc), 6 + 10 + 3);
    EXPECT_TRUE(doc.headerExtra.contains("\\formshade"));
    const QList<Line> lines = ourLines(doc);
    EXPECT_TRUE(lines.contains(Line{QStringLiteral("1. Any spills?"), true}));
    EXPECT_TRUE(lines.contains(Line{QStringLiteral("3. Heating fuel"), true}));
    // The braces stay literal in the plain text, and the line ends with a CRLF.
    EXPECT_TRUE(doc.PlainText().contains(QStringLiteral("Oil {\\b1 bold}\r\n")));
    EXPECT_EQ(doc.PlainText().count(QStringLiteral("Contents: ")), 6);
}

TEST_F(QuestionnaireDocumentsTest, QuestionsAndAnswersThroughTheEngine)
{
    Owner told;
    told.yes = true;
    QuestionnaireOutput out = job(false, QStringLiteral("answers/QA.doc"));
    // The output goes into a subfolder, which must already exist.
    ASSERT_TRUE(QDir(projectDir).mkpath(QStringLiteral("answers")));
    ASSERT_TRUE(out.OutputQuestionnaireToWord(dataDB, questionDB, told.owner()));
    EXPECT_EQ(told.statuses, (QStringList{"Opening Word...", "Opening Document...", "Outputting Questionnaire..."}));
    EXPECT_EQ(told.questions.size(), 1);
    EXPECT_TRUE(told.errors.isEmpty());
    const RtfDocument doc = readOurs(QDir(projectDir).filePath(QStringLiteral("answers/QA.doc")));
    EXPECT_EQ(withoutEmpty(ourLines(doc)), questionsAndAnswers);
    EXPECT_EQ(checkBoxes(doc), 0);
}

// Drives the engine directly: it finds each paragraph in the "Phase 1 ESA" style and writes the
// whole questionnaire section after it.
TEST_F(QuestionnaireDocumentsTest, SectionUnderEachHeadingThatAsksForIt)
{
    const QString templatePath = dir.file(QStringLiteral("template.rtf"));
    QFile file(templatePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
               "{\\stylesheet{\\s0 Normal;}{\\s1\\b\\fs28 Phase 1 ESA;}}"
               "\\pard\\plain\\s1\\b\\fs28 Appendix A - Phase I Questionnaire\\par"
               "\\pard\\plain\\s0 Between.\\par"
               "\\pard\\plain\\s1\\b\\fs28 Appendix B - Phase I Questionnaire\\par}");
    file.close();

    RtfWordEngine engine([](const QUrl &) { return true; });
    engine.FileOpen(templatePath);
    engine.StartOfDocument();
    engine.EditFindClearFormatting();
    engine.EditFindStyle(QStringLiteral("Phase 1 ESA"));
    ReportClipboard clip;
    clip.IndentAnswers = true;
    int headings = 0;
    // The limit of five stops the loop if the search kept finding headings; the expected count is
    // two.
    for (engine.EditFind(); engine.EditFindFound() && headings < 5; engine.EditFind()) {
        ++headings;
        ASSERT_TRUE(engine.GetText(engine.GetSelStartPos(), engine.GetSelEndPos())
                        .contains(QuestionnaireOutput::SectionHeading));
        QuestionnaireOutput::WriteQuestionnaireAnswers(engine, clip, dataDB, questionDB, surveyID, {});
        // Writing a section turns IndentAnswers off on the clipboard it was given.
        EXPECT_FALSE(clip.IndentAnswers);
    }
    EXPECT_EQ(headings, 2);

    // The property-use question's line is "Site Description", a paragraph
    // of its own before its text.
    QList<Line> section = questionsAndAnswers;
    // Index 4 is the "2. Property use" line, which under a heading appears as "Site Description".
    section[4] = {"Site Description", true};
    QList<Line> expected{{"Appendix A - Phase I Questionnaire", true}};
    expected << section << Line{"Between.", false} << Line{"Appendix B - Phase I Questionnaire", true} << section;
    EXPECT_EQ(withoutEmpty(ourLines(engine.Document())), expected);
}

// In tmMergeAll mode nothing is asked and nothing is shown; each of the two runs saves and exits
// the engine once, and no engine stays alive.
TEST_F(QuestionnaireDocumentsTest, MergeAllAsksNothingAndQuitsEachTime)
{
    ScopedRecordingWordEngine recording;
    Owner told;
    told.yes = true;
    for (const char *name : {"One.doc", "Two.doc"}) {
        QuestionnaireOutput out = job(false, QString::fromUtf8(name));
        out.Mode = tmMergeAll;
        ASSERT_TRUE(out.OutputQuestionnaireToWord(dataDB, questionDB, told.owner()));
    }
    EXPECT_TRUE(told.questions.isEmpty());
    EXPECT_EQ(recording.engine.count(QStringLiteral("FileSaveAs")), 2);
    EXPECT_EQ(recording.engine.count(QStringLiteral("FileExit")), 2);
    EXPECT_EQ(recording.engine.count(QStringLiteral("AppShow")), 0);
    EXPECT_EQ(recording.alive(), 0);
}

TEST_F(QuestionnaireDocumentsTest, FailuresEndTheEngineAndAreTold)
{
    const QString shown = QDir(projectDir).filePath(QStringLiteral("Form.doc"));
    const struct {
        const char *name;
        // An empty string means the engine's creation fails instead of a command.
        const char *failing; // command, or "" for the engine's creation
        // Which occurrence of the command fails, so "EditPaste" with 3 lets earlier pastes
        // succeed.
        int occurrence;
        bool exits;
        QString told;   // what failed, before the reason
        // Whether the document is on disk when the run ends; only a failure to show it leaves it
        // saved.
        bool saved;
        const char *path = "Form.doc";
    } cases[] = {
        {"engine cannot start", "", 0, false, QuestionnaireOutput::StartFailedText, false},
        {"new document", "FileNew", 0, true, QuestionnaireOutput::WriteFailedText, false},
        {"a paste", "EditPaste", 3, true, QuestionnaireOutput::WriteFailedText, false},
        {"a check box", "CheckBoxFormField", 2, true, QuestionnaireOutput::WriteFailedText, false},
        {"saving", "FileSaveAs", 0, true, QuestionnaireOutput::SaveFailedText, false},
        {"showing the saved document", "AppShow", 0, true, QuestionnaireOutput::ShowFailedText(shown), true},
        {"a missing folder", "", 0, false,
         QuestionnaireOutput::FolderMissingText(QDir(projectDir).filePath(QStringLiteral("gone/Form.doc"))), false,
         "gone/Form.doc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingWordEngine recording;
        // A path with a slash is the missing-folder case: no failure is set up, no engine command
        // is issued, and no engine reason follows the message.
        const bool folderMissing = QString::fromUtf8(c.path).contains(QLatin1Char('/'));
        if (*c.failing)
            recording.engine.FailOn(QString::fromUtf8(c.failing), QStringLiteral("engine reason"), c.occurrence);
        else if (!folderMissing)
            recording.FailCreate(QStringLiteral("engine reason"));
        Owner told;
        told.yes = true;
        QuestionnaireOutput out = job(true, QString::fromUtf8(c.path));
        // The return value is true only when the document was saved, and then the end question is
        // still asked once.
        EXPECT_EQ(out.OutputQuestionnaireToWord(questionDB, questionDB, told.owner()), c.saved);
        EXPECT_EQ(told.errors, QStringList{QStringLiteral("Error: ") + c.told
                                           + (folderMissing ? QString() : QStringLiteral("\nengine reason"))});
        EXPECT_EQ(told.questions.size(), c.saved ? 1 : 0);
        if (folderMissing) {
            EXPECT_TRUE(recording.engine.commands().isEmpty());
        }
        EXPECT_EQ(recording.engine.count(QStringLiteral("FileExit")), c.exits ? 1 : 0);
        // Whatever fails, the engine is gone afterwards and IndentAnswers is off again.
        EXPECT_EQ(recording.alive(), 0);
        EXPECT_FALSE(out.Texts.IndentAnswers);
    }
}

// A document that finds no room on the disk is said to be open only where
// an office program holds it open; the system's reason follows either way,
// and an earlier file of the name stays as it was.
TEST_F(QuestionnaireDocumentsTest, AFullDiskIsToldWithItsReason)
{
    // Each case runs in a forked child with a 256 KiB disk at `folder`: an earlier Form.doc is
    // written, a lock file is added if the case names one, and the disk is then filled. "Already
    // open" appears only for a lock that names this document, either LibreOffice's
    // ".~lock.Form.doc#" or Word's "~$rm.doc"; another document's lock gives the plain message.
    const QString folder = dir.file(QStringLiteral("documents"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("Form.doc"));
    const QString reason = QStringLiteral("\nThe document '") + QDir::toNativeSeparators(path)
        + QStringLiteral("' could not be saved: No space left on device");
    const QString open = QStringLiteral("Error: The merged document could not be saved since the file is already open");
    const QString notSaved = QStringLiteral("Error: The merged document could not be saved");
    const struct {
        const char *what;
        bool blank;
        QString lockFile; // beside the document; empty: none
        QString told;
    } cases[] = {
        {"blank form, nothing holds it", true, QString(), notSaved + reason},
        {"blank form, open in LibreOffice", true, QStringLiteral(".~lock.Form.doc#"), open + reason},
        {"blank form, another document open", true, QStringLiteral(".~lock.Other.doc#"), notSaved + reason},
        {"questions and answers, nothing holds it", false, QString(), notSaved + reason},
        {"questions and answers, open in Word", false, QStringLiteral("~$rm.doc"), open + reason},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ForkedChild::Result child = ForkedChild::WithSmallDisk(folder, 256 * 1024, [&] {
            QFile earlier(path);
            // The earlier file must be fully written, 15 bytes, before the disk fills, or the
            // check on what it holds afterwards would mean nothing.
            if (!earlier.open(QIODevice::WriteOnly) || earlier.write("an earlier form") != 15 || !earlier.flush())
                return QByteArray("the disk could not be prepared");
            earlier.close();
            if (!c.lockFile.isEmpty()) {
                QFile lock(QDir(folder).filePath(c.lockFile));
                if (!lock.open(QIODevice::WriteOnly) || lock.write("someone") != 7 || !lock.flush())
                    return QByteArray("the disk could not be prepared");
            }
            if (!ForkedChild::FillDisk(folder, QStringLiteral("filler"), 0))
                return QByteArray("the disk could not be prepared");
            Owner told;
            told.yes = true;
            QuestionnaireOutput out = job(c.blank, path);
            const bool saved = out.OutputQuestionnaireToWord(dataDB, questionDB, told.owner());
            QFile after(path);
            // A file that cannot be read back gives an empty string, which fails the last check.
            const QByteArray kept = after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray();
            // Four fields joined by the unit separator: the saved flag, the errors, the number of
            // questions asked and the file's content; the parent splits them.
            return QStringList{saved ? QStringLiteral("saved") : QStringLiteral("not saved"), told.errors.join(QLatin1Char('|')),
                               QString::number(told.questions.size()), QString::fromUtf8(kept)}
                .join(QLatin1Char('\x1f'))
                .toUtf8();
        });
        ASSERT_TRUE(child.ran) << child.problem.toStdString();
        const QStringList result = QString::fromUtf8(child.output).split(QLatin1Char('\x1f'));
        ASSERT_EQ(result.size(), 4) << child.output.toStdString();
        EXPECT_EQ(result[0], QStringLiteral("not saved"));
        EXPECT_EQ(result[1].toStdString(), c.told.toStdString());
        EXPECT_EQ(result[2], QStringLiteral("0")); // no end question
        EXPECT_EQ(result[3], QStringLiteral("an earlier form"));
    }
}

TEST_F(QuestionnaireDocumentsTest, LibreOfficeReadsBothDocuments)
{
    // Both documents are made with the real engine and then converted together, so the results
    // come back in the order the files are listed.
    RD_REQUIRE_LIBREOFFICE();
    Owner told;
    QuestionnaireOutput blank = job(true, QStringLiteral("Form.doc"));
    ASSERT_TRUE(blank.OutputQuestionnaireToWord(questionDB, questionDB, told.owner()));
    QuestionnaireOutput answers = job(false, QStringLiteral("QA.doc"));
    ASSERT_TRUE(answers.OutputQuestionnaireToWord(dataDB, questionDB, told.owner()));
    ASSERT_TRUE(told.errors.isEmpty()) << told.errors.join(QLatin1Char('\n')).toStdString();

    const QList<QByteArray> xml = LibreOfficeReader::Converter().Convert(
        {QDir(projectDir).filePath(QStringLiteral("Form.doc")), QDir(projectDir).filePath(QStringLiteral("QA.doc"))},
        QStringLiteral("fodt"));
    ASSERT_EQ(xml.size(), 2);
    const OfficeView form = officeView(xml[0]);
    EXPECT_EQ(form.checkBoxes, 6 + 10 + 3);
    const QList<Line> formLines = withoutEmpty(form.lines);
    ASSERT_FALSE(formLines.isEmpty());
    EXPECT_EQ(formLines[0], (Line{QStringLiteral("Site Form"), true}));
    EXPECT_TRUE(formLines.contains(Line{QStringLiteral("1. Any spills?"), true}));
    // The check boxes stand between the captions on one line.
    QStringList simplified;
    for (const Line &line : formLines)
        simplified << line.text.simplified();
    EXPECT_TRUE(simplified.contains(QStringLiteral("Residential Commercial")));
    EXPECT_TRUE(simplified.contains(QStringLiteral("Yes Yes Yes")));
    EXPECT_EQ(simplified.count(QStringLiteral("Contents: ________ Age: ________ Size: ________")), 6);
    // In the blank form LibreOffice reads the fuel choice with braces as plain, not bold, while in
    // the answered document the expected list has it bold.
    EXPECT_TRUE(formLines.contains(Line{QStringLiteral("Oil {\\b1 bold}"), false}));

    // The answered document must read in LibreOffice exactly as it reads in our reader in
    // QuestionsAndAnswersThroughTheEngine.
    EXPECT_EQ(withoutEmpty(officeView(xml[1]).lines), questionsAndAnswers);
}
