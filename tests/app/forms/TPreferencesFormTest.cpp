/*
 * Tests the preferences dialog against a real INI file in a temporary folder. The fixture creates
 * blank databases there, points every directory setting at that folder, attaches the store and
 * activates the form. Each test then edits widgets, calls handlers or sends key events. It checks
 * the dialog result, Result(), ControlSettings() and what storeValue reads back from disk.
 * ScopedPrompts records the messages the form would show, so refusals are checked by text and
 * caption without a modal box appearing.
 */
#include "app/forms/TPreferencesForm.h"

#include "RecordingServices.h"
#include "projects/BlankDatabases.h"
#include "platform/forms/DirectoryEdit.h"
#include "platform/RegIniFile.h"
#include "testing/ScriptedPromptService.h"

#include "common/TempDir.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
class PreferencesFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = dir.file(QStringLiteral("data"));
        // SetUp stops if CreateMissing reports nothing, so no test runs against a data folder it
        // did not prepare.
        ASSERT_FALSE(BlankDatabases::CreateMissing(data).isEmpty());
        // All four directories name the same existing folder, so OK's directory checks pass unless
        // a test changes one, as ARefusedChangeWritesNothing does with QuestionDir.
        settings.MainDatabaseDirectory = data;
        settings.QuestionDirectory = data;
        settings.ProjectDirectory = data;
        settings.ReportDirectory = data;
        form.SetStore(&store);
        form.FormActivate(settings);
    }

    // Syncs first so pending writes reach the file, then reads through a separate QSettings; a key
    // never written comes back as an empty string, which tests use to show nothing was saved.
    QString storeValue(const QString &key)
    {
        store.Sync();
        return QSettings(dir.file(QStringLiteral("settings.ini")), QSettings::IniFormat).value(key).toString();
    }

    TempDir dir;
    QString data;
    ProgramSettings settings;
    // Uses dir.file, which works because dir is declared earlier and so is constructed before
    // store.
    RegIniFile store{dir.file(QStringLiteral("settings.ini"))};
    TPreferencesForm form;
    ScopedPrompts prompts;
};

// Returns an empty string for a cell with no item, so inserted or cleared rows compare equal to
// empty text.
QString cell(const QTableWidget *grid, int row, int column)
{
    return grid->item(row, column) ? grid->item(row, column)->text() : QString();
}
} // namespace

TEST_F(PreferencesFormTest, ShowsTheSettingsInUse)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Preferences"));
    EXPECT_EQ(form.size(), QSize(600, 480));
    EXPECT_EQ(form.MainDir->text(), data);
    EXPECT_EQ(form.SectionHeader->text(), QStringLiteral("Phase 1 ESA"));
    EXPECT_TRUE(form.AutoUpgrades->isChecked());
    EXPECT_EQ(form.UpgradeInterval->currentText(), QStringLiteral("1 Week"));
    EXPECT_FALSE(form.PocketPCDir->isHidden());
    EXPECT_EQ(form.PocketPCDir->text(), QString()); // no handheld folder chosen yet
    // Finds the caption by walking from the field's parent to the first item of its layout, which
    // must be the QFormLayout holding the field.
    const auto *pocketLabel = qobject_cast<QLabel *>(
        qobject_cast<QFormLayout *>(form.PocketPCDir->parentWidget()->layout()->itemAt(0)->layout())
            ->labelForField(form.PocketPCDir));
    ASSERT_NE(pocketLabel, nullptr);
    EXPECT_EQ(pocketLabel->text(), QStringLiteral("Pocket PC Directory:"));
    ASSERT_EQ(form.ResourceGrid->rowCount(), 10);
    EXPECT_EQ(form.ResourceGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
    EXPECT_EQ(form.ResourceGrid->horizontalHeaderItem(1)->text(), QStringLiteral("Web Site"));
    EXPECT_EQ(form.ResourceGrid->columnWidth(0), 200);
    EXPECT_EQ(form.ResourceGrid->columnWidth(1), 370);
    EXPECT_EQ(cell(form.ResourceGrid, 0, 0), QStringLiteral("US EPA Envirofacts"));
    EXPECT_EQ(cell(form.ResourceGrid, 9, 0), QStringLiteral("National Wetlands Inventory"));

    // Five days, applied by activating again, shows as "1 Month", and OK then writes 30 rather
    // than 5.
    settings.UpgradeIntervalDays = 5;
    form.FormActivate(settings);
    EXPECT_EQ(form.UpgradeInterval->currentText(), QStringLiteral("1 Month"));
    form.OkBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Result().UpgradeIntervalDays, 30);
    EXPECT_EQ(storeValue(QStringLiteral("Upgrades/Interval")), QStringLiteral("30"));
}

