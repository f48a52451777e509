/*
 * Checks that TKeywordListForm::CheckKeywordBtnClick reports the report-template headings that no
 * question names as a keyword. It uses the ReportTemplateHeadingsTest fixture's template path, its
 * scripted word engine and its recording prompt service. A DialogRunner hook stands in for the
 * modal list dialog: it reads what the form shows and answers Accepted. The first test follows the
 * path where some headings are unused. The second covers every heading used, a missing template
 * file and headings that cannot be read, and each of these returns an empty list.
 */
#include "questionnaires/TemplateHeadingsFixture.h"
#include "platform/forms/DialogRunner.h"
#include "questionnaires/ReportTemplateHeadings.h"
#include "questionnaires/forms/TKeywordListForm.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TEST_F(ReportTemplateHeadingsTest, KeywordCheckListsUnusedHeadings)
{
    tagTEMPLATEHEADER header;
    header.ReportTemplate = path;
    // "Records Review" is used; "Site Reconnaissance" is used only by a
    // question whose node is gone (it is still in memory, so it counts);
    // "Ownership" is a keyword the template lacks (never reported).
    header.Questions = {WithKeyword(S("Records Review")), WithKeyword(S("Ownership")),
                        WithKeyword(S("Site Reconnaissance"))};
    // Of these four headings, Site Reconnaissance and Records Review are named by questions, which
    // leaves Site Description and Adjoining Properties as the unused ones; the check below expects
    // them in alphabetical order, not template order.
    word.engine.ScriptHeadings(
        {S("Site Reconnaissance"), S("Records Review"), S("Site Description"), S("Adjoining Properties")});

    QStringList listed;
    QString caption, label;
    int shown = 0;
    // The hook runs in place of the dialog's exec, so everything about the form is read inside it,
    // and its return value is the result the caller gets.
    DialogRunner::ScopedHook hook([&](QDialog &dialog) {
        auto &form = dynamic_cast<TKeywordListForm &>(dialog);
        ++shown;
        caption = form.windowTitle();
        label = form.Label1->text();
        for (int i = 0; i < form.KeywordList->count(); ++i)
            listed << form.KeywordList->item(i)->text();
        EXPECT_EQ(form.OkBtn->text(), S("OK"));
        EXPECT_EQ(form.CancelBtn->text(), S("Cancel"));
        EXPECT_EQ(form.size(), QSize(489, 441));
        return int(QDialog::Accepted);
    });
    QWidget owner;
    const QStringList unused = TKeywordListForm::CheckKeywordBtnClick(&owner, header, Style);
    EXPECT_EQ(unused, (QStringList{S("Adjoining Properties"), S("Site Description")}));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(listed, unused);
    EXPECT_EQ(caption, S("Unused Report Sections (Keywords)"));
    EXPECT_EQ(label, S("The report sections (keywords) below have not been used by the questionnaire."));
    // When there are headings to list, the list dialog is the only report, and no message box is
    // shown.
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    // Even on success the word engine is closed with FileExit(2) as its last command, and no
    // engine instance is left alive.
    EXPECT_EQ(word.engine.commands().back(), S("FileExit(2)"));
    EXPECT_EQ(word.alive(), 0);
}

TEST_F(ReportTemplateHeadingsTest, KeywordCheckAllUsedMissingOrUnreadable)
{
    tagTEMPLATEHEADER header;
    header.ReportTemplate = path;
    header.Questions = {WithKeyword(S("Records Review")), WithKeyword(S("Site Description"))};
    int dialogs = 0;
    // Counts dialogs across all three cases; none of them may open the list dialog.
    DialogRunner::ScopedHook hook([&](QDialog &) { ++dialogs; return int(QDialog::Accepted); });
    QWidget owner;

    word.engine.ScriptHeadings({S("Site Description"), S("Records Review")});
    EXPECT_TRUE(TKeywordListForm::CheckKeywordBtnClick(&owner, header, Style).isEmpty());
    ASSERT_EQ(prompts.service.shown().size(), 1);
    const auto &allUsed = prompts.service.shown().front();
    EXPECT_EQ(allUsed.text, S("All of the report sections (keywords) in the report template have been used by the "
                              "questionnaire."));
    EXPECT_EQ(allUsed.caption, S("All Report Secrions Used"));
    EXPECT_EQ(allUsed.buttons, PromptService::Ok);
    EXPECT_EQ(allUsed.icon, PromptService::NoIcon);

    // A missing template is never reported as fully used.
    prompts.service.clear();
    // The log is cleared so the check below can show that a missing file stops before any engine
    // command is sent.
    word.engine.clearLog();
    header.ReportTemplate = dir.file(S("gone.doc"));
    EXPECT_TRUE(TKeywordListForm::CheckKeywordBtnClick(&owner, header, Style).isEmpty());
    EXPECT_EQ(prompts.service.messageTexts(), QStringList{S("Cannot open Report Template file.")});
    EXPECT_EQ(prompts.service.shown().front().icon, PromptService::Error);
    EXPECT_TRUE(word.engine.commands().isEmpty());

    // Nor is a template whose headings cannot be read.
    prompts.service.clear();
    header.ReportTemplate = path;
    // Makes the EditFindStyle command fail, which is how reading the headings goes wrong here.
    word.engine.FailOn(S("EditFindStyle"), S("no such style"));
    EXPECT_TRUE(TKeywordListForm::CheckKeywordBtnClick(&owner, header, Style).isEmpty());
    EXPECT_EQ(prompts.service.messageTexts(), QStringList{S("Cannot locate section headings in Report Template file.")});
    // The engine is still closed after the failed heading lookup.
    EXPECT_EQ(word.engine.commands().back(), S("FileExit(2)"));
    EXPECT_EQ(dialogs, 0);
}
