/*
 * These tests drive the export dialog through the handheld fixture. Each test seeds
 * questionnaires, macro sections and device files, and builds the form against a Host of
 * callbacks. It then presses the toolbar actions as a user would and pumps the event loop until
 * the export job has left the queue. Finally it compares the device folder, the ordered status
 * history and the prompts shown with expected bytes and texts. The Host reads `root` and the
 * questionnaire list through lambdas at the moment the form asks. Changing `root` after the form
 * exists therefore changes where a waiting or later export writes.
 */
#include "exchange/HandheldFixture.h"
#include "exchange/forms/UserInput.h"

#include "exchange/DeviceMacroFile.h"
#include "exchange/DeviceQuestionnaireList.h"
#include "exchange/forms/TExportForm.h"
#include "questionnaires/QuestionnaireFile.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QHeaderView>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>
#include <unistd.h>

namespace {

// Device paths are written with backslashes. The fixture's put, get, exists and local map them
// beneath its device folder with each backslash as a directory step, as the expected path in the
// bad-names test shows.
const QString QuestionnaireFolder = QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Questionnaire\\");
// The trailing backslash of the questionnaire folder is what makes this plain concatenation a
// subfolder path.
const QString MacroFolder = QuestionnaireFolder + QStringLiteral("Macros\\");

class TExportFormTest : public HandheldFixture
{
protected:
    // Every test starts with two stored questionnaires. The second argument of addQuestionnaire is
    // what the list shows in its third column. The form is built only after the questionnaires are
    // loaded, because it fills its list from them when shown.
    void SetUp() override
    {
        HandheldFixture::SetUp();
        addQuestionnaire(QStringLiteral("Tank"), 3);
        addQuestionnaire(QStringLiteral("Other"), 1);
        // After sorting, Tank is the second row, which the listing test reads at index 1.
        loadQuestionnaires(); // sorted: Other, Tank
        // `root` starts at the fixture's device folder; tests that need a missing or unchosen
        // device change it before pressing Export.
        root = deviceRoot;
        makeForm();
    }

    // The Host lambdas capture `this`, so the form reads `root` and the questionnaire entries on
    // each call rather than keeping copies taken here. The status connection is made before
    // show(), so every message from showing onward lands in `statuses` in the order set.
    void makeForm()
    {
        TExportForm::Host host;
        host.Link = link;
        host.Jobs = &jobs;
        host.DeviceRoot = [this] { return root; };
        host.Questionnaires = [this]() -> const std::vector<SQList> & { return questionnaires.QuestionnaireEntries; };
        host.QuestionDB = &questionDB;
        host.MainDB = &mainDB;
        form = std::make_unique<TExportForm>(host);
        QObject::connect(form->StatusBar, &QStatusBar::messageChanged,
                         [this](const QString &text) { statuses << text; });
        form->show();
    }

    // The form is given this pointer through the Host; a test that replaces it must call makeForm
    // again and keep the new binding alive as long as the form.
    const RapiBinding *link = &HandheldLink();

