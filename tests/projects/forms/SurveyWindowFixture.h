/*
 * Fixture for survey-window tests: on top of the project store fixture it creates a project, puts
 * two storage tank contents in the settings and shows a 900 by 700 MDI area. Builders write a
 * questionnaire's questions, choices, sections and subsections, and a survey with given answers,
 * straight into the databases, and open() makes a TResponseForm as the project commands do and
 * places it in the area. The static helpers drive windows with real mouse and key events through
 * QTest, while a scripted prompt service answers message boxes and a DialogRunner hook answers the
 * count dialog. TearDown forgets close answers before the area and its windows are deleted.
 */
#pragma once

#include "settings/ProgramSettings.h"
#include "platform/forms/DialogRunner.h"
#include "projects/ProjectStoreFixture.h"
#include "projects/ResponseClass.h"
#include "projects/forms/TMacroEditor.h"
#include "projects/forms/TResponseForm.h"
#include "projects/forms/TTextEntry.h"
#include "projects/forms/UpDown.h"
#include "testing/ScriptedPromptService.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

// One question of a test questionnaire.
struct TestQuestion
{
    // Defaults let a brace list such as {8} give a question of type 8 in section 0, subsection 0,
    // with generated text and no choices.
    TestQuestion(int typeCode = 1, quint32 sectionCode = 0, const QString &questionText = {}, const QStringList &choiceTexts = {})
        : type(typeCode), section(sectionCode), text(questionText), choices(choiceTexts)
    {
    }
    int type = 1;
    quint32 section = 0; // section in the low 16 bits, subsection in the high 16
    // Empty text makes addQuestionnaire store "Question N" with the zero-based index N.
    QString text;
    QStringList choices; // multiple-choice texts
};

// A section of a test questionnaire with its subsection names.
struct TestSection
{
    QString name;
    // Position in the list becomes the SubsectionNum.
    QStringList subsections;
};

// Answers with their entries, Visited left out.
inline bool SameValues(const SAnswer &a, const SAnswer &b)
{
    // AnswersDiffer compares the answer's own values; the instance lists are compared here
    // recursively, entry by entry at the same index, after a size check.
    if (ResponseClass::AnswersDiffer(a, b) || a.Instances.size() != b.Instances.size())
        return false;
    for (size_t k = 0; k < a.Instances.size(); ++k) {
        if (!SameValues(a.Instances[k], b.Instances[k]))
            return false;
    }
    return true;
}

// Renders an answer for failure messages: quoted strings, then ints, then the bools as one run of
// 1 and 0, then each instance in brackets, recursively; strings {"a"}, ints {3} and bools {true,
// false} give "a" 3 10, and with no bools a trailing space remains from the empty part.
inline std::string Describe(const SAnswer &a)
{
    QStringList parts;
    for (const QString &s : a.Strings)
        parts << QLatin1Char('"') + s + QLatin1Char('"');
    for (qint32 i : a.Ints)
        parts << QString::number(i);
    QString bools;
    for (bool b : a.Bools)
        bools += b ? QLatin1Char('1') : QLatin1Char('0');
    parts << bools;
    QString out = parts.join(QLatin1Char(' '));
    for (const SAnswer &i : a.Instances)
        out += QStringLiteral(" [") + QString::fromStdString(Describe(i)) + QLatin1Char(']');
    return out.toStdString();
}