TEST_F(PreferencesFormTest, OkWritesEverythingTheDialogHolds)
{
    form.SectionHeader->setText(QStringLiteral("Report Heading"));
    form.PocketPCDir->setText(dir.file(QStringLiteral("handheld")));
    // Index 2 is the choice saved as 14 days, as checked below.
    form.UpgradeInterval->setCurrentIndex(2);
    form.AutoUpgrades->setChecked(false);
    // Clearing a name drops the whole row with its address, so 10 resources become 9 and the old
    // row 2 moves to index 1.
    form.ResourceGrid->item(1, 0)->setText(QString()); // dropped with its address
    // The duplicate "Diesel" and the empty text are not added, leaving two entries.
    for (const char *text : {"Diesel", "Diesel", "", "Gasoline"}) {
        form.ContentsEdit->setText(QString::fromLatin1(text));
        form.Button2Click();
    }
    EXPECT_EQ(form.Contents->count(), 2);

    form.OkBtnClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    const ProgramSettings &result = form.Result();
    EXPECT_EQ(result.SectionHeaderName, QStringLiteral("Report Heading"));
    EXPECT_EQ(result.UpgradeIntervalDays, 14);
    EXPECT_FALSE(result.UpgradesOn);
    EXPECT_EQ(result.ResourceNames.size(), 9);
    EXPECT_EQ(result.ResourceNames.at(1), QStringLiteral("US EPA Enforcement and Compliance History"));
    EXPECT_EQ(result.StorageTankContents, (QStringList{QStringLiteral("Diesel"), QStringLiteral("Gasoline")}));

    EXPECT_EQ(storeValue(QStringLiteral("Directories/Section Header Name")), QStringLiteral("Report Heading"));
    EXPECT_EQ(storeValue(QStringLiteral("Directories/Pocket PC Directory")), dir.file(QStringLiteral("handheld")));
    EXPECT_EQ(storeValue(QStringLiteral("Upgrades/Interval")), QStringLiteral("14"));
    EXPECT_EQ(storeValue(QStringLiteral("Upgrades/On")), QStringLiteral("0"));
    EXPECT_EQ(storeValue(QStringLiteral("Resources/Number")), QStringLiteral("9"));
    EXPECT_EQ(storeValue(QStringLiteral("Resource 1/Name")), QStringLiteral("US EPA Enforcement and Compliance History"));
    EXPECT_EQ(storeValue(QStringLiteral("Storage Tank Contents/Count")), QStringLiteral("2"));
    // Tank content keys count from zero, so key "1" holds the second entry.
    EXPECT_EQ(storeValue(QStringLiteral("Storage Tank Contents/1")), QStringLiteral("Gasoline"));
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}

TEST_F(PreferencesFormTest, ARefusedChangeWritesNothing)
{
    form.SectionHeader->setText(QStringLiteral("Changed"));
    // A folder that does not exist makes OK refuse with an Error prompt before anything is stored.
    form.QuestionDir->setText(dir.file(QStringLiteral("missing")));
    form.OkBtnClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown().first().caption, QStringLiteral("Error"));
    EXPECT_TRUE(prompts.service.shown().first().text.contains(QStringLiteral("does not exist")));
    EXPECT_EQ(storeValue(QStringLiteral("Directories/Section Header Name")), QString());
    // The refused edit to SectionHeader does not reach Result(), which still equals the settings
    // the form was activated with.
    EXPECT_EQ(form.Result(), settings);
}

