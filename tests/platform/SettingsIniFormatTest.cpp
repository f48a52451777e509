/*
 * Tests SettingsIniFormat, the QSettings format returned by Format(), and RegIniFile reads,
 * against Qt's own IniFormat. writeRaw and readRaw move exact bytes, and awkwardTexts holds values
 * that need quoting or escaping. The tests expect hand-typed values to read back as meant and
 * files written by Qt to read the same. Files written here must match Qt's byte for byte, and
 * lines, sections and keys must parse as listed.
 */
#include "platform/RegIniFile.h"
#include "platform/SettingsIniFormat.h"

#include "common/TempDir.h"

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

QByteArray readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Texts that need quoting or escaping in an ini file.
const QStringList awkwardTexts = {
    QStringLiteral("/data/a,b"),
    QStringLiteral("Phase I,Phase I"),
    QStringLiteral("Diesel, heating oil"),
    QStringLiteral("a;b"),
    QStringLiteral("a=b"),
    QStringLiteral(" leading blank"),
    QStringLiteral("trailing blank "),
    QStringLiteral("C:\\Jobs\\new"),
    QStringLiteral("say \"hi\""),
    QStringLiteral("\"whole\""),
    QStringLiteral("@at"),
    QStringLiteral("@@twice"),
    QStringLiteral("tab\there"),
    QStringLiteral("two\r\nlines"),
    QStringLiteral("bell\x07" "1f"),
    QStringLiteral("#not a comment"),
    QStringLiteral(";not a comment"),
    QStringLiteral("100% sure"),
    QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\xa0"),
    QStringLiteral("\\"),
    QStringLiteral("ends in a backslash\\"),
    QStringLiteral("plain"),
};
} // namespace

TEST(SettingsIniFormat, HandEditedValuesReadBackAsWritten)
{
    // Commas and semicolons stay part of the text instead of splitting a list or starting a
    // comment. Blanks around a value are trimmed unless the whole value is quoted, and quotes that
    // do not enclose the whole value stay. Single backslashes stay, but "\\" becomes one. "@@"
    // becomes "@", while other text starting with "@" is kept.
    const struct {
        const char *line; // the text after "=" as a person typed it
        const char *expected;
    } cases[] = {
        {"/data/a,b", "/data/a,b"},
        {"Phase I,Phase I", "Phase I,Phase I"},
        {"Diesel, heating oil", "Diesel, heating oil"},
        {"a ,b", "a ,b"},
        {"a,,b,", "a,,b,"},
        {"/data/x;y", "/data/x;y"},
        {"/data/x ; y", "/data/x ; y"},
        {"  blanks around  ", "blanks around"},
        {"\"quoted, whole\"", "quoted, whole"},
        {"\" kept blanks \"", " kept blanks "},
        {"\"quoted\" tail", "\"quoted\" tail"},
        {"it's a \"quote", "it's a \"quote"},
        {"\"", "\""},
        {"C:\\Jobs\\data", "C:\\Jobs\\data"},
        {"C:\\\\Jobs", "C:\\Jobs"},
        {"x = y", "x = y"},
        {"@@at", "@at"},
        {"@Invalid()", "@Invalid()"},
        {"tab\there", "tab\there"},
    };
    TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    QByteArray text = "[Directories]\n";
    // Each case becomes a key Value0, Value1 and so on in the order listed, so a failure's index
    // matches its case.
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "Value" + QByteArray::number(qulonglong(i)) + "=" + cases[i].line + "\n";
    // A line after the others shows that no value ran over into it.
    text += "Last=last\n";
    writeRaw(path, text);

    RegIniFile store(path);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(store.ReadString(QStringLiteral("Directories"), QStringLiteral("Value%1").arg(i), QString()),
                  QString::fromUtf8(cases[i].expected))
            << cases[i].line;
    EXPECT_EQ(store.ReadString(QStringLiteral("Directories"), QStringLiteral("Last"), QString()), QStringLiteral("last"));
}

TEST(SettingsIniFormat, FilesWrittenByQtsIniFormatReadTheSame)
{
    TempDir dir;
    const QString qtFile = dir.file(QStringLiteral("qt.ini"));
    {
        QSettings qt(qtFile, QSettings::IniFormat);
        for (int i = 0; i < awkwardTexts.size(); ++i)
            qt.setValue(QStringLiteral("Storage Tank Contents/%1").arg(i), awkwardTexts.at(i));
        qt.setValue(QStringLiteral("Recent/Recent Templates/Recent1"), QStringLiteral("Phase I,Phase I"));
        qt.setValue(QStringLiteral("Top"), QStringLiteral("level"));
        qt.setValue(QString::fromUtf8("Caf\xc3\xa9/\xe2\x82\xac key"), QStringLiteral("wide"));
        qt.sync();
        ASSERT_EQ(qt.status(), QSettings::NoError);
    }
    // A copy, so the two formats never share one parsed file.
    const QString copy = dir.file(QStringLiteral("copy.ini"));
    writeRaw(copy, readRaw(qtFile));

    RegIniFile store(copy);
    // Each awkward text written by Qt reads back unchanged through RegIniFile, and so does the
    // nested Recent section.
    for (int i = 0; i < awkwardTexts.size(); ++i)
        EXPECT_EQ(store.ReadString(QStringLiteral("Storage Tank Contents"), QString::number(i), QString()), awkwardTexts.at(i))
            << awkwardTexts.at(i).toStdString();
    EXPECT_EQ(store.ReadString(RegIniFile::SubkeySection(QStringLiteral("Recent"), QStringLiteral("Recent Templates")),
                               QStringLiteral("Recent1"), QString()),
              QStringLiteral("Phase I,Phase I"));
    // Top-level keys and non-ASCII section and key names also come through the custom format.
    QSettings plain(copy, SettingsIniFormat::Format());
    EXPECT_EQ(plain.value(QStringLiteral("Top")).toString(), QStringLiteral("level"));
    EXPECT_EQ(plain.value(QString::fromUtf8("Caf\xc3\xa9/\xe2\x82\xac key")).toString(), QStringLiteral("wide"));
}

