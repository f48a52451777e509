/*
 * Tests what closing a survey window's MDI frame does: whether the save-changes question appears,
 * what each answer does to the window and to the stored answers, and how Save & Close, the main
 * window's Save, a called-off main-window close, a failing save and two windows on one survey
 * behave. Before each close the test queues an answer with the fixture's scripted prompt service,
 * and it reads back the text, caption, buttons and icon of every message shown. Stored answers are
 * always read through a fresh document, so they show only what a save wrote to the database.
 */
#include "SurveyWindowFixture.h"

class SurveyCloseTest : public SurveyWindowFixture
{
protected:
    // Builds questionnaire Q with two type-8 questions, stores survey North whose first answer's
    // first string is "as stored", opens it and sets the member id; storedFirst later compares
    // against that text to tell whether a save happened.
    TResponseForm *openTwoDescriptions()
    {
        addQuestionnaire(QStringLiteral("Q"), {{8}, {8}});
        SAnswer first;
        first.Strings[0] = QStringLiteral("as stored");
        id = addSurveyWith(QStringLiteral("North"), QStringLiteral("Q"), {first, SAnswer()});
        return open(id, QStringLiteral("North"));
    }
    // Reads the database through a new document, not the window, so the result changes only when a
    // save has written.
    QString storedFirst() { return storedAnswers(id)[0].Strings[0]; }
    // The caption inside the quotes matches what open gives a window on survey North of
    // questionnaire Q, "Q - [North]".
    QString question() const
    {
        return QStringLiteral("Changes have been made to response 'Q - [North]'.\nWould you like to save these changes?");
    }
    // Survey of the current case; CloseMatrix reassigns it in each case because every case adds a
    // new survey.
    qint32 id = 0;
};

