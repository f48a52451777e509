#include "questionnaires/QuestionnaireFixture.h"
#include "testing/RecordingWordEngine.h"
#include "platform/forms/DialogRunner.h"
#include "questionnaires/ReportTemplateHeadings.h"
#include "questionnaires/forms/TKeywordListForm.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString Style = QStringLiteral("Phase 1 ESA");

QString S(const char *text) { return QString::fromUtf8(text); }

class ReportTemplateHeadingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file(QStringLiteral("Site Template.doc"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("template");
    }

    // The commands of one complete read of the scripted headings, whose
    // selections are given as start/end pairs.
    QStringList readCommands(const std::vector<std::pair<int, int>> &selections) const
    {
        QStringList commands{S("FileOpen(\"") + path + S("\")"), S("EditFindClearFormatting"),
                             S("EditFindStyle(\"Phase 1 ESA\")"), S("EditFind")};
        for (const auto &[start, end] : selections)
            commands << S("EditFindFound") << S("GetSelStartPos") << S("GetSelEndPos")
                     << S("GetText(%1, %2)").arg(start).arg(end) << S("EditFind");
        commands << S("EditFindFound") << S("FileExit(2)");
        return commands;
    }

    TempDir dir;
    QString path;
    ScopedPrompts prompts;
    ScopedRecordingWordEngine word;
};

tagRQuestion WithKeyword(const QString &keyword)
{
    tagRQuestion q;
    q.Question = S("Question");
    q.ReportSection = keyword;
    return q;
}

} // namespace


TEST_F(ReportTemplateHeadingsTest, KeywordCheckListsUnusedHeadings)
{
    tagTEMPLATEHEADER header;
    header.ReportTemplate = path;
    // "Records Review" is used; "Site Reconnaissance" is used only by a
    // question whose node is gone (it is still in memory, so it counts);
    // "Ownership" is a keyword the template lacks (never reported).
    header.Questions = {WithKeyword(S("Records Review")), WithKeyword(S("Ownership")),
                        WithKeyword(S("Site Reconnaissance"))};
    word.engine.ScriptHeadings(
        {S("Site Reconnaissance"), S("Records Review"), S("Site Description"), S("Adjoining Properties")});

    QStringList listed;
    QString caption, label;
    int shown = 0;
    DialogRunner::ScopedHook hook([&](QDialog &dialog) {
        auto &form = dynamic_cast<TKeywordListForm &>(dialog);
        ++shown;
        caption = form.windowTitle();
        label = form.Label1->text();
        for (int i = 0; i < form.KeywordList->count(); ++i)
            listed << form.KeywordList->item(i)->text();
        EXPECT_EQ(form.BitBtn1->text(), S("OK"));
        EXPECT_EQ(form.BitBtn2->text(), S("Cancel"));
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
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    EXPECT_EQ(word.engine.commands().back(), S("FileExit(2)"));
    EXPECT_EQ(word.alive(), 0);
}

TEST_F(ReportTemplateHeadingsTest, KeywordCheckAllUsedMissingOrUnreadable)
{
    tagTEMPLATEHEADER header;
    header.ReportTemplate = path;
    header.Questions = {WithKeyword(S("Records Review")), WithKeyword(S("Site Description"))};
    int dialogs = 0;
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
    word.engine.clearLog();
    header.ReportTemplate = dir.file(S("gone.doc"));
    EXPECT_TRUE(TKeywordListForm::CheckKeywordBtnClick(&owner, header, Style).isEmpty());
    EXPECT_EQ(prompts.service.messageTexts(), QStringList{S("Cannot open Report Template file.")});
    EXPECT_EQ(prompts.service.shown().front().icon, PromptService::Error);
    EXPECT_TRUE(word.engine.commands().isEmpty());

    // Nor is a template whose headings cannot be read.
    prompts.service.clear();
    header.ReportTemplate = path;
    word.engine.FailOn(S("EditFindStyle"), S("no such style"));
    EXPECT_TRUE(TKeywordListForm::CheckKeywordBtnClick(&owner, header, Style).isEmpty());
    EXPECT_EQ(prompts.service.messageTexts(), QStringList{S("Cannot locate section headings in Report Template file.")});
    EXPECT_EQ(word.engine.commands().back(), S("FileExit(2)"));
    EXPECT_EQ(dialogs, 0);
}