TEST(SettingsIniFormat, WritesWhatQtsIniFormatWrites)
{
    TempDir dir;
    const QString qtFile = dir.file(QStringLiteral("qt.ini"));
    const QString ourFile = dir.file(QStringLiteral("ours.ini"));
    {
        QSettings qt(qtFile, QSettings::IniFormat);
        QSettings ours(ourFile, SettingsIniFormat::Format());
        // Both files get the same values in the same order, so their bytes can be compared.
        for (QSettings *settings : {&qt, &ours}) {
            for (int i = 0; i < awkwardTexts.size(); ++i)
                settings->setValue(QStringLiteral("Storage Tank Contents/%1").arg(i), awkwardTexts.at(i));
            settings->setValue(QStringLiteral("Recent/Recent Projects/Recent1"), QStringLiteral("Smith"));
            settings->setValue(QStringLiteral("Directories/Section Header Name"), QStringLiteral("Phase 1 ESA"));
            settings->setValue(QStringLiteral("Top"), QStringLiteral("level"));
            settings->setValue(QStringLiteral("General/Inner"), QStringLiteral("not top"));
            settings->sync();
            ASSERT_EQ(settings->status(), QSettings::NoError);
        }
    }
    // The comparison goes through std::string so that a failure prints both files in full.
    EXPECT_EQ(QString::fromUtf8(readRaw(ourFile)).toStdString(), QString::fromUtf8(readRaw(qtFile)).toStdString());

    // And Qt's own reader reads what was written here as the same texts.
    const QString copy = dir.file(QStringLiteral("copy.ini"));
    writeRaw(copy, readRaw(ourFile));
    // Qt's IniFormat reading the copy must give back every awkward text, and General/Inner must
    // stay apart from the top-level keys that share the General section name.
    QSettings qt(copy, QSettings::IniFormat);
    for (int i = 0; i < awkwardTexts.size(); ++i)
        EXPECT_EQ(qt.value(QStringLiteral("Storage Tank Contents/%1").arg(i)).toString(), awkwardTexts.at(i))
            << awkwardTexts.at(i).toStdString();
    EXPECT_EQ(qt.value(QStringLiteral("General/Inner")).toString(), QStringLiteral("not top"));
}

TEST(SettingsIniFormat, LinesSectionsAndKeys)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    // The lines cover a byte-order mark and CRLF endings, comments, and blanks around a section
    // name and a key. They also cover a repeated key where the last one wins and a line without
    // "=" that is dropped. [general] holds top-level keys and [%General] is the real General
    // section. %20 and a backslash inside a key make nested names, text after "]" is ignored, and
    // names contain %-escapes.
    writeRaw(path, "\xEF\xBB\xBF" "top=1\r\n"
                   "; a comment\n"
                   "  [Directories]  \n"
                   "dup=first\n"
                   "dup=second\n"
                   "  Spaced Key = spaced value \n"
                   "no equals sign\n"
                   "[general]\n"
                   "g=2\n"
                   "[%General]\n"
                   "h=3\n"
                   "[Recent]\n"
                   "Recent%20Projects\\Recent1=Smith\n"
                   "[Caf%E9]trailing\n"
                   "%U20AC=euro\n");
    QSettings settings(path, SettingsIniFormat::Format());
    const struct {
        const char *key;
        const char *value;
    } cases[] = {
        {"top", "1"},
        {"Directories/dup", "second"},
        {"Directories/Spaced Key", "spaced value"},
        {"g", "2"},
        {"General/h", "3"},
        {"Recent/Recent Projects/Recent1", "Smith"},
        {"Caf\xc3\xa9/\xe2\x82\xac", "euro"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(settings.value(QString::fromUtf8(c.key)).toString(), QString::fromUtf8(c.value)) << c.key;
    // The key count shows that the comment and the line without "=" added no key.
    EXPECT_EQ(settings.allKeys().size(), qsizetype(std::size(cases)));
}

TEST(SettingsIniFormat, TheUsersSettingsStayInTheirFile)
{
    // Only the name is asked for; nothing is read or written.
    RegIniFile store;
    // The default store is only constructed and asked for its file name, which must end in the
    // program's own folder and ini name.
    EXPECT_TRUE(store.FileName().endsWith(QStringLiteral("/Velmora/Sitelark.ini"))) << store.FileName().toStdString();
}
