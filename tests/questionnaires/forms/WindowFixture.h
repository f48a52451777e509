/*
 * Sets up a harness in which the questionnaire commands run over a blank database, with a
 * top-level MDI area in place of the main window, so tests can store questionnaires, open them as
 * section windows and drive their tree and dialogs. SetUp points every directory at the temp
 * folder, then wires host callbacks that add, list and activate subwindows and record recent
 * names, commands and activations for later checks. Store turns a header and outline into a
 * document and saves it, and StoredQuestions reads it back as compact strings for comparison.
 * Node, Select and TypeLabel reach and edit the section tree by child-index paths.
 */
#pragma once

#include "questionnaires/QuestionnaireFixture.h"
#include "settings/ProgramSettings.h"
#include "documents/RtfText.h"
#include "platform/forms/DialogRunner.h"
#include "platform/forms/MdiChild.h"
#include "questionnaires/QuestionnaireDatabase.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/QuestionnaireSaver.h"
#include "questionnaires/ReportTextFile.h"
#include "questionnaires/forms/MainQuestions.h"
#include "questionnaires/forms/SectionTree.h"
#include "questionnaires/forms/TQuestionnaireForm.h"
#include "questionnaires/forms/TSectionForm.h"
#include "common/DialogScript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <deque>
#include <memory>

// A report text as the editor stores it, holding one plain line.
inline QString ReportText(const QString &plain)
{
    // Plain text goes to rich text and then through FromAnsi, giving the form the editor stores;
    // PlainOf undoes both steps in reverse order.
    return RtfText::FromAnsi(RtfText::FromPlainText(plain));
}
inline QString PlainOf(const QString &stored)
{
    // Trimmed so that comparisons see only the words and not surrounding whitespace.
    return RtfText::PlainText(RtfText::ToAnsi(stored)).trimmed();
}

