/*
 * Checks how program settings are read from and written to an INI store: defaults when the store
 * is empty, one trailing separator removed from the question directory, stored resource lists
 * replacing the built-in ones, damaged counts falling back or being capped, a write and read round
 * trip, and hand-typed values with commas, semicolons and quotes kept whole. Each test gets a
 * fresh temp folder, writes either raw keys through QSettings or a whole settings object through
 * RegIniFile, then reads them into a new ProgramSettings. Raw QSettings reads afterwards check the
 * key names and the text forms the writer produces.
 */
#include "settings/ProgramSettings.h"

#include "platform/RegIniFile.h"
#include "settings/SettingsDefaults.h"

#include "common/TempDir.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {
// Every test uses a single settings.ini in its own temp folder.
QString storePath(const TempDir &dir)
{
    return dir.file(QStringLiteral("settings.ini"));
}

void rawWrite(const QString &path, const QList<QPair<QString, QString>> &values)
{
    // Keys are given as "Group/Key"; QSettings writes the file when raw is destroyed at the end of
    // the function, before RegIniFile opens it.
    QSettings raw(path, QSettings::IniFormat);
    for (const auto &v : values)
        raw.setValue(v.first, v.second);
}
} // namespace

TEST(ProgramSettings, EmptyStoreGivesTheDefaults)
{
    TempDir dir;
    RegIniFile store(storePath(dir));
    ProgramSettings settings;
    settings.Read(store);

    // The question, main database and project directories all default to Database under the data
    // folder; the report directory defaults to Report Templates there.
    const QString database = SettingsDefaults::DataFolder() + QStringLiteral("/Database");
    EXPECT_EQ(settings.QuestionDirectory, database);
    EXPECT_EQ(settings.MainDatabaseDirectory, database);
    EXPECT_EQ(settings.ProjectDirectory, database);
    EXPECT_EQ(settings.PocketPCDirectory, QString()); // no handheld chosen
    EXPECT_EQ(settings.ReportDirectory, SettingsDefaults::DataFolder() + QStringLiteral("/Report Templates"));
    EXPECT_TRUE(settings.QuestionDirectory.endsWith(QStringLiteral("Velmora/Database")));
    EXPECT_EQ(settings.SectionHeaderName, QStringLiteral("Phase 1 ESA"));
    EXPECT_TRUE(settings.UpgradesOn);
    EXPECT_EQ(settings.UpgradeIntervalDays, 7);
    // Ten built-in resources, with names and URLs paired by index.
    ASSERT_EQ(settings.ResourceNames.size(), 10);
    ASSERT_EQ(settings.ResourceURLs.size(), 10);
    EXPECT_EQ(settings.ResourceNames.first(), QStringLiteral("US EPA Envirofacts"));
    EXPECT_EQ(settings.ResourceNames.at(5), QStringLiteral("ESRI/FEMA Hazard Awareness Site"));
    EXPECT_EQ(settings.ResourceNames.last(), QStringLiteral("National Wetlands Inventory"));
    for (const QString &url : settings.ResourceURLs)
        EXPECT_TRUE(url.startsWith(QStringLiteral("http://"))) << url.toStdString();
    EXPECT_TRUE(settings.StorageTankContents.isEmpty());
}

TEST(ProgramSettings, QuestionDirectoryLosesOneTrailingSeparator)
{
    // Exactly one trailing slash or backslash is removed, so a doubled one keeps one; for example,
    // "/data/q//" reads as "/data/q/".
    const struct {
        const char *stored;
        const char *expected;
    } cases[] = {
        {"/data/q", "/data/q"},
        {"/data/q/", "/data/q"},
        {"/data/q//", "/data/q/"},
        {"C:\\Jobs\\", "C:\\Jobs"},
        {"C:\\Jobs\\\\", "C:\\Jobs\\"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        // The project directory gets the same value to show that only the question directory is
        // cleaned.
        rawWrite(storePath(dir), {{QStringLiteral("Directories/Question Directory"), QString::fromLatin1(c.stored)},
                                  {QStringLiteral("Directories/Project Directory"), QString::fromLatin1(c.stored)}});
        RegIniFile store(storePath(dir));
        ProgramSettings settings;
        settings.Read(store);
        EXPECT_EQ(settings.QuestionDirectory, QString::fromLatin1(c.expected)) << c.stored;
        // The other directories are taken as read.
        EXPECT_EQ(settings.ProjectDirectory, QString::fromLatin1(c.stored));
    }
    // An empty value gives the default database directory.
    EXPECT_EQ(ProgramSettings::CleanQuestionDirectory(QString()), SettingsDefaults::DatabaseDirectory());
}

TEST(ProgramSettings, StoredResourcesReplaceTheBuiltInOnes)
{
    TempDir dir;
    rawWrite(storePath(dir), {{QStringLiteral("Resources/Number"), QStringLiteral("3")},
                              {QStringLiteral("Resource 0/Name"), QStringLiteral("A")},
                              {QStringLiteral("Resource 0/URL"), QStringLiteral("http://a/")},
                              {QStringLiteral("Resource 1/Name"), QStringLiteral("B")},
                              {QStringLiteral("Resource 2/URL"), QStringLiteral("http://c/")},
                              {QStringLiteral("Resource 3/Name"), QStringLiteral("Left over")}});
    RegIniFile store(storePath(dir));
    ProgramSettings settings;
    settings.Read(store);
    EXPECT_EQ(settings.ResourceNames, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QString()}));
    EXPECT_EQ(settings.ResourceURLs, (QStringList{QStringLiteral("http://a/"), QString(), QStringLiteral("http://c/")}));
}