    // Ticks every top-level row whose name column equals `name`; a name with no row leaves the
    // list untouched, and duplicate rows would all be ticked.
    void check(const QString &name)
    {
        for (int i = 0; i < form->Questionnaires->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = form->Questionnaires->topLevelItem(i);
            if (item->text(0) == name)
                item->setCheckState(0, Qt::Checked);
        }
    }
    // Clicks the toolbar widget of the Export action, not the action itself, so enabled state and
    // focus behave as for a user. It waits for both the form's running flag and an empty job
    // queue. A failed ASSERT here only leaves this helper, not the calling test.
    void exportAndWait()
    {
        Click(form->ToolBar->widgetForAction(form->ExportBtn));
        ASSERT_TRUE(RunUntil([this] { return !form->ExportRunning && jobs.Count() == 0; }));
    }
    // One MacroSections row, then one MacroText row per text numbered from 0 in list order; an
    // empty list gives a section with no text rows at all.
    void addMacroSection(const QString &name, const QStringList &texts)
    {
        mainDB.Execute(QStringLiteral("INSERT INTO MacroSections (MacroSection) VALUES (?)"), {name});
        for (int i = 0; i < texts.size(); ++i)
            mainDB.Execute(QStringLiteral("INSERT INTO MacroText (ID, MacroSection, Number, MacroText) VALUES ('0', ?, ?, ?)"),
                           {name, QString::number(i), texts[i]});
    }
    // Writes the named questionnaire with the desktop writer into desktop.qtn in the scratch
    // folder and returns its bytes, so device copies can be compared with what the desktop itself
    // produces. An unreadable file yields an empty array, which then fails the comparison.
    QByteArray desktopExport(const QString &name)
    {
        const QString path = dir.file(QStringLiteral("desktop.qtn"));
        EXPECT_TRUE(QuestionnaireFile::WriteQuestionnaireFile(questionDB, questionnaires,
                                                              questionnaires.Find(name), path).Ok());
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every file beneath the scratch folder, relative to it.
    QStringList allFiles() const
    {
        QStringList out;
        // Hidden files are included so that leftover temporary or dot files also show up in the
        // before and after comparison.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir.path()).relativeFilePath(it.next());
        // Sorted so that comparisons do not depend on the order the iterator visits directories.
        out.sort();
        return out;
    }

    // An empty `root` stands for preferences that name no device folder; the form treats it like a
    // device that cannot be found.
    QString root;
    std::unique_ptr<TExportForm> form;
    // Every status bar message in the order it was set, including repeats.
    QStringList statuses;
};

} // namespace

// On opening, the list shows each stored questionnaire with its standard and count, and nothing is
// ticked.
TEST_F(TExportFormTest, ShowsTheStoredQuestionnairesUnchecked)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Export Questionnaires"));
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Ready"));
    ASSERT_EQ(form->Questionnaires->topLevelItemCount(), 2);
    QTreeWidgetItem *tank = form->Questionnaires->topLevelItem(1);
    EXPECT_EQ(tank->text(0), QStringLiteral("Tank"));
    EXPECT_EQ(tank->text(1), QStringLiteral("ASTM"));
    EXPECT_EQ(tank->text(2), QStringLiteral("3"));
    EXPECT_EQ(tank->checkState(0), Qt::Unchecked);
}

