// Find and the report-template keyword commands as the questionnaire window
// offers them: the search window over the window's questions, the editor's
// keyword list, its refresh, the keyword check and opening the template.
#include "WindowFixture.h"

#include "common/FlatOdtTemplate.h"
#include "common/LibreOfficeReader.h"
#include "testing/RecordingWordEngine.h"
#include "documents/RtfWordEngine.h"
#include "questionnaires/forms/TFindForm.h"
#include "questionnaires/forms/TKeywordListForm.h"

#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace {
// An edit that reaches the document without the question editor.
void SetReportSection(TSectionForm *window, int index, const QString &keyword)
{
    tagRQuestion q = window->Document->Questions()[size_t(index)];
    q.ReportSection = keyword;
    window->Document->SetQuestion(index, q);
}


QString S(const char *text) { return QString::fromUtf8(text); }

const QString Style = S("Phase 1 ESA");

// A search run in a search window: the rows as caption|number|text.
QStringList Search(TFindForm *form, const QString &text, bool question, bool section, bool reportText)
{
    form->Search->setText(text);
    form->Question->setChecked(question);
    form->ReportSection->setChecked(section);
    form->ReportText->setChecked(reportText);
    form->Find->click();
    QStringList rows;
    for (int r = 0; r < form->Result->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *item = form->Result->topLevelItem(r);
        rows << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
    }
    return rows;
}

void DoubleClick(TFindForm *form, int row)
{
    form->Result->setCurrentItem(form->Result->topLevelItem(row));
    form->ResultDblClick();
}

QStringList Items(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

QStringList ComboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

class WindowCommands : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        settings.SectionHeaderName = Style;
    }

    // The Find command of the window: the search window it opened.
    static TFindForm *OpenFind(TSectionForm *window)
    {
        const int before = int(window->findChildren<TFindForm *>().size());
        window->Find1->trigger();
        const QList<TFindForm *> forms = window->findChildren<TFindForm *>();
        EXPECT_EQ(forms.size(), before + 1);
        return forms.isEmpty() ? nullptr : forms.last();
    }

    // Expects the question editor to open on the question with this text
    // and index, and closes it.
    void ExpectEditorOn(DialogScript &script, const QString &text, int index)
    {
        script.Add<TQuestionnaireForm>([text, index](TQuestionnaireForm &e) {
            EXPECT_EQ(e.CurrentIndex(), index);
            EXPECT_EQ(e.Question->toPlainText(), text);
            return int(QDialog::Rejected);
        });
    }

    // Stores the small questionnaire with a report template and report
    // section keywords on questions 1 and 4.
    void StoreWithTemplate(const QString &templ)
    {
        StoreSmall();
        db.Execute(S("UPDATE Questionnaires SET ReportTemplate = ? WHERE Name = 'Small'"), {templ});
        db.Execute(S("UPDATE Questions SET ReportSection = 'Records Review' WHERE QuestionNum = 1"));
        db.Execute(S("UPDATE Questions SET ReportSection = 'Ownership' WHERE QuestionNum = 4"));
        ASSERT_TRUE(questions->LoadQuestionnaireList());
    }
};

} // namespace