TEST_F(PreferencesFormTest, AnEmptiedStyleNameIsRefused)
{
    form.show();
    // The user empties the style name with the keyboard and presses OK.
    form.SectionHeader->setFocus();
    // Ctrl+A selects all, Delete clears, and Space types one space, leaving a name made only of
    // whitespace.
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_A, Qt::ControlModifier}, std::pair{Qt::Key_Delete, Qt::NoModifier},
                                         std::pair{Qt::Key_Space, Qt::NoModifier}}) {
        // Only Space carries text; the other keys act through their key code.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QCoreApplication::sendEvent(form.SectionHeader, &press);
    }
    // Confirms the name is a single space, so the refusal below shows whitespace alone counts as
    // blank.
    ASSERT_EQ(form.SectionHeader->text(), QStringLiteral(" "));
    form.OkBtn->click();

    EXPECT_NE(form.result(), QDialog::Accepted);
    // The refused OK keeps the dialog open for correction.
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown().first().text, QStringLiteral("Style Name can not be blank."));
    EXPECT_EQ(prompts.service.shown().first().caption, QStringLiteral("Error"));
    EXPECT_EQ(storeValue(QStringLiteral("Directories/Section Header Name")), QString());
    EXPECT_EQ(form.Result().SectionHeaderName, QStringLiteral("Phase 1 ESA"));

    // A name typed in its place is taken.
    form.SectionHeader->setText(QStringLiteral("Heading 1"));
    // A second OK after retyping is accepted, so an earlier refusal does not block later saving.
    form.OkBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(storeValue(QStringLiteral("Directories/Section Header Name")), QStringLiteral("Heading 1"));
}

TEST_F(PreferencesFormTest, EmptyResourceGridStoresNone)
{
    form.ResourceGrid->setRowCount(0);
    form.OkBtnClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(storeValue(QStringLiteral("Resources/Number")), QStringLiteral("0"));
    // Reading "Resources/Number" of 0 back yields the ten built-in resources, not an empty list.
    ProgramSettings reread;
    reread.Read(store);
    EXPECT_EQ(reread.ResourceNames.size(), 10); // the built-in ones again
}