// Stale.mcr has no matching section, so the export removes it. site.mcr differs from the Site
// section only in case, so it is overwritten under its old name rather than joined by a second
// file. Blank has no text rows.
TEST_F(TExportFormTest, OneQuestionnaireAndTheMacrosIntoAnEmptyDevice)
{
    addMacroSection(QStringLiteral("Site"), {QStringLiteral("first"), QStringLiteral("second")});
    addMacroSection(QStringLiteral("Blank"), {});
    put(MacroFolder + QStringLiteral("Stale.mcr"), "old");
    put(MacroFolder + QStringLiteral("site.mcr"), "replaced in place");
    check(QStringLiteral("Tank"));
    // Clicking the check box toggles it, and the next line confirms that macros are now asked for.
    Click(form->ExportMacro);
    ASSERT_TRUE(form->ExportMacro->isChecked());
    exportAndWait();

    EXPECT_EQ(get(QuestionnaireFolder + QStringLiteral("Tank.qtn")), desktopExport(QStringLiteral("Tank")));
    // Only ticked questionnaires are copied, so Other must not appear.
    EXPECT_FALSE(exists(QuestionnaireFolder + QStringLiteral("Other.qtn")));
    const QByteArray written = get(DeviceQuestionnaireList::Path());
    EXPECT_EQ(written.size(), 28);
    EXPECT_EQ(written, DeviceQuestionnaireList::Write({QStringLiteral("Tank.qtn")}));
    // The handheld matches names without case: the old file is replaced in place.
    EXPECT_EQ(get(MacroFolder + QStringLiteral("site.mcr")),
              DeviceMacroFile::Write({QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(get(MacroFolder + QStringLiteral("Blank.mcr")), QByteArray(4, '\0'));
    EXPECT_FALSE(exists(MacroFolder + QStringLiteral("Stale.mcr")));

    // The expected order is connection, macros one per section in insertion order, questionnaires
    // one per ticked name, and then the list update.
    const QStringList expected{QStringLiteral("Ready"), QStringLiteral("Connecting to Pocket..."), QStringLiteral("Exporting..."),
                               QStringLiteral("Exporting Macros..."), QStringLiteral("Exporting Macro Site"),
                               QStringLiteral("Exporting Macro Blank"), QStringLiteral("Exporting Questionnaires..."),
                               QStringLiteral("Exporting Questionnaire Tank"), QStringLiteral("Updating List..."),
                               QStringLiteral("Done")};
    EXPECT_EQ(statuses, expected);
    // Success ends with a single notice shown with the exclamation icon, after which the form
    // hides itself.
    EXPECT_EQ(shown(QStringLiteral("Data Exported")), QStringList{QStringLiteral("Data has been exported successfully.")});
    EXPECT_EQ(prompts.shown().last().icon, PromptService::Exclamation);
    EXPECT_FALSE(form->isVisible());
}

// With nothing ticked and macros off, no file is copied, yet the device list is rewritten from the
// .qtn files already in the folder. The existing macro file is left byte for byte.
TEST_F(TExportFormTest, WithNothingCheckedTheListIsRebuiltFromTheFilesThere)
{
    put(QuestionnaireFolder + QStringLiteral("A.qtn"), "a");
    put(QuestionnaireFolder + QStringLiteral("B.qtn"), "b");
    put(MacroFolder + QStringLiteral("Kept.mcr"), "kept");
    exportAndWait();
    EXPECT_EQ(get(DeviceQuestionnaireList::Path()),
              DeviceQuestionnaireList::Write({QStringLiteral("A.qtn"), QStringLiteral("B.qtn")}));
    // The status history must name B.qtn in its own update message and must not name A.qtn.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Updating List (B.qtn)...")));
    EXPECT_FALSE(statuses.contains(QStringLiteral("Updating List (A.qtn)...")));
    EXPECT_EQ(get(MacroFolder + QStringLiteral("Kept.mcr")), QByteArray("kept")); // macros not asked for
    EXPECT_EQ(shown(QStringLiteral("Data Exported")).size(), 1);
}

TEST_F(TExportFormTest, NamesThatCannotBeHandheldFilesAreSkippedAndReported)
{
    // The cases are a backslash, a parent-folder name, a slash, a name of 260 characters, a
    // trailing dot, a question mark and a tab. None of them can become a file name on the
    // handheld.
    const QString longName(260, u'n');
    const QStringList bad{QStringLiteral("a\\b"), QStringLiteral(".."), QStringLiteral("x/y"), longName,
                          QStringLiteral("ends."), QStringLiteral("what?"), QStringLiteral("tab\tname")};
    for (const QString &name : bad)
        addQuestionnaire(name, 1);
    loadQuestionnaires();
    // Closing and showing again refills the list so the new names appear as rows that can be
    // ticked.
    form->close();
    form->show();
    for (const QString &name : bad)
        check(name);
    // The file set before the export is kept so that the difference afterwards shows exactly what
    // the export created.
    const QStringList before = allFiles();
    exportAndWait();

    // Only the list was written, inside the device folder.
    QStringList added = allFiles();
    for (const QString &file : before)
        added.removeAll(file);
    EXPECT_EQ(added, QStringList{QStringLiteral("device/Program Files/Velmora/Sitelark/Questionnaire/QuestionnaireList.txt")});
    const QStringList errors = shown(QStringLiteral("Write Error"));
    ASSERT_EQ(errors.size(), 1);
    for (const QString &name : bad)
        EXPECT_TRUE(errors[0].contains(name.size() > 100 ? QStringLiteral("too long") : QStringLiteral("'") + name + QStringLiteral("'")))
            << name.toStdString();
    EXPECT_TRUE(shown(QStringLiteral("Data Exported")).isEmpty());
    // A failed export keeps the dialog open and records its failures instead of showing the
    // success notice.
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->LastFailures().isEmpty());

}

TEST_F(TExportFormTest, AFailedWriteIsReportedAndKeepsTheOldMacros)
{
    addMacroSection(QStringLiteral("Site"), {QStringLiteral("first")});
    put(MacroFolder + QStringLiteral("Old.mcr"), "old");
    // Folders where the files should go: the device refuses both writes.
    ASSERT_TRUE(QDir().mkpath(local(QuestionnaireFolder + QStringLiteral("Tank.qtn"))));
    ASSERT_TRUE(QDir().mkpath(local(MacroFolder + QStringLiteral("Site.mcr"))));
    check(QStringLiteral("Tank"));
    // Setting the check state directly is enough here; the click path is covered by the macro test
    // above.
    form->ExportMacro->setChecked(true);
    exportAndWait();
    const QStringList errors = shown(QStringLiteral("Write Error"));
    ASSERT_EQ(errors.size(), 1);
    // Both refused files are reported together in one Write Error message.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Tank.qtn")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Site.mcr")));
    EXPECT_TRUE(shown(QStringLiteral("Data Exported")).isEmpty());
    // Old.mcr has no section, yet it survives because the macro write failed.
    EXPECT_EQ(get(MacroFolder + QStringLiteral("Old.mcr")), QByteArray("old"));
}

TEST_F(TExportFormTest, TimeOutWhileTheDeviceIsMissingCloseSuspendsAndExportResumes)
{
    // A folder that does not exist stands for an unplugged device; the short interval makes the
    // time-out warning repeat quickly.
    root = dir.file(QStringLiteral("unplugged"));
    form->Timeout->setInterval(30);
    check(QStringLiteral("Tank"));
    Click(form->ToolBar->widgetForAction(form->ExportBtn));
    ASSERT_TRUE(form->ExportRunning);
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Connecting to Pocket..."));
    // Waiting for at least two warnings shows that the warning repeats while the device stays
    // missing.
    ASSERT_TRUE(RunUntil([this] { return shown(QStringLiteral("Unable to Locate")).size() >= 2; }));
    EXPECT_EQ(prompts.shown().first().text, QStringLiteral("The PocketPC could not be located.\n"
                                                           "Make sure it is connected to your computer and switched on"));

    // Closing stops the time-out timer but leaves the job queued. Creating the device folder while
    // the form is hidden must not let the job continue: after 150 ms the queue still holds one job
    // and nothing has been written.
    Click(form->ToolBar->widgetForAction(form->CloseBtn));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Timeout->isActive());
    ASSERT_TRUE(QDir().mkpath(root));
    const qsizetype warnings = shown(QStringLiteral("Unable to Locate")).size();
    Idle(150);
    EXPECT_EQ(jobs.Count(), 1); // waiting at the device's answer
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("Program Files"))));

    // Shown again, the list is filled afresh; Export resumes the job.
    form->show();
    check(QStringLiteral("Tank"));
    Click(form->ToolBar->widgetForAction(form->ExportBtn));
    ASSERT_TRUE(RunUntil([this] { return !form->ExportRunning && jobs.Count() == 0; }));
    EXPECT_EQ(shown(QStringLiteral("Data Exported")).size(), 1);
    EXPECT_EQ(shown(QStringLiteral("Unable to Locate")).size(), warnings);
    EXPECT_TRUE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("Program Files/Velmora/Sitelark/Questionnaire/Tank.qtn"))));
}