// Closing with or without changes, answered each way.
TEST_F(SurveyCloseTest, CloseMatrix)
{
    // None leaves the form untouched; Stored types into the first answer and then moves on with
    // Next; OnPanelOnly types and closes on the same question; TabSwitch types into an entry of a
    // two-instance group and then switches to the second tab.
    enum Change { None, Stored, OnPanelOnly, TabSwitch };
    // asked is whether exactly one save question is expected, closes is both the close() result
    // and whether the window is deleted, and saved is whether "changed" must reach the stored
    // answers.
    const struct
    {
        const char *name;
        Change change;
        PromptService::Result answer;
        bool asked;
        bool closes;
        bool saved;
    } cases[] = {
        {"unchanged", None, PromptService::IdCancel, false, true, false},
        {"stored change, Yes", Stored, PromptService::IdYes, true, true, true},
        {"stored change, No", Stored, PromptService::IdNo, true, true, false},
        {"stored change, Cancel", Stored, PromptService::IdCancel, true, false, false},
        {"edit on the shown question, Yes", OnPanelOnly, PromptService::IdYes, true, true, true},
        {"edit on the shown question, Cancel", OnPanelOnly, PromptService::IdCancel, true, false, false},
        {"tab switch, No", TabSwitch, PromptService::IdNo, true, true, false},
        {"tab switch, Yes", TabSwitch, PromptService::IdYes, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the record of shown messages, so the size check below counts only this case's
        // prompts.
        prompts.service.clear();
        TResponseForm *w = nullptr;
        if (c.change == TabSwitch) {
            addQuestionnaire(QStringLiteral("Q"), {{11}});
            SAnswer group;
            group.Instances = {SAnswer(), SAnswer()};
            group.InstanceCount = 2;
            id = addSurveyWith(QStringLiteral("North"), QStringLiteral("Q"), {group});
            w = open(id, QStringLiteral("North"));
            // EditAnswerNine1 is bound to string slot 1, which is why the check below reads
            // Instances[0].Strings[1] of the stored group.
            type(control<QLineEdit>(w, "EditAnswerNine1"), QStringLiteral("changed"));
            clickTab(w->GroupTabs, 1);
        } else {
            w = openTwoDescriptions();
            if (c.change != None)
                type(w->AnswerOne0, QStringLiteral("changed"));
            if (c.change == Stored) {
                // Leaving the question with Next covers an edit made on a question that is no
                // longer shown when the close comes.
                next(w);
                EXPECT_TRUE(w->IsModified());
            }
        }
        // The QPointer turns null once the frame's deferred delete runs, which is how the test
        // sees that the window went.
        QPointer<TResponseForm> alive = w;
        // Queued before the close because the question is asked inside close().
        prompts.service.AnswerMessage(c.answer);
        EXPECT_EQ(closeWindow(w), c.closes);
        // ASSERT rather than EXPECT so shown()[0] is not read when no message was shown.
        ASSERT_EQ(prompts.service.shown().size(), c.asked ? 1 : 0);
        if (c.asked) {
            const auto &shown = prompts.service.shown()[0];
            EXPECT_EQ(shown.text, question());
            EXPECT_EQ(shown.caption, QStringLiteral("Save Changes"));
            EXPECT_EQ(shown.buttons, PromptService::YesNoCancel);
            EXPECT_EQ(shown.icon, PromptService::Question);
        }
        // Read after the close: Yes must have written, while No and Cancel must leave the earlier
        // value.
        const SAnswer stored = storedAnswers(id)[0];
        const QString expected = QStringLiteral("changed");
        // Equality with "changed" is compared against saved, so one line checks both the saved and
        // the unsaved outcome.
        if (c.change == TabSwitch) {
            EXPECT_EQ(stored.Instances[0].Strings[1] == expected, c.saved);
        } else if (c.change != None) {
            EXPECT_EQ(stored.Strings[0] == expected, c.saved);
        }
        // The frame has WA_DeleteOnClose, which schedules deletion; flushing DeferredDelete events
        // makes it happen now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!alive, c.closes);
        if (alive) {
            // A window kept by Cancel still holds its change.
            EXPECT_TRUE(alive->IsModified());
            // Its changes are dropped: asked again, the user says No.
            prompts.service.AnswerMessage(PromptService::IdNo);
            // Closing it here keeps its unsaved state out of the next case.
            EXPECT_TRUE(closeWindow(alive));
        }
        // A fresh questionnaire name for the next case.
        questionDB.Execute(QStringLiteral("DELETE FROM Questionnaires"));
        // addQuestionnaire writes rows to all four tables under the name, so without this the next
        // case's Q would get a second set of questions and sections.
        questionDB.Execute(QStringLiteral("DELETE FROM Questions"));
        questionDB.Execute(QStringLiteral("DELETE FROM Sections"));
        questionDB.Execute(QStringLiteral("DELETE FROM Subsections"));
    }
}

TEST_F(SurveyCloseTest, SaveAndCloseSavesWithoutAsking)
{
    // Save & Close must write without a question and then close, shown by the pointer going null
    // after the deferred deletes.
    TResponseForm *w = openTwoDescriptions();
    QPointer<TResponseForm> alive = w;
    type(w->AnswerOne0, QStringLiteral("edited"));
    click(w->Toolbar971, w->SaveBtn);
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    EXPECT_EQ(storedFirst(), QStringLiteral("edited"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_F(SurveyCloseTest, TheMainWindowsSaveKeepsTheWindowOpen)
{
    TResponseForm *w = openTwoDescriptions();
    type(w->AnswerOne0, QStringLiteral("edited"));
    // Called through the MdiChild base, as the main window would; it clears the modified state, so
    // the later close has nothing to ask.
    static_cast<MdiChild *>(w)->Save();
    EXPECT_FALSE(w->IsModified());
    EXPECT_EQ(storedFirst(), QStringLiteral("edited"));
    EXPECT_TRUE(closeWindow(w));
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}

// After the main window's close is called off, the windows ask again.
TEST_F(SurveyCloseTest, AnAbortedMainWindowCloseForgetsTheAnswer)
{
    // Each QueryClose here is followed by ForgetCloseAnswer; the test checks that a later edit is
    // asked about again instead of closing on the earlier answer.
    TResponseForm *w = openTwoDescriptions();
    // Unchanged: agreed without a question; then another window refuses.
    EXPECT_TRUE(w->QueryClose());
    w->ForgetCloseAnswer();
    type(w->AnswerOne0, QStringLiteral("later edit"));
    prompts.service.AnswerMessage(PromptService::IdCancel);
    EXPECT_FALSE(closeWindow(w));
    EXPECT_EQ(prompts.service.shown().size(), 1);

    // Declined with No, then called off: a new edit asks again.
    prompts.service.clear();
    prompts.service.AnswerMessage(PromptService::IdNo);
    // The window is modified from the edit above, so this QueryClose asks, gets No and agrees to
    // close.
    EXPECT_TRUE(w->QueryClose());
    w->ForgetCloseAnswer();
    type(w->AnswerOne0, QStringLiteral("another edit"));
    prompts.service.AnswerMessage(PromptService::IdCancel);
    EXPECT_FALSE(closeWindow(w));
    // Two questions: the one answered No and the one answered Cancel just now.
    EXPECT_EQ(prompts.service.shown().size(), 2);
    // Neither No nor Cancel wrote anything.
    EXPECT_EQ(storedFirst(), QStringLiteral("as stored"));
}

TEST_F(SurveyCloseTest, AFailedSaveKeepsTheWindowAndItsChanges)
{
    TResponseForm *w = openTwoDescriptions();
    QPointer<TResponseForm> alive = w;
    type(w->AnswerOne0, QStringLiteral("edited"));
    // failNthInsert comes from the store fixture; the error message checked below contains its
    // "planted failure" text.
    failNthInsert(3);
    prompts.service.AnswerMessage(PromptService::IdYes);
    EXPECT_FALSE(closeWindow(w));
    // Two messages: the save question, then the error from the failed save.
    ASSERT_EQ(prompts.service.shown().size(), 2);
    EXPECT_EQ(prompts.service.shown()[1].caption, QStringLiteral("Error"));
    EXPECT_TRUE(prompts.service.shown()[1].text.contains(QStringLiteral("planted failure")));
    EXPECT_TRUE(w->IsModified());
    // The failed save leaves the stored answers as they were.
    EXPECT_EQ(storedFirst(), QStringLiteral("as stored"));

    // Save & Close fails the same way and keeps the window.
    click(w->Toolbar971, w->SaveBtn);
    // The failure is still in place, so Save & Close also fails and the window survives the
    // deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(w->IsModified());

    // With the failure removed, the same close with Yes saves and closes.
    removeFailure();
    prompts.service.AnswerMessage(PromptService::IdYes);
    EXPECT_TRUE(closeWindow(w));
    EXPECT_EQ(storedFirst(), QStringLiteral("edited"));
}

TEST_F(SurveyCloseTest, TwoWindowsOnOneSurveyTheLaterSaveWins)
{
    // Both windows open the same survey; each keeps its own panel text, a's save does not
    // overwrite b's field, and b's later save replaces a's in the store.
    TResponseForm *a = openTwoDescriptions();
    TResponseForm *b = open(id, QStringLiteral("North"));
    type(a->AnswerOne0, QStringLiteral("from a"));
    type(b->AnswerOne0, QStringLiteral("from b"));
    EXPECT_TRUE(a->SaveResponse());
    EXPECT_EQ(b->AnswerOne0->toPlainText(), QStringLiteral("from b"));
    EXPECT_TRUE(b->SaveResponse());
    EXPECT_EQ(storedFirst(), QStringLiteral("from b"));
}