// An open project with surveys on test questionnaires, and an MDI area in
// which survey windows open as they do in the main window.
class SurveyWindowFixture : public ProjectStoreFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first so createProject has its databases; the tank contents are
        // set before any window opens, since a contents box is filled from them.
        ProjectStoreFixture::SetUp();
        createProject();
        settings.StorageTankContents = {QStringLiteral("Gasoline"), QStringLiteral("Heating Oil")};
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        // Shown so child windows get real geometry, focus and layout.
        area->show();
    }
    void TearDown() override
    {
        // Each open survey window forgets its close answer before the area is reset, which deletes
        // the windows.
        for (QMdiSubWindow *sub : area->subWindowList()) {
            if (auto *child = qobject_cast<TResponseForm *>(sub->widget())) {
                child->ForgetCloseAnswer();
            }
        }
        area.reset();
        // Flushes deferred deletes so no window scheduled for deletion survives into the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Stores a questionnaire with its outline; questions default to the
    // first subsection of the first section.
    void addQuestionnaire(const QString &name, const std::vector<TestQuestion> &questions,
                          const std::vector<TestSection> &sections = {{QStringLiteral("Site"), {QStringLiteral("General")}}})
    {
        // NumberOfQuestions is the vector size; standard and report template are the same for
        // every test questionnaire.
        questionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, NumberOfQuestions, "
                                          "FileName) VALUES (?, 'ASTM E1527', 'c:/t.doc', ?, '')"),
                           {name, int(questions.size())});
        for (size_t q = 0; q < questions.size(); ++q) {
            const TestQuestion &t = questions[q];
            // Each question row has ID 1 and is keyed by questionnaire name and zero-based
            // QuestionNum; the report section is R plus that index, e.g. R0 for the first. The
            // section is stored as qint32, so a packed value of 0xFFFF in both halves is stored as
            // -1.
            questionDB.Execute(QStringLiteral("INSERT INTO Questions (ID, Name, QuestionNum, Question, Type, QuestionSection, "
                                              "ReportSection) VALUES (1, ?, ?, ?, ?, ?, ?)"),
                               {name, int(q), t.text.isEmpty() ? QStringLiteral("Question %1").arg(q) : t.text, t.type,
                                qint32(t.section), QStringLiteral("R%1").arg(q)});
            // Choices are numbered from 0 within each question.
            for (int c = 0; c < t.choices.size(); ++c)
                questionDB.Execute(QStringLiteral("INSERT INTO MultipleAnswers (Name, QuestionNum, AnswerNum, MultipleAnswer) "
                                                  "VALUES (?, ?, ?, ?)"),
                                   {name, int(q), c, t.choices[c]});
        }
        // Sections are numbered by position and subsections by that position and their own index;
        // an empty sections vector writes no outline at all.
        for (size_t s = 0; s < sections.size(); ++s) {
            questionDB.Execute(QStringLiteral("INSERT INTO Sections (Name, SectionNum, Section) VALUES (?, ?, ?)"),
                               {name, int(s), sections[s].name});
            for (int u = 0; u < sections[s].subsections.size(); ++u)
                questionDB.Execute(QStringLiteral("INSERT INTO Subsections (Name, SectionNum, SubsectionNum, Subsection) "
                                                  "VALUES (?, ?, ?, ?)"),
                                   {name, int(s), u, sections[s].subsections[u]});
        }
    }

    // A survey on the questionnaire with these answers stored.
    qint32 addSurveyWith(const QString &name, const QString &questionnaire, const std::vector<SAnswer> &answers)
    {
        // addSurvey makes the survey with one answer per entry; the document then loads it, takes
        // each given answer and saves.
        const qint32 id = addSurvey(name, questionnaire, int(answers.size()));
        ResponseClass doc(dataDB, questionDB);
        EXPECT_TRUE(doc.GetResponsesFromFile(id).Ok());
        // Bounded by both sizes, so answers beyond what the loaded document holds are dropped.
        for (size_t i = 0; i < answers.size() && i < doc.Answers().size(); ++i) {
            SAnswer stored = answers[i];
            // InstanceCount is taken from the instance list, so a caller's own count is
            // overwritten; a group given two instances stores 2.
            stored.InstanceCount = qint32(answers[i].Instances.size());
            doc.StoreAnswer(int(i), stored);
        }
        EXPECT_TRUE(doc.SaveResponsesToFile(id).Ok());
        return id;
    }

    std::vector<SAnswer> storedAnswers(qint32 id)
    {
        // A new document each call, so the result reflects the database and not any open window's
        // document.
        ResponseClass doc(dataDB, questionDB);
        EXPECT_TRUE(doc.GetResponsesFromFile(id).Ok());
        return doc.Answers();
    }

    // Opens the survey as the project commands do: made, placed in the
    // frame, named and loaded.
    TResponseForm *open(qint32 id, const QString &name = QStringLiteral("Site"))
    {
        SurveyWindowContext context;
        context.DataDB = &dataDB;
        context.QuestionDB = &questionDB;
        context.Settings = &settings;
        // Null unless a test sets macroEditor.
        context.MacroEditor = macroEditor;
        auto *window = new TResponseForm(context);
        QMdiSubWindow *sub = area->addSubWindow(window);
        // Closing the frame then schedules deletion; tests flush it with sendPostedEvents and
        // check through a QPointer.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        area->setActiveSubWindow(sub);
        // Name and ID must be set before LoadSurvey; its result is not checked, so a window whose
        // load fails is still returned.
        window->SurveyName = name;
        window->SurveyID = id;
        window->LoadSurvey();
        return window;
    }

    // The form's parent is the QMdiSubWindow that addSubWindow wrapped around it.
    static QMdiSubWindow *frameOf(TResponseForm *w) { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }
    // Closes the window's frame as the user does; true when it closed.
    static bool closeWindow(TResponseForm *w) { return frameOf(w)->close(); }

    static void click(QToolBar *bar, QAction *action)
    {
        // A real mouse click on the toolbar's button for the action; on failure ASSERT_TRUE
        // returns only from this helper.
        QWidget *button = bar->widgetForAction(action);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void next(TResponseForm *w) { click(w->ControlBar, w->NextBtn); }
    static void previous(TResponseForm *w) { click(w->ControlBar, w->PrevBtn); }

    template <typename T = QWidget>
    static T *control(TResponseForm *w, const char *name)
    {
        // EXPECT rather than ASSERT, so a missing control gives null and callers that use it check
        // it themselves.
        T *c = w->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(c) << name;
        return c;
    }

    // Replaces the text of an edit or memo by typing, focus then moving away.
    static void type(QWidget *control, const QString &text)
    {
        control->setFocus();
        // Select-all and Delete empty the current text before typing; the closing clearFocus gives
        // the control the focus-out that leaving it would.
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClicks(control, text);
        control->clearFocus();
    }

    static void clickTab(QTabBar *tabs, int index)
    {
        // Clicks the centre of the tab's rectangle so the tab bar's own mouse handling switches
        // the tab.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    // Clicks a count button and answers the number dialog; an empty text
    // cancels it.
    void setCount(TResponseForm *w, const char *button, const QString &text, QString *shownCount = nullptr)
    {
        // The lambda is given the dialog and returns its result code; a dialog other than
        // TTextEntry fails the test and is rejected.
        DialogRunner::ScopedHook hook([&](QDialog &dialog) {
            auto *entry = qobject_cast<TTextEntry *>(&dialog);
            EXPECT_TRUE(entry);
            if (!entry)
                return int(QDialog::Rejected);
            // Taken before any typing, so it holds the count the dialog opened with.
            if (shownCount)
                *shownCount = entry->Number->text();
            // Only a null text presses Escape and rejects; a non-null empty string is typed, which
            // clears the field, and OK is pressed.
            if (text.isNull()) {
                QTest::keyClick(entry, Qt::Key_Escape);
                return int(QDialog::Rejected);
            }
            type(entry->Number, text);
            QTest::mouseClick(entry->OkBtn, Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        // The hook lives until this function returns, which covers the dialog opened by this
        // click.
        QTest::mouseClick(control<QWidget>(w, button), Qt::LeftButton);
    }

    // Passed to every window; SetUp fills its storage tank contents.
    ProgramSettings settings;
    TMacroEditor *macroEditor = nullptr; // the main window's, when a test makes one
    // Tests queue answers with AnswerMessage and read the messages shown from shown().
    ScopedPrompts prompts;
    // Held by pointer so TearDown can delete the area and its windows while the fixture's
    // databases still exist.
    std::unique_ptr<QMdiArea> area;
};