TEST_F(PreferencesFormTest, GridRowsCanBeInsertedDeletedAndAppendedWithEnter)
{
    // Return on the last cell of the last row appends a row and moves to its first column.
    form.ResourceGrid->setCurrentCell(9, 1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(form.ResourceGrid, &enter);
    EXPECT_EQ(form.ResourceGrid->rowCount(), 11);
    EXPECT_EQ(form.ResourceGrid->currentRow(), 10);
    EXPECT_EQ(form.ResourceGrid->currentColumn(), 0);
    form.ResourceGrid->setItem(10, 0, new QTableWidgetItem(QStringLiteral("County Records")));
    form.ResourceGrid->setItem(10, 1, new QTableWidgetItem(QStringLiteral("http://county.example/")));

    form.ResourceGrid->setCurrentCell(0, 0);
    // Deleting row 0 and then inserting leaves 11 rows with a blank first row.
    form.DeleteRowBtn->click();
    form.InsertRowBtn->click();
    EXPECT_EQ(form.ResourceGrid->rowCount(), 11);
    EXPECT_EQ(cell(form.ResourceGrid, 0, 0), QString());

    // ControlSettings reads the widgets without accepting; the blank row is skipped, giving 10
    // names starting with what was row 1.
    const ProgramSettings result = form.ControlSettings();
    EXPECT_EQ(result.ResourceNames.size(), 10);
    EXPECT_EQ(result.ResourceNames.first(), QStringLiteral("US EPA Enviromapper"));
    EXPECT_EQ(result.ResourceNames.last(), QStringLiteral("County Records"));
    EXPECT_EQ(result.ResourceURLs.last(), QStringLiteral("http://county.example/"));
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(PreferencesFormTest, RemoveTakesTheSelectedContent)
{
    for (const char *text : {"A", "B", "C"}) {
        form.ContentsEdit->setText(QString::fromLatin1(text));
        form.Button2Click();
    }
    // Removing with row 1 selected takes "B" and keeps the order of the rest.
    form.Contents->setCurrentRow(1);
    form.Button1Click();
    EXPECT_EQ(form.ControlSettings().StorageTankContents, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}

TEST_F(PreferencesFormTest, HelpAndBrowseButtons)
{
    // Records help and other service calls made while it lives, and returns its help outcome to
    // the form.
    RecordingServices services;
    form.HelpBtn->click();
    EXPECT_EQ(services.calls, QStringList{QStringLiteral("topic 616")});
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    // Help that cannot be opened says why.
    services.help = Outcome::Failed(QStringLiteral("The help file 'Sitelark.chm' cannot be found."), QStringLiteral("Error"),
                                    Outcome::ErrorIcon);
    form.HelpBtn->click();
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown().front().text, services.help.Text());
    // Cleared so the browse checks below start from no prompts.
    prompts.service.clear();

    // The first browse takes the scripted folder. The second click has no answer left, which the
    // test treats as a cancelled dialog, and the field keeps the first choice.
    prompts.service.AnswerFile(dir.file(QStringLiteral("chosen")));
    form.ReportDir->browseButton()->click();
    EXPECT_EQ(form.ReportDir->text(), dir.file(QStringLiteral("chosen")));
    // A cancelled folder dialog leaves the field alone.
    form.ReportDir->browseButton()->click();
    EXPECT_EQ(form.ReportDir->text(), dir.file(QStringLiteral("chosen")));
}

// Enter in the storage-tank box adds what was typed there; it never closes
// the dialog as OK with the text dropped. An empty box adds nothing.
TEST_F(PreferencesFormTest, EnterInTheTankBoxAddsTheItemAndKeepsTheDialogOpen)
{
    form.show();
    form.ContentsEdit->setFocus();
    const int before = form.Contents->count();
    const struct {
        const char *typed;
        int key;
        int added;
    } cases[] = {{"Heating oil", Qt::Key_Return, 1}, {"Diesel", Qt::Key_Enter, 1}, {"", Qt::Key_Return, 0}};
    int expected = before;
    for (const auto &c : cases) {
        form.ContentsEdit->setText(QString::fromLatin1(c.typed));
        // Keypad Enter is sent with KeypadModifier, as a real keypad key arrives.
        QKeyEvent press(QEvent::KeyPress, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(form.ContentsEdit, &press);
        expected += c.added;
        EXPECT_TRUE(form.isVisible()) << c.typed;
        EXPECT_NE(form.result(), int(QDialog::Accepted)) << c.typed;
        ASSERT_EQ(form.Contents->count(), expected) << c.typed;
        // Only added cases check that the last item is exactly the typed text.
        if (c.added) {
            EXPECT_EQ(form.Contents->item(expected - 1)->text(), QString::fromLatin1(c.typed));
        }
    }
}

// A store that cannot be written keeps the dialog open and says why.
TEST_F(PreferencesFormTest, SettingsThatCannotBeSavedAreToldWithTheReason)
{
    const QString blocked = dir.file(QStringLiteral("blocked.ini"));
    // A directory made at the INI file's path makes saving fail, and the message names that path.
    ASSERT_TRUE(QDir().mkpath(blocked));
    RegIniFile blockedStore(blocked);
    form.SetStore(&blockedStore);
    form.show();
    form.SectionHeader->setText(QStringLiteral("Heading 1"));
    form.OkBtn->click();

    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(prompts.service.shown().size(), 1);
    EXPECT_EQ(prompts.service.shown().first().text,
              QStringLiteral("The preferences could not be saved to '%1': a folder of that name is in the way.")
                  .arg(blockedStore.FileName()));
    EXPECT_EQ(prompts.service.shown().first().caption, QStringLiteral("Error"));
    // The failed save leaves Result() with the name the form was activated with.
    EXPECT_EQ(form.Result().SectionHeaderName, QStringLiteral("Phase 1 ESA"));
}

// From the keyboard: Enter in a field keeps what was typed and closes, Escape
// closes leaving the stored settings as they were.
TEST_F(PreferencesFormTest, EnterSavesAndEscapeLeavesFromTheKeyboard)
{
    const struct {
        Qt::Key key;
        QDialog::DialogCode result;
        const char *stored;
    } cases[] = {{Qt::Key_Escape, QDialog::Rejected, ""}, {Qt::Key_Return, QDialog::Accepted, "Typed Heading"}};
    form.show();
    for (const auto &c : cases) {
        form.FormActivate(settings);
        // Resets the previous case's result, so each check sees only its own key's outcome.
        form.setResult(-1);
        form.SectionHeader->setFocus();
        form.SectionHeader->clear();
        QTest::keyClicks(form.SectionHeader, QStringLiteral("Typed Heading"));
        QTest::keyClick(form.SectionHeader, c.key);
        EXPECT_EQ(form.result(), c.result) << c.stored;
        EXPECT_EQ(storeValue(QStringLiteral("Directories/Section Header Name")), QString::fromLatin1(c.stored));
        // Either key closes the dialog, so it is shown again for the next case.
        form.show();
    }
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}