TEST(ProgramSettings, DamagedCountsStillLeaveEveryListInPlace)
{
    // A negative or non-numeric count gives the ten built-in resources and no tank contents, a
    // huge count is capped at MaxListEntries, and a count of 2 with only entry 0 stored reads
    // "Diesel" and then "Error!" for the missing entry.
    const struct {
        const char *number;
        const char *count;
        int resources;
        int contents;
    } cases[] = {
        {"-4", "-1", 10, 0},
        {"ten", "two", 10, 0},
        {"99999999", "99999999", SettingsDefaults::MaxListEntries, SettingsDefaults::MaxListEntries},
        {"1", "2", 1, 2},
    };
    for (const auto &c : cases) {
        TempDir dir;
        // The bad interval "x" falls back to 7 days, and the report directory still reads, so one
        // damaged value leaves the rest intact.
        rawWrite(storePath(dir), {{QStringLiteral("Resources/Number"), QString::fromLatin1(c.number)},
                                  {QStringLiteral("Storage Tank Contents/Count"), QString::fromLatin1(c.count)},
                                  {QStringLiteral("Storage Tank Contents/0"), QStringLiteral("Diesel")},
                                  {QStringLiteral("Upgrades/Interval"), QStringLiteral("x")},
                                  {QStringLiteral("Directories/Report Directory"), QStringLiteral("/reports")}});
        RegIniFile store(storePath(dir));
        ProgramSettings settings;
        settings.Read(store);
        EXPECT_EQ(settings.ResourceNames.size(), c.resources) << c.number;
        EXPECT_EQ(settings.ResourceURLs.size(), c.resources) << c.number;
        EXPECT_EQ(settings.StorageTankContents.size(), c.contents) << c.count;
        // Only a list with more than one entry shows how a missing entry is filled.
        if (c.contents > 1) {
            EXPECT_EQ(settings.StorageTankContents.at(0), QStringLiteral("Diesel"));
            EXPECT_EQ(settings.StorageTankContents.at(1), QStringLiteral("Error!"));
        }
        EXPECT_EQ(settings.UpgradeIntervalDays, 7);
        EXPECT_EQ(settings.ReportDirectory, QStringLiteral("/reports"));
    }
}

TEST(ProgramSettings, WriteThenReadGivesTheSameSettings)
{
    TempDir dir;
    ProgramSettings written;
    written.QuestionDirectory = QStringLiteral("/q");
    written.MainDatabaseDirectory = QStringLiteral("/m");
    // Commas in this value and in a URL check that values are not split into lists on the way
    // through.
    written.ProjectDirectory = QStringLiteral("/p, with comma");
    written.ReportDirectory = QStringLiteral("C:\\Reports");
    written.PocketPCDirectory = QStringLiteral("/pocket");
    written.SectionHeaderName = QStringLiteral("Heading 1");
    written.UpgradesOn = false;
    written.UpgradeIntervalDays = 14;
    written.ResourceNames = {QStringLiteral("One"), QStringLiteral("Two")};
    written.ResourceURLs = {QStringLiteral("http://one/"), QStringLiteral("http://two/?a=1,2")};
    written.StorageTankContents = {QStringLiteral("Diesel"), QStringLiteral("Gasoline"), QStringLiteral("Waste oil")};
    {
        RegIniFile store(storePath(dir));
        written.Write(store);
        // The first store is synced and closed within its scope before a second store opens the
        // same file.
        ASSERT_TRUE(store.Sync());
    }
    RegIniFile store(storePath(dir));
    ProgramSettings read;
    read.Read(store);
    // Relies on operator== comparing every field.
    EXPECT_EQ(read, written);

    QSettings raw(storePath(dir), QSettings::IniFormat);
    // Counts are stored as decimal strings and the off switch as "0".
    EXPECT_EQ(raw.value(QStringLiteral("Resources/Number")).toString(), QStringLiteral("2"));
    EXPECT_EQ(raw.value(QStringLiteral("Resource 1/Name")).toString(), QStringLiteral("Two"));
    EXPECT_EQ(raw.value(QStringLiteral("Storage Tank Contents/Count")).toString(), QStringLiteral("3"));
    EXPECT_EQ(raw.value(QStringLiteral("Storage Tank Contents/2")).toString(), QStringLiteral("Waste oil"));
    EXPECT_EQ(raw.value(QStringLiteral("Upgrades/On")).toString(), QStringLiteral("0"));
    EXPECT_EQ(raw.value(QStringLiteral("Upgrades/Interval")).toString(), QStringLiteral("14"));
}