// Find opens search windows owned by the questionnaire window; a hit opens
// the editor on its question, and rows follow questions that are deleted or
// moved afterwards, so a double-click never opens the wrong question.
TEST_F(WindowCommands, FindOpensHitsAndFollowsQuestionChanges)
{
    StoreSmall();
    TSectionForm *window = Open(S("Small"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->Find1->isEnabled());
    TFindForm *onQ4 = OpenFind(window);
    ASSERT_NE(onQ4, nullptr);
    EXPECT_TRUE(onQ4->isVisible());
    EXPECT_EQ(onQ4->parentWidget(), window);
    EXPECT_EQ(onQ4->windowTitle(), S("Search"));

    // Question text and report text hits, captioned by the question's node.
    EXPECT_EQ(Search(onQ4, S("Q4"), true, false, true), (QStringList{"q4|4|q4 r0", "q4|4|q4 r1", "q4|4|q4"}));
    EXPECT_EQ(Search(onQ4, S("q4"), true, false, false), QStringList{"q4|4|q4"});
    DialogScript script;
    ExpectEditorOn(script, S("q4"), 4);
    DoubleClick(onQ4, 0);
    EXPECT_EQ(script.shown, 1);

    // Each use opens another window; unsaved changes are searched too.
    TFindForm *onQ2 = OpenFind(window);
    TFindForm *onQ0 = OpenFind(window);
    SetReportSection(window, 2, S("Site Description"));
    EXPECT_EQ(Search(onQ2, S("site"), false, true, false), QStringList{"q2|2|Site Description"});
    EXPECT_EQ(Search(onQ0, S("q0"), true, false, false), QStringList{"q0|0|q0"});

    // The editor deletes question 2: its row opens nothing, q4 is now 3.
    script.Add<TQuestionnaireForm>([](TQuestionnaireForm &e) {
        e.DeleteBtnClick();
        EXPECT_EQ(e.CurrentIndex(), 1);
        return int(QDialog::Rejected);
    });
    window->OpenQuestion(2);
    ASSERT_EQ(window->Document->Questions().size(), size_t(5));
    DoubleClick(onQ2, 0);
    EXPECT_EQ(script.shown, 2);
    EXPECT_EQ(onQ4->Result->topLevelItem(0)->text(1), S("3"));
    ExpectEditorOn(script, S("q4"), 3);
    DoubleClick(onQ4, 0);
    EXPECT_EQ(script.shown, 3);

    // A question moved down exchanges indexes with its neighbour; the row
    // still opens the same question.
    Select(window, {0, 0, 0});
    window->MoveDownBtn->trigger();
    ASSERT_EQ(window->Document->Questions()[1].Question, S("q0"));
    ExpectEditorOn(script, S("q0"), 1);
    DoubleClick(onQ0, 0);
    EXPECT_EQ(script.shown, 4);

    // The editor inserts a question after question 0: later rows move up.
    script.Add<TQuestionnaireForm>([](TQuestionnaireForm &e) {
        e.InsertBtnClick();
        return int(QDialog::Rejected);
    });
    window->OpenQuestion(0);
    ASSERT_EQ(window->Document->Questions()[1].Question, S("New Question"));
    EXPECT_EQ(onQ4->Result->topLevelItem(0)->text(1), S("4"));
    ExpectEditorOn(script, S("q0"), 2);
    DoubleClick(onQ0, 0);
    EXPECT_EQ(script.shown, 6);

    // Deleting the hit question from the tree: its row opens nothing.
    QTreeWidgetItem *q4 = window->QuestionNode(4);
    ASSERT_NE(q4, nullptr);
    ASSERT_EQ(q4->text(0), S("q4"));
    window->SectionTreeView->setCurrentItem(q4);
    prompts.service.AnswerMessage(PromptService::IdYes);
    window->DeleteMenuItemClick();
    ASSERT_EQ(window->Document->Questions().size(), size_t(5));
    DoubleClick(onQ4, 0);
    EXPECT_EQ(script.shown, 6);
    EXPECT_TRUE(script.steps.empty());

    // Close hides a search window; the questionnaire window takes them all with it.
    onQ4->CloseBtn->click();
    EXPECT_FALSE(onQ4->isVisible());
    QPointer<TFindForm> kept(onQ0);
    prompts.service.AnswerMessage(PromptService::IdNo); // "Save?": the changes are dropped
    EXPECT_TRUE(Close(window));
    EXPECT_TRUE(kept.isNull());
}

// The keyword commands with a scripted word engine: the editor offers the
// template's headings, Refresh reads them again, the check lists the unused
// ones and Open Report Template shows the template.
TEST_F(WindowCommands, KeywordCommandsWithTheRecordingEngine)
{
    const QString templ = dir.file(S("Site Template.doc"));
    QFile file(templ);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("template");
    file.close();
    StoreWithTemplate(templ);
    ScopedRecordingWordEngine word;
    word.engine.ScriptHeadings({S("Site Description"), S("Records Review"), S("Adjoining Properties")});

    TSectionForm *window = Open(S("Small"));
    ASSERT_NE(window, nullptr);
    TQuestionnaireForm *editor = window->QuestionEditor;
    EXPECT_EQ(ComboItems(editor->ReportSection), (QStringList{"Adjoining Properties", "Records Review", "Site Description"}));
    EXPECT_EQ(word.engine.count(S("FileExit")), 1);
    EXPECT_EQ(word.alive(), 0);

    // The editor shows a question's keyword from the list; picking another
    // one stores it.
    DialogScript script;
    script.Add<TQuestionnaireForm>([](TQuestionnaireForm &e) {
        EXPECT_EQ(e.ReportSection->currentText(), S("Records Review"));
        e.ReportSection->setCurrentIndex(e.ReportSection->findText(S("Site Description")));
        e.OkBtn->trigger();
        return int(QDialog::Accepted);
    });
    window->OpenQuestion(1);
    EXPECT_EQ(window->Document->Questions()[1].ReportSection, S("Site Description"));

    // The check: Records Review is now unused as well; Ownership, which the
    // template lacks, is never listed.
    word.engine.ScriptHeadings({S("Site Description"), S("Records Review"), S("Adjoining Properties")});
    QStringList listed;
    script.Add<TKeywordListForm>([&](TKeywordListForm &form) {
        listed = Items(form.KeywordList);
        EXPECT_EQ(form.parentWidget(), window);
        return int(QDialog::Accepted);
    });
    window->CheckKeywordBtn->trigger();
    EXPECT_EQ(listed, (QStringList{"Adjoining Properties", "Records Review"}));
    EXPECT_TRUE(prompts.service.shown().isEmpty());

    // Refresh after the template gained a heading and lost another.
    word.engine.ScriptHeadings({S("Site Description"), S("Environmental Setting"), S("Records Review")});
    window->RefreshKeywordByn->trigger();
    EXPECT_EQ(ComboItems(editor->ReportSection), (QStringList{"Environmental Setting", "Records Review", "Site Description"}));

    word.engine.clearLog();
    window->OpenReportBtn->trigger();
    EXPECT_EQ(word.engine.commands(), (QStringList{S("FileOpen(\"") + templ + S("\")"), S("AppShow")}));
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    EXPECT_EQ(script.shown, 2);
}

// A template that is gone: opening the window says nothing and offers no
// keywords; each command the user asks for says the template cannot be
// opened, and the check never claims every heading was used.
TEST_F(WindowCommands, KeywordCommandsWithAMissingTemplate)
{
    const QString templ = dir.file(S("Gone.doc"));
    StoreWithTemplate(templ);
    ScopedRecordingWordEngine word;
    DialogScript script; // no dialog may open

    TSectionForm *window = Open(S("Small"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->QuestionEditor->Keywords().isEmpty());
    EXPECT_TRUE(prompts.service.shown().isEmpty());

    for (QAction *command : {window->CheckKeywordBtn, window->RefreshKeywordByn, window->OpenReportBtn}) {
        prompts.service.clear();
        command->trigger();
        ASSERT_EQ(prompts.service.shown().size(), 1) << command->objectName().toStdString();
        EXPECT_EQ(prompts.service.shown().front().text, S("Cannot open Report Template file."));
        EXPECT_EQ(prompts.service.shown().front().caption, S("Error"));
        EXPECT_EQ(prompts.service.shown().front().icon, PromptService::Error);
    }
    EXPECT_TRUE(window->QuestionEditor->Keywords().isEmpty());
    EXPECT_EQ(word.created(), 0);
    EXPECT_EQ(script.shown, 0);
}

// End to end with the program's own word engine and a template written by
// LibreOffice: the editor offers the template's headings and the check
// lists those no question uses.
TEST_F(WindowCommands, RealEngineWithATemplateLibreOfficeWrote)
{
    RD_REQUIRE_LIBREOFFICE();
    const QByteArray fodt = FlatOdtTemplate::Build({{FlatOdtTemplate::Standard, "Phase I Environmental Site Assessment"},
                                                   {FlatOdtTemplate::Heading, "Site Description"},
                                                   {FlatOdtTemplate::Standard, "The site lies north of the river."},
                                                   {FlatOdtTemplate::Heading, "Records Review"},
                                                   {FlatOdtTemplate::Standard, "Records were reviewed."},
                                                   {FlatOdtTemplate::Heading, "Adjoining Properties "},
                                                   {FlatOdtTemplate::Heading, "Site Description"},
                                                   {FlatOdtTemplate::Standard, "End."}},
                                                  false);
    // One LibreOffice run: the template as RTF, which the engine reads itself.
    const QString templ = dir.file(S("Template.rtf"));
    ASSERT_TRUE(FlatOdtTemplate::WriteWithRtf(fodt, dir.file(S("Template.fodt")), templ));
    StoreWithTemplate(templ);

    QList<QUrl> shown;
    ScopedWordEngineFactory engine([&shown]() -> std::unique_ptr<WordEngine> {
        return std::make_unique<RtfWordEngine>([&shown](const QUrl &url) {
            shown << url;
            return true;
        });
    });

    TSectionForm *window = Open(S("Small"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(prompts.service.shown().isEmpty()) << prompts.service.messageTexts().join(S("; ")).toStdString();
    EXPECT_EQ(window->QuestionEditor->Keywords(), (QStringList{"Adjoining Properties", "Records Review", "Site Description"}));

    DialogScript script;
    QStringList listed;
    script.Add<TKeywordListForm>([&](TKeywordListForm &form) {
        listed = Items(form.KeywordList);
        return int(QDialog::Accepted);
    });
    window->CheckKeywordBtn->trigger();
    EXPECT_EQ(listed, (QStringList{"Adjoining Properties", "Site Description"}));

    // Once a question names the last of them, the check says all are used.
    script.Add<TQuestionnaireForm>([](TQuestionnaireForm &e) {
        e.ReportSection->setCurrentIndex(e.ReportSection->findText(S("Adjoining Properties")));
        e.OkBtn->trigger();
        return int(QDialog::Accepted);
    });
    window->OpenQuestion(0);
    SetReportSection(window, 2, S("Site Description"));
    window->CheckKeywordBtn->trigger();
    EXPECT_EQ(prompts.service.messageTexts(),
              QStringList{S("All of the report sections (keywords) in the report template have been used by the "
                            "questionnaire.")});
    EXPECT_EQ(script.shown, 2);

    window->OpenReportBtn->trigger();
    EXPECT_EQ(shown, QList<QUrl>{QUrl::fromLocalFile(templ)});
}