// The handler runs inside the status emission for "Exporting...", so Idle there pumps the event
// loop in the middle of the export. The `tried` flag keeps it from running again on later
// messages.
TEST_F(TExportFormTest, TheDialogStaysOpenWhileTheExportRuns)
{
    bool tried = false, stayedOpen = false, buttonsOff = false;
    QObject::connect(form->StatusBar, &QStatusBar::messageChanged, [&](const QString &text) {
        if (text != QStringLiteral("Exporting...") || tried)
            return;
        tried = true;
        // The device has answered. The time-out is shortened only now: a
        // short one from the start warns whenever a busy machine takes longer
        // to connect. Shortening restarts a timer that still runs.
        form->Timeout->setInterval(30);
        Idle(100); // past the interval while the export writes
        // While the export writes, both Close and Export are disabled and close() leaves the
        // dialog visible.
        buttonsOff = !form->CloseBtn->isEnabled() && !form->ExportBtn->isEnabled();
        form->close();
        stayedOpen = form->isVisible();
    });
    exportAndWait();
    EXPECT_TRUE(tried);
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(stayedOpen);
    // The shortened time-out ran out during the write, yet no warning was shown, because the
    // device had already answered.
    EXPECT_TRUE(shown(QStringLiteral("Unable to Locate")).isEmpty());
    EXPECT_FALSE(form->isVisible()); // closed by the success notice

}

