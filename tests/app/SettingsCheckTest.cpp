/*
 * Checks SettingsCheck::Check, which compares current and proposed ProgramSettings and returns an
 * empty string to accept or a message to refuse. The first test builds real folders: one holding
 * the blank databases, an empty one, and one with plain text under the main database's file name.
 * Each case then replaces one field through a pointer to member. The other tests show that
 * directories left unchanged are not checked and that web resource addresses must be web
 * addresses.
 */
#include "app/SettingsCheck.h"

#include "projects/BlankDatabases.h"
#include "projects/DatabaseLocations.h"
#include "settings/ProgramSettings.h"

#include "common/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// All four directories point at one folder, so the folder with the blank databases satisfies every
// directory check at once.
ProgramSettings settingsIn(const QString &folder)
{
    ProgramSettings settings;
    settings.MainDatabaseDirectory = folder;
    settings.QuestionDirectory = folder;
    settings.ProjectDirectory = folder;
    settings.ReportDirectory = folder;
    return settings;
}
} // namespace

TEST(SettingsCheck, RefusesBlankMissingOrDatabaselessDirectories)
{
    TempDir dir;
    const QString good = dir.file(QStringLiteral("good"));
    const QString empty = dir.file(QStringLiteral("empty"));
    QDir().mkpath(empty);
    ASSERT_FALSE(BlankDatabases::CreateMissing(good).isEmpty());
    const QString notDatabase = dir.file(QStringLiteral("fake"));
    QDir().mkpath(notDatabase);
    {
        // The folder gets a file with the main database's name that holds plain text instead of a
        // database.
        QFile file(DatabaseLocations::InFolder(notDatabase, BlankDatabases::MainDatabase));
        file.open(QIODevice::WriteOnly);
        file.write("not a database at all");
    }

    const ProgramSettings current = settingsIn(good);
    // Identical settings are accepted.
    EXPECT_EQ(SettingsCheck::Check(current, current), QString());

    const struct {
        QString ProgramSettings::*member;
        QString value;
        const char *message; // empty: accepted
    } cases[] = {
        {&ProgramSettings::MainDatabaseDirectory, QString(), "Main Database Directory can not be blank."},
        {&ProgramSettings::QuestionDirectory, QStringLiteral("  "), "Questionnaire Directory can not be blank."},
        {&ProgramSettings::ReportDirectory, QString(), "Report Template Directory can not be blank."},
        {&ProgramSettings::ProjectDirectory, dir.file(QStringLiteral("nowhere")), "does not exist"},
        {&ProgramSettings::ReportDirectory, empty, ""},
        {&ProgramSettings::ProjectDirectory, empty + QLatin1Char('/'), ""},
        {&ProgramSettings::MainDatabaseDirectory, empty, "holds no main database 'ZizudODatabase.mdb'"},
        {&ProgramSettings::MainDatabaseDirectory, notDatabase, "holds no main database"},
        {&ProgramSettings::QuestionDirectory, empty, "holds no questionnaire database 'ZizudOQuestionnaires.mdb'"},
        {&ProgramSettings::QuestionDirectory, good + QLatin1Char('/'), ""},
        // The style name marks report headings; a blank one matches none.
        {&ProgramSettings::SectionHeaderName, QString(), "Style Name can not be blank."},
        {&ProgramSettings::SectionHeaderName, QStringLiteral(" \t "), "Style Name can not be blank."},
        {&ProgramSettings::SectionHeaderName, QStringLiteral("Heading 1"), ""},
    };
    // Per the cases, whitespace counts as blank and a trailing slash is accepted. The report and
    // project directories may be empty folders, while the main and questionnaire directories must
    // hold their databases.
    for (const auto &c : cases) {
        ProgramSettings proposed = current;
        proposed.*c.member = c.value;
        const QString message = SettingsCheck::Check(current, proposed);
        // An empty C string has its terminator as first character; other messages match as
        // substrings, so a case may give only part of the text.
        if (*c.message == 0)
            EXPECT_EQ(message, QString()) << c.value.toStdString();
        else
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.message))) << message.toStdString();
    }
}

TEST(SettingsCheck, UnchangedDirectoriesAreNotChecked)
{
    // Folders that went missing since the start do not block other changes;
    // the list loaders report the missing databases as at start.
    TempDir dir;
    // current already points at a folder that does not exist; since proposed keeps it, Check
    // returns no message.
    ProgramSettings current = settingsIn(dir.file(QStringLiteral("gone")));
    ProgramSettings proposed = current;
    proposed.SectionHeaderName = QStringLiteral("Heading 2");
    proposed.StorageTankContents = {QStringLiteral("Diesel")};
    EXPECT_EQ(SettingsCheck::Check(current, proposed), QString());
}

TEST(SettingsCheck, WebResourcesMustBeWebAddresses)
{
    TempDir dir;
    const ProgramSettings current = settingsIn(dir.file(QStringLiteral("gone")));
    const struct {
        const char *address;
        bool accepted;
    } cases[] = {
        {"https://www.epa.gov/", true},
        {"http://example.com/maps", true},
        {"www.example.com", true},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.com", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto &c : cases) {
        ProgramSettings proposed = current;
        proposed.ResourceNames = {QStringLiteral("First"), QStringLiteral("Second")};
        // Names and addresses pair by position, so a refused second address is reported by its
        // quoted name, 'Second'; the blank address is refused as well.
        proposed.ResourceURLs = {QStringLiteral("https://www.epa.gov/"), QString::fromLatin1(c.address)};
        const QString message = SettingsCheck::Check(current, proposed);
        if (c.accepted)
            EXPECT_EQ(message, QString()) << c.address;
        else
            EXPECT_TRUE(message.contains(QStringLiteral("'Second'"))) << c.address << " " << message.toStdString();
    }
}