TEST(ProgramSettings, ShorterListsLeaveHigherEntriesUnread)
{
    // Writing a shorter list changes only its count, so entries above it stay in the file but are
    // never read.
    TempDir dir;
    ProgramSettings settings;
    settings.StorageTankContents = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    {
        RegIniFile store(storePath(dir));
        settings.Write(store);
        settings.StorageTankContents = {QStringLiteral("x")};
        // Empty resource lists are written, and reading them brings back the built-in ones.
        settings.ResourceNames.clear();
        settings.ResourceURLs.clear();
        settings.Write(store);
        ASSERT_TRUE(store.Sync());
    }
    RegIniFile store(storePath(dir));
    ProgramSettings read;
    read.Read(store);
    EXPECT_EQ(read.StorageTankContents, QStringList{QStringLiteral("x")});
    // No stored resources: the built-in ones come back.
    EXPECT_EQ(read.ResourceNames.size(), 10);
    QSettings raw(storePath(dir), QSettings::IniFormat);
    // Entry 2 from the first write is still in the file.
    EXPECT_EQ(raw.value(QStringLiteral("Storage Tank Contents/2")).toString(), QStringLiteral("c"));
}

TEST(ProgramSettings, IntervalItems)
{
    // The four items stand for 3, 7, 14 and 30 days in that order.
    EXPECT_EQ(ProgramSettings::IntervalItems(),
              (QStringList{QStringLiteral("3 Days"), QStringLiteral("1 Week"), QStringLiteral("2 Weeks"), QStringLiteral("1 Month")}));
    const struct {
        int days;
        int item;
    } toItem[] = {{3, 0}, {7, 1}, {14, 2}, {30, 3}, {5, 3}, {0, 3}, {-7, 3}};
    for (const auto &c : toItem)
        EXPECT_EQ(ProgramSettings::IntervalItem(c.days), c.item) << c.days;
    const struct {
        int item;
        int days;
    } toDays[] = {{0, 3}, {1, 7}, {2, 14}, {3, 30}, {-1, 30}, {9, 30}};
    for (const auto &c : toDays)
        EXPECT_EQ(ProgramSettings::IntervalDays(c.item), c.days) << c.item;
}

TEST(ProgramSettings, HandEditedValuesReadAsTyped)
{
    TempDir dir;
    {
        QFile file(storePath(dir));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Values with commas, semicolons and quotes are written unquoted, as a person editing the
        // file would write them, and each must read back unchanged.
        file.write("[Directories]\n"
                   "Project Directory=/data/a,b\n"
                   "Report Directory=/data/reports; old\n"
                   "Section Header Name=Heading, Level 1\n"
                   "[Resource 0]\n"
                   "Name=\"EPA\" maps\n"
                   "URL=http://example.org/?a=1,2;b=3\n"
                   "[Resources]\n"
                   "Number=1\n");
    }
    RegIniFile store(storePath(dir));
    ProgramSettings read;
    read.Read(store);
    EXPECT_EQ(read.ProjectDirectory, QStringLiteral("/data/a,b"));
    EXPECT_EQ(read.ReportDirectory, QStringLiteral("/data/reports; old"));
    EXPECT_EQ(read.SectionHeaderName, QStringLiteral("Heading, Level 1"));
    // The quotes stay part of the name.
    EXPECT_EQ(read.ResourceNames, QStringList{QStringLiteral("\"EPA\" maps")});
    EXPECT_EQ(read.ResourceURLs, QStringList{QStringLiteral("http://example.org/?a=1,2;b=3")});
}
