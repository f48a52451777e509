/*
 * Tests RegIniFile, a settings store keyed by section and name in one ini file. It covers typed
 * reads with defaults, writes stored as text and flushed by Sync, and the error reported when the
 * file cannot be written. writeRaw puts exact bytes on disk so each test controls the file's
 * content.
 */
#include "platform/RegIniFile.h"

#include "common/TempDir.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {
void writeRaw(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}
} // namespace

TEST(RegIniFile, MissingEmptyAndMalformedValuesYieldTheDefault)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    // One value for each case of ReadInteger and ReadBool below: empty, non-numeric, blank, beyond
    // the qint32 range, padded with blanks, and negative.
    writeRaw(path, "[Upgrades]\n"
                   "On=\n"
                   "Interval=7days\n"
                   "Blank=   \n"
                   "Big=99999999999\n"
                   "Spaced= 12 \n"
                   "Negative=-5\n"
                   "[Directories]\n"
                   "Empty=\n"
                   "Text=somewhere\n");
    RegIniFile store(path);

    EXPECT_EQ(store.ReadString(QStringLiteral("Directories"), QStringLiteral("Missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(store.ReadString(QStringLiteral("Directories"), QStringLiteral("Empty"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(store.ReadString(QStringLiteral("Directories"), QStringLiteral("Text"), QStringLiteral("dflt")), QStringLiteral("somewhere"));
    EXPECT_EQ(store.ReadString(QStringLiteral("NoSuchSection"), QStringLiteral("Text"), QStringLiteral("dflt")), QStringLiteral("dflt"));

    const struct {
        const char *ident;
        qint32 expected;
    } integers[] = {
        {"Missing", 42}, {"On", 42}, {"Interval", 42}, {"Blank", 42}, {"Big", 42}, {"Spaced", 12}, {"Negative", -5},
    };
    for (const auto &c : integers)
        EXPECT_EQ(store.ReadInteger(QStringLiteral("Upgrades"), QString::fromLatin1(c.ident), 42), c.expected) << c.ident;

    // ReadBool on an empty value returns the default, true. "7days" returns false, which is the
    // default given. "-5", a non-zero number, reads as true.
    EXPECT_TRUE(store.ReadBool(QStringLiteral("Upgrades"), QStringLiteral("On"), true));
    EXPECT_FALSE(store.ReadBool(QStringLiteral("Upgrades"), QStringLiteral("Interval"), false));
    EXPECT_TRUE(store.ReadBool(QStringLiteral("Upgrades"), QStringLiteral("Negative"), false));
}

TEST(RegIniFile, ValuesRoundTripAsText)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    const QString awkward = QStringLiteral("C:\\Jobs\\a, b; c = \"d\" @e %f");
    {
        RegIniFile store(path);
        store.WriteString(QStringLiteral("Directories"), QStringLiteral("Question Directory"), awkward);
        store.WriteInteger(QStringLiteral("Upgrades"), QStringLiteral("Interval"), -14);
        store.WriteBool(QStringLiteral("Upgrades"), QStringLiteral("On"), false);
        // SubkeySection joins a key and a subkey into one section name; the raw check below finds
        // the value under Recent/Recent Templates.
        store.WriteString(RegIniFile::SubkeySection(QStringLiteral("Recent"), QStringLiteral("Recent Templates")),
                          QStringLiteral("Recent1"), QStringLiteral("Phase I,Phase I"));
        ASSERT_TRUE(store.Sync());
    }
    RegIniFile store(path);
    EXPECT_EQ(store.ReadString(QStringLiteral("Directories"), QStringLiteral("Question Directory"), QString()), awkward);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Upgrades"), QStringLiteral("Interval"), 0), -14);
    EXPECT_FALSE(store.ReadBool(QStringLiteral("Upgrades"), QStringLiteral("On"), true));
    EXPECT_EQ(store.ReadString(RegIniFile::SubkeySection(QStringLiteral("Recent"), QStringLiteral("Recent Templates")),
                               QStringLiteral("Recent1"), QString()),
              QStringLiteral("Phase I,Phase I"));

    // Everything is stored as text: flags "1"/"0", integers in decimal.
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Upgrades/On")).toString(), QStringLiteral("0"));
    EXPECT_EQ(raw.value(QStringLiteral("Upgrades/Interval")).toString(), QStringLiteral("-14"));
    // The recent lists sit below their own subkey.
    EXPECT_EQ(raw.value(QStringLiteral("Recent/Recent Templates/Recent1")).toString(), QStringLiteral("Phase I,Phase I"));
}

TEST(RegIniFile, HandEditedListValueReadsAsOneText)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    // The section name is percent-escaped with %20 for spaces, and the comma in the value must not
    // split it into a list.
    writeRaw(path, "[Storage%20Tank%20Contents]\n0=Diesel, heating oil\n");
    RegIniFile store(path);
    EXPECT_EQ(store.ReadString(QStringLiteral("Storage Tank Contents"), QStringLiteral("0"), QString()),
              QStringLiteral("Diesel, heating oil"));
}

TEST(RegIniFile, UnwritableFileReportsFailure)
{
    TempDir dir;
    // A folder where the file should be cannot be replaced by the file.
    const QString path = dir.file(QStringLiteral("settings.ini"));
    // mkpath makes a folder at the file's own path, so writing the file there fails.
    ASSERT_TRUE(QDir().mkpath(path));
    RegIniFile store(path);
    store.WriteString(QStringLiteral("Directories"), QStringLiteral("Report Directory"), QStringLiteral("x"));
    EXPECT_FALSE(store.Sync());
    // SyncError gives a reason in words, here the one for a folder standing in the file's place.
    EXPECT_EQ(store.SyncError(), QStringLiteral("a folder of that name is in the way"));
}

TEST(RegIniFile, AWriteThatWorksAfterAFailedOneReportsSuccess)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    ASSERT_TRUE(QDir().mkpath(path));
    RegIniFile store(path);
    store.WriteString(QStringLiteral("Directories"), QStringLiteral("Report Directory"), QStringLiteral("x"));
    // The failed Sync keeps the written value pending rather than dropping it.
    EXPECT_FALSE(store.Sync());

    // The obstacle goes; the pending value and a new one are written.
    ASSERT_TRUE(QDir(path).removeRecursively());
    store.WriteString(QStringLiteral("Directories"), QStringLiteral("Project Directory"), QStringLiteral("y"));
    // One successful Sync writes the earlier pending value along with the new one and clears
    // SyncError.
    EXPECT_TRUE(store.Sync());
    EXPECT_TRUE(store.SyncError().isEmpty());
    // A new RegIniFile reads again from disk, which shows that both values reached the file.
    RegIniFile reread(path);
    EXPECT_EQ(reread.ReadString(QStringLiteral("Directories"), QStringLiteral("Report Directory"), QString()), QStringLiteral("x"));
    EXPECT_EQ(reread.ReadString(QStringLiteral("Directories"), QStringLiteral("Project Directory"), QString()), QStringLiteral("y"));
}
