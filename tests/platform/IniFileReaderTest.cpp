/*
 * Tests IniFileReader, a read-only lookup by section and key that falls back to a default.
 * writeIni overwrites program.ini in a TempDir, and programName reads Preferences/ProgramName with
 * "Sitelark" as the default.
 */
#include "platform/IniFileReader.h"

#include "common/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
QString writeIni(const TempDir &dir, const QByteArray &text)
{
    const QString path = dir.file(QStringLiteral("program.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
}

QString programName(const QString &path)
{
    return IniFileReader(path).ReadString(QStringLiteral("Preferences"), QStringLiteral("ProgramName"), QStringLiteral("Sitelark"));
}
} // namespace

TEST(IniFileReader, ReadsValuesLiterally)
{
    // Values come back as typed, backslashes and commas included. Blanks around a value are
    // trimmed unless they sit inside double quotes, and the quotes themselves are removed. A
    // leading byte-order mark is skipped, and section and key match regardless of case. The first
    // matching key wins. An empty value, a different key, a key outside any section or an empty
    // file all give the default.
    const struct {
        const char *file;
        const char *expected;
    } cases[] = {
        {"[Preferences]\nProgramName=Acme Site Reports\n", "Acme Site Reports"},
        {"[Preferences]\r\nProgramName=C:\\Tools\\new\\table, v2\r\n", "C:\\Tools\\new\\table, v2"},
        {"[Preferences]\nProgramName = a=b ; c \n", "a=b ; c"},
        {"[Preferences]\nProgramName=\"  Quoted, name  \"\n", "  Quoted, name  "},
        {"\xEF\xBB\xBF[preferences]\nPROGRAMNAME=Case\n", "Case"},
        {"; a comment\n[Other]\nProgramName=Wrong\n[Preferences]\nProgramName=Right\nProgramName=Later\n", "Right"},
        {"[Preferences]\nProgramName=\n", "Sitelark"},
        {"[Preferences]\nOtherKey=x\n", "Sitelark"},
        {"ProgramName=Outside\n", "Sitelark"},
        {"", "Sitelark"},
        {"[Preferences]\nProgramName=Sitelark \xC3\xA9t\xC3\xA9\n", "Sitelark \xC3\xA9t\xC3\xA9"},
    };
    TempDir dir;
    for (const auto &c : cases)
        EXPECT_EQ(programName(writeIni(dir, c.file)), QString::fromUtf8(c.expected)) << c.file;
}

TEST(IniFileReader, MissingFileReadsAsEmpty)
{
    TempDir dir;
    IniFileReader reader(dir.file(QStringLiteral("program.ini")));
    EXPECT_FALSE(reader.Exists());
    EXPECT_EQ(programName(dir.file(QStringLiteral("program.ini"))), QStringLiteral("Sitelark"));
}

TEST(IniFileReader, NeverChangesTheFile)
{
    TempDir dir;
    const QByteArray text = "[Preferences]\nProgramName=C:\\x, y\n";
    const QString path = writeIni(dir, text);
    // The result is not needed; the test only checks that reading left the file's bytes as they
    // were.
    programName(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
}