// The questionnaire commands over a blank questionnaire database, with an
// MDI area standing in for the main window.
class WindowFixture : public QuestionnaireFixture
{
protected:
    void SetUp() override
    {
        // The base fixture runs first because dir and db, used below, come from it.
        QuestionnaireFixture::SetUp();
        // All three directories point at the temp folder, so files the commands read or write stay
        // inside it.
        settings.QuestionDirectory = dir.path();
        settings.ProjectDirectory = dir.path();
        settings.ReportDirectory = dir.path();
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        // The area is shown so that subwindows added later become visible and their hidden state
        // means something to Children and Close.
        area->show();
        MainQuestions::Host host;
        host.Window = area.get();
        host.AddChild = [this](MdiChild *child) {
            QMdiSubWindow *sub = area->addSubWindow(child);
            // A subwindow closed through its frame is then deleted, which Close relies on through
            // its QPointer.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->show();
            // The new child becomes the active subwindow, so SendCommand reaches it.
            area->setActiveSubWindow(sub);
        };
        host.Children = [this] {
            QList<MdiChild *> children;
            for (QMdiSubWindow *sub : area->subWindowList()) {
                // Subwindows already hidden by a close but not yet deleted are left out.
                if (auto *child = qobject_cast<MdiChild *>(sub->widget()); child && !sub->isHidden())
                    children.append(child);
            }
            return children;
        };
        host.ActivateChild = [this](MdiChild *child) {
            // Counted on each call so that tests can check how often the commands brought a window
            // forward.
            ++activations;
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(child->parentWidget()));
        };
        host.AddRecentQuestionnaire = [this](const QString &name) { recent.append(name); };
        // As the main window does: the command goes to the active questionnaire window.
        host.SendCommand = [this](int command) {
            commands.append(command);
            // The command number minus 1000 is the merge field index; for example, command 1003
            // inserts field 3 into the active section window.
            if (auto *window = qobject_cast<TSectionForm *>(area->currentSubWindow()->widget()))
                window->InsertMergeField(command - 1000);
        };
        // Built only after every callback is set; the list must load before any test stores or
        // opens a questionnaire.
        questions = std::make_unique<MainQuestions>(db, settings, nullptr, host);
        ASSERT_TRUE(questions->LoadQuestionnaireList());
    }
    void TearDown() override
    {
        // Windows left open close without asking.
        for (QMdiSubWindow *sub : area->subWindowList()) {
            if (auto *child = qobject_cast<MdiChild *>(sub->widget()))
                child->ForgetCloseAnswer();
        }
        // Prompts recorded during the test are dropped before the windows go.
        prompts.service.clear();
        // The area goes before the commands object, so the windows are destroyed while it still
        // exists.
        area.reset();
        questions.reset();
    }

    // Stores a questionnaire: question i reads "q<i>", its report text of
    // response a reads "q<i> r<a>"; `outline` places the questions.
    void Store(const QString &name, int count, const QuestionnaireOutline &outline, qint32 type = 1)
    {
        // Each of the count questions gets the given type and two report texts; for example, count
        // 2 gives q0 and q1 with texts "q0 r0", "q0 r1", "q1 r0" and "q1 r1".
        tagTEMPLATEHEADER header;
        header.Name = name;
        header.Standard = QStringLiteral("Std");
        for (int i = 0; i < count; ++i) {
            tagRQuestion q;
            q.Question = QStringLiteral("q%1").arg(i);
            q.Type = type;
            header.Questions.push_back(q);
            for (int a = 0; a < 2; ++a)
                header.ReportTexts.SetReportText(i, a, ReportText(QStringLiteral("q%1 r%2").arg(i).arg(a)));
        }
        QuestionnaireDocument document;
        document.Load(header, outline);
        // Both paths are the temp folder, and the commands' list is passed along with the
        // document.
        QuestionnaireSaver::Save(db, {dir.path(), dir.path()}, document, questions->List);
    }
    // Two sections: S0 with A [0, 1, 2] and B [3]; S1 with C [4, 5].
    void StoreSmall(const QString &name = QStringLiteral("Small"))
    {
        // The numbers in each subsection are question positions, so six questions are stored and
        // each is placed once.
        Store(name, 6,
              {SSection{QStringLiteral("S0"), {SSubsection{QStringLiteral("A"), {0, 1, 2}}, SSubsection{QStringLiteral("B"), {3}}}},
               SSection{QStringLiteral("S1"), {SSubsection{QStringLiteral("C"), {4, 5}}}}});
    }

    TSectionForm *Open(const QString &name)
    {
        // EXPECT rather than ASSERT, so a failed open still returns FindWindow's result for the
        // test to check against nullptr.
        EXPECT_TRUE(questions->OpenStoredQuestionnaire(name));
        return questions->FindWindow(name);
    }
    // Closes a window through its frame; true when it closed.
    bool Close(TSectionForm *window)
    {
        // A QPointer turns null if the subwindow is deleted, so a deleted subwindow and a merely
        // hidden one both count as closed; a window that refused to close stays visible.
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        sub->close();
        const bool closed = !sub || sub->isHidden();
        // Pending deferred deletions run now, so a closed subwindow is gone before the test goes
        // on.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed;
    }

    // The stored questions in QuestionNum order with their report texts as plain text.
    QStringList StoredQuestions(const QString &name)
    {
        QStringList rows;
        const std::vector<tagRQuestion> qs = QuestionnaireDatabase::ReadQuestions(db, name);
        const ReportTextFile::Contents texts = ReportTextFile::FromDatabase(db, name);
        for (size_t i = 0; i < qs.size(); ++i) {
            // A row reads like "q3@<section>.<subsection>|q3 r0|q3 r1".
            QString row = qs[i].Question + QLatin1Char('@') + QString::number(SectionIndexOf(qs[i].QuestionSection))
                + QLatin1Char('.') + QString::number(SubsectionIndexOf(qs[i].QuestionSection));
            // A question with no report text entry gives a row without the report part.
            if (i < texts.Texts.size())
                row += QLatin1Char('|') + PlainOf(texts.Texts[i].Texts[0]) + QLatin1Char('|') + PlainOf(texts.Texts[i].Texts[1]);
            rows.append(row);
        }
        return rows;
    }

    static QTreeWidgetItem *Node(TSectionForm *window, const QList<int> &path)
    {
        // Each number picks a child of the node reached so far; for example, {0, 1} is the second
        // child of the root's first child.
        QTreeWidgetItem *node = window->RootNode;
        for (int i : path)
            node = node->child(i);
        return node;
    }
    static void Select(TSectionForm *window, const QList<int> &path)
    {
        window->SectionTreeView->setCurrentItem(Node(window, path));
    }
    // Types into the label editor that the last command opened and presses Enter.
    static void TypeLabel(TSectionForm *window, const QString &text)
    {
        QLineEdit *editor = nullptr;
        // The last visible line edit in the viewport is taken as the open label editor.
        for (QLineEdit *e : window->SectionTreeView->viewport()->findChildren<QLineEdit *>()) {
            if (e->isVisible())
                editor = e;
        }
        // In this void helper a failed ASSERT returns early, so the text is never set.
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        // Deferred deletions are flushed after Enter, so a finished editor is no longer found by
        // the next TypeLabel.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ProgramSettings settings;
    std::unique_ptr<QMdiArea> area;
    std::unique_ptr<MainQuestions> questions;
    // Filled by the host callbacks: recent names, sent command numbers and the count of
    // activations.
    QStringList recent;
    QList<int> commands;
    int activations = 0;
};