TEST_F(TExportFormTest, NoDeviceFolderChosenWarnsThatThePocketPCCannotBeFound)
{
    // With no folder named, pressing Export warns that the device cannot be found and the export
    // stays running until closed.
    root.clear(); // the preferences name no folder
    form->Timeout->setInterval(30);
    Click(form->ToolBar->widgetForAction(form->ExportBtn));
    ASSERT_TRUE(RunUntil([this] { return !shown(QStringLiteral("Unable to Locate")).isEmpty(); }));
    EXPECT_TRUE(form->ExportRunning);
    Click(form->ToolBar->widgetForAction(form->CloseBtn));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(shown(QStringLiteral("Data Exported")).isEmpty());

    // The user chooses the folder in the preferences and tries again: the
    // waiting export goes to the folder chosen now.
    root = deviceRoot;
    form->show();
    check(QStringLiteral("Tank"));
    exportAndWait();
    EXPECT_EQ(shown(QStringLiteral("Data Exported")).size(), 1);
    EXPECT_TRUE(exists(QuestionnaireFolder + QStringLiteral("Tank.qtn")));
}

TEST_F(TExportFormTest, EveryAttemptWithAnUnloadableLinkSaysWhy)
{
    // A binding whose library cannot be loaded. Every press of Export must show its Problem() text
    // as an Error and start no export.
    const RapiBinding missing(QStringList{QStringLiteral("/nonexistent/librapi.so")});
    link = &missing;
    makeForm();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        Click(form->ToolBar->widgetForAction(form->ExportBtn));
        // The count of Error prompts must grow by one per attempt, so the second press also
        // reports the problem.
        EXPECT_EQ(shown(QStringLiteral("Error")).size(), attempt);
    }
    EXPECT_EQ(shown(QStringLiteral("Error")).first(), missing.Problem());
    EXPECT_FALSE(form->ExportRunning);
    // The form holds `missing` by pointer through the Host, so it is destroyed here while that
    // binding still exists.
    form.reset();
}

// An export writes a new file and renames it over the old one, so a device
// file hard-linked to a file elsewhere leaves that file as it was.
TEST_F(TExportFormTest, AHardLinkedDeviceFileIsReplacedNotWrittenThrough)
{
    // A file outside the device folder that must keep its bytes after the export.
    const QString outside = dir.file(QStringLiteral("elsewhere.qtn"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept elsewhere");
    }
    // Putting an empty file creates the questionnaire folder, so the hard link below has a
    // directory to go in.
    put(QuestionnaireFolder + QStringLiteral("x"), "");
    // POSIX link() returns 0 on success, leaving Tank.qtn and the outside file as two names of one
    // file.
    ASSERT_EQ(::link(QFile::encodeName(outside).constData(),
                     QFile::encodeName(local(QuestionnaireFolder + QStringLiteral("Tank.qtn"))).constData()), 0);
    check(QStringLiteral("Tank"));
    exportAndWait();
    EXPECT_EQ(shown(QStringLiteral("Data Exported")).size(), 1);
    EXPECT_EQ(get(QuestionnaireFolder + QStringLiteral("Tank.qtn")), desktopExport(QStringLiteral("Tank")));
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept elsewhere"));
}

// Two questionnaires whose long names differ only at their end look
// different in the list, and each shows its whole name as its tip.
TEST_F(TExportFormTest, LongNamesThatDifferOnlyAtTheirEndLookDifferent)
{
    // The stem is long enough that both names are cut when drawn, so only their last four
    // characters tell them apart.
    const QString stem = QStringLiteral("Phase I Environmental Site Assessment, Commercial and Industrial Property, Edition ");
    addQuestionnaire(stem + QStringLiteral("2019"), 1);
    addQuestionnaire(stem + QStringLiteral("2021"), 1);
    loadQuestionnaires();
    // Hiding and showing refills the list with the two new names, and the idle lets the layout
    // give the column its width.
    form->hide();
    form->show();
    Idle(50);
    QStringList shownTexts;
    for (int i = 0; i < form->Questionnaires->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = form->Questionnaires->topLevelItem(i);
        if (!item->text(0).startsWith(stem))
            continue;
        EXPECT_EQ(item->toolTip(0), item->text(0));
        // The 40 pixels allowed for the check box leave the width actually available for text. The
        // texts are then elided with the tree's own font and mode, as they are drawn.
        const int room = form->Questionnaires->visualItemRect(item).width() - 40; // less the check box
        ASSERT_GT(room, 100);
        shownTexts << form->Questionnaires->fontMetrics().elidedText(item->text(0),
                                                                     form->Questionnaires->textElideMode(), room);
    }
    ASSERT_EQ(shownTexts.size(), 2);
    EXPECT_NE(shownTexts[0], shownTexts[1]);
    // The name column must be wide enough that the elided texts still differ.
    EXPECT_GT(form->Questionnaires->header()->sectionSize(0), 200);
}
