/*
 * Checks the handheld's binary exchange files against byte strings written out by hand: reading
 * the project listing and survey lists, reading the survey file header, and writing the
 * questionnaire list and macro files. Name lists come back with a Complete flag, so the tests cut
 * and corrupt the bytes and expect the flag to drop while only whole entries survive. List names
 * are UTF-16 units, while the header path is single-byte text read as Windows-1252, from which the
 * questionnaire name is cut. Fixed device paths are compared as whole strings.
 */
#include "exchange/DeviceMacroFile.h"
#include "exchange/DeviceQuestionnaireList.h"
#include "exchange/DeviceSurveyList.h"
#include "exchange/ProjectListingFile.h"
#include "exchange/SurveyFileHeader.h"

#include <gtest/gtest.h>

namespace {

// Bytes written out by hand from the layouts, as hex with optional blanks
// and bars for reading.
QByteArray Hex(const char *text)
{
    QByteArray digits(text);
    // Blanks and bars only make the literals easier to read; removing them leaves the pairs of hex
    // digits that fromHex turns into bytes.
    digits.replace(' ', "").replace('|', "");
    return QByteArray::fromHex(digits);
}

TEST(DeviceFilesTest, ProjectListingGoldenBytes)
{
    // The layout as these bytes show it: a 32-bit little-endian entry count, then for each entry a
    // length in UTF-16 units with no terminator (6 for "Site A"), the units, and a 32-bit number
    // (7).
    const DeviceNameListRead read = ProjectListingFile::Read(
        Hex("01 00 00 00 | 06 00 00 00 53 00 69 00 74 00 65 00 20 00 41 00 | 07 00 00 00"));
    EXPECT_TRUE(read.Complete);
    ASSERT_EQ(read.Entries.size(), 1);
    EXPECT_EQ(read.Entries[0].Name, QStringLiteral("Site A"));
    EXPECT_EQ(read.Entries[0].Number, 7);
}

TEST(DeviceFilesTest, SurveyListGoldenBytes)
{
    const QByteArray bytes = Hex("02 00 00 00 | 02 00 00 00 53 00 31 00 | 01 00 00 00"
                                 "            | 02 00 00 00 53 00 32 00 | 0C 00 00 00");
    const DeviceNameListRead read = DeviceSurveyList::Read(bytes);
    EXPECT_TRUE(read.Complete);
    // The survey list has the same layout as the project listing, so DeviceNameList::Write must
    // give back exactly the bytes that were read.
    EXPECT_EQ(read.Entries, (QList<DeviceNameEntry>{{QStringLiteral("S1"), 1}, {QStringLiteral("S2"), 12}}));
    EXPECT_EQ(DeviceNameList::Write(read.Entries), bytes);
    // A zero count is a whole file, not a cut one.
    const DeviceNameListRead empty = DeviceSurveyList::Read(Hex("00 00 00 00"));
    EXPECT_TRUE(empty.Complete);
    EXPECT_TRUE(empty.Entries.isEmpty());
}

TEST(DeviceFilesTest, NamesAreFullUtf16)
{
    struct Case {
        const char *what;
        const char *bytes;
        QString name;
    };
    // Unpaired surrogates decode to U+FFFD instead of failing the read, and a surrogate pair
    // counts as two units for one character.
    const Case cases[] = {
        // The low byte alone would give "A", "\" and "/" here.
        {"L with stroke, S with circumflex", "03 00 00 00 41 01 5C 01 2F 01", QStringLiteral(u"\u0141\u015C\u012F")},
        {"A with macron is no terminator", "02 00 00 00 00 01 41 00", QStringLiteral(u"\u0100A")},
        {"a surrogate pair", "02 00 00 00 3D D8 00 DE", QStringLiteral(u"\U0001F600")},
        {"an unpaired high surrogate", "02 00 00 00 3D D8 41 00", QStringLiteral(u"\uFFFDA")},
        {"an unpaired low surrogate", "01 00 00 00 00 DE", QStringLiteral(u"\uFFFD")},
        {"an empty name", "00 00 00 00", QString()},
    };
    for (const Case &c : cases) {
        // Each name becomes the only entry of a listing with number 5; reading 5 back shows the
        // reader stayed aligned after odd units, because the length counts units.
        QByteArray bytes = Hex("01 00 00 00") + Hex(c.bytes) + Hex("05 00 00 00");
        const DeviceNameListRead read = ProjectListingFile::Read(bytes);
        ASSERT_TRUE(read.Complete) << c.what;
        ASSERT_EQ(read.Entries.size(), 1) << c.what;
        EXPECT_EQ(read.Entries[0].Name, c.name) << c.what;
        EXPECT_EQ(read.Entries[0].Number, 5) << c.what;
    }
    // Names that are whole UTF-16 come back as written.
    const QList<DeviceNameEntry> entries{{QStringLiteral(u"\u0141\u00F3d\u017A"), 1},
                                         {QStringLiteral(u"\u015Cite"), 2}};
    // Writing and reading back must round-trip names that are whole UTF-16.
    EXPECT_EQ(ProjectListingFile::Read(DeviceNameList::Write(entries)).Entries, entries);
}

TEST(DeviceFilesTest, CutOrOversizedFilesEndWithAnError)
{
    const QByteArray listing = DeviceNameList::Write({{QStringLiteral("Site A"), 7}, {QStringLiteral("B"), 8}});
    // Every proper prefix, from empty up to one byte short, must leave Complete false, and an
    // entry may come back only if it was whole before the cut, which here can only be "Site A".
    for (qsizetype cut = 0; cut < listing.size(); ++cut) {
        const DeviceNameListRead read = ProjectListingFile::Read(listing.left(cut));
        EXPECT_FALSE(read.Complete) << "cut at " << cut;
        for (const DeviceNameEntry &entry : read.Entries)
            EXPECT_TRUE(entry.Name == QStringLiteral("Site A")) << "cut at " << cut;
    }
    // A header as built here: a 32-bit byte length (11), that many single-byte path characters,
    // and a 32-bit question count (42).
    const QByteArray header = Hex("0B 00 00 00") + QByteArray("\\a\\Tank.qtn") + Hex("2A 00 00 00");
    ASSERT_TRUE(SurveyFileHeader::Read(header));
    for (qsizetype cut = 0; cut < header.size(); ++cut)
        EXPECT_FALSE(SurveyFileHeader::Read(header.left(cut))) << "cut at " << cut;

    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Counts and lengths are signed 32-bit values; a negative one, or one promising more than the
    // remaining bytes, ends the read with no entries (0x3FFFFFFF units would need twice that many
    // bytes).
    const Case lists[] = {
        {"negative count", Hex("FF FF FF FF")},
        {"count beyond the bytes", Hex("FF FF FF 7F 00 00 00 00 00 00 00 00")},
        {"negative name length", Hex("01 00 00 00 FF FF FF FF 00 00 00 00")},
        {"name length beyond the bytes", Hex("01 00 00 00 FF FF FF 3F 00 00 00 00")},
    };
    for (const Case &c : lists) {
        const DeviceNameListRead read = DeviceSurveyList::Read(c.bytes);
        EXPECT_FALSE(read.Complete) << c.what;
        EXPECT_TRUE(read.Entries.isEmpty()) << c.what;
    }
    // The path length limit is 259 bytes: 260 is refused even though all 260 bytes and the count
    // follow.
    const Case headers[] = {
        {"negative length", Hex("FF FF FF FF 00 00 00 00")},
        {"length over 259", Hex("04 01 00 00") + QByteArray(260, 'a') + Hex("01 00 00 00")},
        {"length beyond the file", Hex("10 00 00 00 61 62 63 00 00 00 00")},
    };
    for (const Case &c : headers)
        EXPECT_FALSE(SurveyFileHeader::Read(c.bytes)) << c.what;
}

TEST(DeviceFilesTest, SurveyHeaderReadsThePathAsWindows1252)
{
    // 252 bytes plus the 7 of backslash, M, 0x9C and .qtn make exactly 259, the largest accepted
    // length; byte 0x9C must read as U+0153, as in Windows-1252.
    const QByteArray path = QByteArray(252, 'x') + QByteArray("\\M\x9C.qtn"); // 259 bytes
    ASSERT_EQ(path.size(), 259);
    const std::optional<SurveyFileHeader> header =
        SurveyFileHeader::Read(Hex("03 01 00 00") + path + Hex("2A 00 00 00 FF FF"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Path, QString(252, u'x') + QStringLiteral(u"\\M\u0153.qtn"));
    EXPECT_EQ(header->QuestionCount, 42);
    EXPECT_EQ(SurveyFileHeader::QuestionnaireName(header->Path), QStringLiteral(u"M\u0153"));
    // A zero length gives an empty path, and the count is still read.
    const std::optional<SurveyFileHeader> empty = SurveyFileHeader::Read(Hex("00 00 00 00 03 00 00 00"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Path, QString());
    EXPECT_EQ(empty->QuestionCount, 3);
}

TEST(DeviceFilesTest, QuestionnaireNameFromTheHeaderPath)
{
    struct Case {
        const char *path;
        const char *name;
    };
    // The name is what lies between the last backslash and a final .qtn; with no backslash, no
    // such suffix or nothing before it the result is empty, and a dot in a folder name does not
    // count.
    const Case cases[] = {
        {"\\a\\Tank.qtn", "Tank"},
        {"\\a\\Tank.v2.qtn", "Tank.v2"},
        {"Tank.qtn", ""},
        {"\\a\\Tank", ""},
        {"\\a.b\\Tank", ""},
        {"\\Program Files\\Velmora\\Sitelark\\Questionnaire\\UST Survey.qtn", "UST Survey"},
        {"\\a\\.qtn", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SurveyFileHeader::QuestionnaireName(QString::fromLatin1(c.path)), QString::fromLatin1(c.name))
            << c.path;
}

TEST(DeviceFilesTest, QuestionnaireListGoldenBytes)
{
    // Each entry is written as a unit length with no terminator (8 for Tank.qtn), the units, then
    // a 32-bit value that is 0 for the first entry and 1 for the second in the case below.
    EXPECT_EQ(DeviceQuestionnaireList::Write({QStringLiteral("Tank.qtn")}),
              Hex("01 00 00 00 08 00 00 00 54 00 61 00 6E 00 6B 00 2E 00 71 00 74 00 6E 00 00 00 00 00"));
    EXPECT_EQ(DeviceQuestionnaireList::Write({}), Hex("00 00 00 00"));
    EXPECT_EQ(DeviceQuestionnaireList::Write({QStringLiteral("a.qtn"), QStringLiteral(u"\u0141.qtn")}),
              Hex("02 00 00 00 | 05 00 00 00 61 00 2E 00 71 00 74 00 6E 00 | 00 00 00 00"
                  "            | 05 00 00 00 41 01 2E 00 71 00 74 00 6E 00 | 01 00 00 00"));
    EXPECT_EQ(DeviceQuestionnaireList::Path(),
              QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Questionnaire\\QuestionnaireList.txt"));
}

TEST(DeviceFilesTest, MacroFileGoldenBytes)
{
    // Here the length counts a terminating zero unit: "ab" is 3 units, and the empty string is 1,
    // a lone zero.
    EXPECT_EQ(DeviceMacroFile::Write({QStringLiteral("ab"), QString()}),
              Hex("02 00 00 00 | 03 00 00 00 61 00 62 00 00 00 | 01 00 00 00 00 00"));
    EXPECT_EQ(DeviceMacroFile::Write({}), Hex("00 00 00 00"));
    EXPECT_EQ(DeviceMacroFile::Path(QStringLiteral("Tanks")),
              QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Questionnaire\\Macros\\Tanks.mcr"));
}

TEST(DeviceFilesTest, DevicePaths)
{
    EXPECT_EQ(ProjectListingFile::Path(), QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Projects\\ZizudOESA.main"));
    // The project number names both the folder and the list file; SurveyPath adds the survey
    // number, so 7 and 12 give prj7\prj7Survey12.esa.
    EXPECT_EQ(DeviceSurveyList::Path(7), QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Projects\\prj7\\prj7.prj"));
    EXPECT_EQ(DeviceSurveyList::SurveyPath(7, 12),
              QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Projects\\prj7\\prj7Survey12.esa"));
}

} // namespace
