/*
 * Tests MacroFile's binary macro format through in-memory QBuffer round trips and through real
 * files. Write and Import are checked against a golden byte layout. They are also checked against
 * truncated streams and oversized counts, each of which must refuse the whole file, and against
 * section names the handheld cannot hold as files. Save and Load are checked on disk: a failed
 * save must leave the previous file as it was and name the path, while a missing file fails on
 * load without any message.
 */
#include "common/TempDir.h"
#include "common/TestFiles.h"
#include "projects/MacroFile.h"
#include "questionnaires/HandheldFileName.h"
#include "questionnaires/GoldenBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Converts UTF-8 literals so that accented characters and control characters in the test data
// reach QString unchanged.
QString S(const char *text) { return QString::fromUtf8(text); }

// Builds the four-byte count fields spliced into the hand-made streams below in place of a valid
// count.
QByteArray Le32(quint32 v) { return GoldenBytes::Le32(v); }

// Section "A" with x, y, z and section "B" with none.
QByteArray GoldenFile()
{
    // This is the expected output of writing the sections built in the first test below. The same
    // bytes are compared both ways: as Write's output and as Import's input.
    return QByteArray::fromHex("02000000"
                               "0200000041000000"
                               "03000000"
                               "0200000078000000"
                               "0200000079000000"
                               "020000007a000000"
                               "0200000042000000"
                               "00000000");
}

// Writes into a QBuffer over a local array, so the output can be compared without touching the
// disk.
QByteArray Written(const std::vector<SMacroText> &sections)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    MacroFile::Write(buffer, sections);
    return bytes;
}

// Takes the bytes by value because QBuffer needs a non-const array to read from.
MacroFile::Imported Imported(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return MacroFile::Import(buffer);
}

// Returns an empty array when the file cannot be opened, so a missing file simply compares unequal
// to the golden bytes.
QByteArray Contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(MacroFile, GoldenBytes)
{
    const std::vector<SMacroText> sections{{S("A"), {S("x"), S("y"), S("z")}}, {S("B"), {}}};
    const QByteArray bytes = Written(sections);
    // The size 52 follows from the record rule stated in the next test: a 4-byte count, then two
    // bytes per UTF-16 unit including a trailing zero unit. That gives a 4-byte section count,
    // then 8 + 4 for A's name record and text count, 3 * 8 for x, y and z, and 8 + 4 for B: 4 + 12
    // + 24 + 12 = 52.
    EXPECT_EQ(bytes.size(), 52);
    EXPECT_EQ(bytes.toHex(), GoldenFile().toHex());

    const auto read = Imported(GoldenFile());
    ASSERT_TRUE(read.outcome.Ok());
    // A successful import carries no message, so there is nothing to show the user.
    EXPECT_FALSE(read.outcome.HasMessage());
    EXPECT_EQ(read.sections, sections);
}

TEST(MacroFile, LineBreaksAndAccentsSurviveTheRoundTrip)
{
    const std::vector<SMacroText> sections{
        {S("Caf\u00e9"), {S("line one\r\nline two"), S(""), S("\u00e0 la carte")}}, {S("Empty"), {}}};
    const QByteArray bytes = Written(sections);
    // "é" is one UTF-16 unit: the name's record is 4 + 2 * 5 bytes.
    EXPECT_EQ(bytes.mid(4, 14).toHex(), (Le32(5) + QByteArray::fromHex("430061006600e9000000")).toHex());
    // CR LF is written as its two units.
    EXPECT_EQ(bytes.mid(22, 4 + 2 * 19).toHex(),
              (Le32(19) + QByteArray::fromHex("6c0069006e00650020006f006e0065000d000a00"
                                              "6c0069006e0065002000740077006f000000")).toHex());
    // The empty text between the other two must come back as an empty entry, not be dropped.
    const auto read = Imported(bytes);
    ASSERT_TRUE(read.outcome.Ok());
    EXPECT_EQ(read.sections, sections);
}

TEST(MacroFile, BrokenFilesAreRefusedWhole)
{
    std::vector<std::pair<std::string, QByteArray>> cases;
    const QByteArray golden = GoldenFile();
    // Every proper prefix, from zero bytes up to one byte short of the whole, must be refused;
    // only the full length parses.
    for (int n = 0; n < golden.size(); ++n)
        cases.push_back({"cut at " + std::to_string(n), golden.left(n)});
    // The rest of the file stays intact here, so only the bad count can cause the refusal.
    cases.push_back({"section count -1", Le32(0xFFFFFFFFu) + golden.mid(4)});
    cases.push_back({"section count 0x7FFFFFFF", Le32(0x7FFFFFFFu) + golden.mid(4)});
    // Replaces the four bytes at offsets 12 to 15, which the case label names the first section's
    // text count, and keeps everything around them.
    cases.push_back({"text count 0x7FFFFFFF", golden.left(12) + Le32(0x7FFFFFFFu) + golden.mid(16)});
    cases.push_back({"text count -1", golden.left(12) + Le32(0xFFFFFFFFu) + golden.mid(16)});
    // A record over the limit, followed by enough bytes to hold it.
    cases.push_back({"string count 255001",
                     Le32(1) + Le32(255001) + QByteArray(2 * 255001, 'a') + Le32(0)});
    // The name claims 100 units, that is 200 bytes, but only 20 bytes follow.
    cases.push_back({"name record longer than the file", Le32(1) + Le32(100) + QByteArray(20, 'a') + Le32(0)});
    // A section count read smaller than the sections present must not drop the rest.
    cases.push_back({"section count 0", Le32(0) + golden.mid(4)});
    cases.push_back({"bytes after the last section", golden + QByteArray(1, '\0')});
    // Every case expects the same error text and an empty result, so a partly read file never
    // yields any sections.
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        const auto read = Imported(bytes);
        EXPECT_FALSE(read.outcome.Ok());
        EXPECT_EQ(read.outcome.Text(), S("Cannot read Macro file."));
        EXPECT_EQ(read.outcome.Caption(), S("Error"));
        EXPECT_EQ(read.outcome.MessageIcon(), Outcome::ErrorIcon);
        EXPECT_TRUE(read.sections.empty());
    }
    // Exactly the limit is a valid record.
    const auto atLimit = Imported(Le32(1) + Le32(2) + QByteArray::fromHex("41000000") + Le32(1) + Le32(255000)
                                  + QByteArray(2 * 254999, 'b') + QByteArray(2, '\0'));
    ASSERT_TRUE(atLimit.outcome.Ok());
    ASSERT_EQ(atLimit.sections.size(), 1u);
    // The count of 255000 units includes the trailing zero unit: 2 * 254999 bytes of 'b' plus two
    // zero bytes give 254999 characters.
    EXPECT_EQ(atLimit.sections[0].Texts.front().size(), 254999);
}

TEST(MacroFile, ImportedNamesAreMadeUniqueAndThoseTheHandheldCannotHoldAreRefused)
{
    // Names that differ only in case count as one: the handheld would hold
    // them as one file.
    const auto read =
        Imported(Written({{S("A"), {S("1")}}, {S("A"), {S("2")}}, {S("A (1)"), {}}, {S("a"), {}}, {S("b"), {}}}));
    ASSERT_TRUE(read.outcome.Ok());
    // Clashes are resolved in file order against the names already kept. The second 'A' becomes 'A
    // (1)', which pushes the stored 'A (1)' on to 'A (1) (1)'. 'a' skips 'a (1)' because it
    // matches 'A (1)' when case is ignored, and so ends at 'a (2)'.
    const std::vector<SMacroText> expected{
        {S("A"), {S("1")}}, {S("A (1)"), {S("2")}}, {S("A (1) (1)"), {}}, {S("a (2)"), {}}, {S("b"), {}}};
    EXPECT_EQ(read.sections, expected);

    // Names with '#', an inner full stop or an accent are kept unchanged.
    for (const char *fine : {"Tank #2", "Misc. notes", "Caf\u00e9"}) {
        SCOPED_TRACE(fine);
        const auto kept = Imported(Written({{S("Fine"), {}}, {S(fine), {S("t")}}}));
        ASSERT_TRUE(kept.outcome.Ok()) << kept.outcome.Text().toStdString();
        EXPECT_EQ(kept.sections, (std::vector<SMacroText>{{S("Fine"), {}}, {S(fine), {S("t")}}}));
    }

    // A section the handheld could not hold as a file would fail the next
    // export: the whole file is refused, naming the section and the reason.
    const std::string tooLong(260 - HandheldFileName::MacroFolder().size() - 4, 'n');
    const struct {
        std::string name;
        const char *reason;
    } odd[] = {
        {"C:\\x", "contains ':' and cannot be"},
        {"a/b", "contains '/' and cannot be"},
        {"what?", "contains '?' and cannot be"},
        {"tab\there", "contains a control character and cannot be"},
        {"Misc.", "ends with a blank or a full stop and cannot be"},
        {"tail ", "ends with a blank or a full stop and cannot be"},
        {".", "cannot be"},
        {tooLong, "is too long for"},
    };
    // Each bad name is the second section, so one bad name refuses the whole file, even though the
    // first section is valid. The tooLong name is sized so that the folder, the name and four more
    // characters reach 260.
    for (const auto &c : odd) {
        SCOPED_TRACE(c.name);
        const auto refused = Imported(Written({{S("Fine"), {}}, {S(c.name.c_str()), {S("t")}}}));
        EXPECT_FALSE(refused.outcome.Ok());
        EXPECT_EQ(refused.outcome.Text(), S("Cannot import the macro file: macro section '%1' %2 a file name on the handheld.")
                                              .arg(S(c.name.c_str()), S(c.reason)));
        EXPECT_EQ(refused.outcome.Caption(), S("Error"));
        EXPECT_EQ(refused.outcome.MessageIcon(), Outcome::ErrorIcon);
        EXPECT_TRUE(refused.sections.empty());
    }
    // Made unique, a name at the limit grows past it.
    const std::string longest(tooLong.size() - 1, 'n');
    // Both sections carry the longest accepted name; the second gains ' (1)' and passes the limit,
    // so the name check must run after names are made unique.
    const auto grown = Imported(Written({{S(longest.c_str()), {}}, {S(longest.c_str()), {}}}));
    EXPECT_FALSE(grown.outcome.Ok());
    EXPECT_TRUE(grown.outcome.Text().contains(S(" (1)' is too long"))) << grown.outcome.Text().toStdString();

    // A null QString as the name gets its own message rather than a file-name reason.
    const auto refused = Imported(Written({{S("Fine"), {}}, {QString(), {S("t")}}}));
    EXPECT_FALSE(refused.outcome.Ok());
    EXPECT_EQ(refused.outcome.Text(), S("Cannot import the macro file: a macro section has no name."));
    EXPECT_EQ(refused.outcome.Caption(), S("Error"));
    EXPECT_EQ(refused.outcome.MessageIcon(), Outcome::ErrorIcon);
    EXPECT_TRUE(refused.sections.empty());
}

TEST(MacroFile, SaveReplacesWholeOrReportsTheFile)
{
    TempDir dir;
    const QString path = dir.file(S("macros.mcb"));
    const std::vector<SMacroText> sections{{S("A"), {S("x"), S("y"), S("z")}}, {S("B"), {}}};
    const auto saved = MacroFile::Save(path, sections);
    EXPECT_TRUE(saved.Ok());
    // Save writes exactly the bytes that Write produces.
    EXPECT_EQ(Contents(path), GoldenFile());

    const auto loaded = MacroFile::Load(path);
    ASSERT_TRUE(loaded.outcome.Ok());
    EXPECT_EQ(loaded.sections, sections);

    // Into a folder that does not exist, and onto a folder.
    for (const QString &target : {dir.file(S("missing/macros.mcb")), dir.path()}) {
        SCOPED_TRACE(target.toStdString());
        const auto failed = MacroFile::Save(target, sections);
        EXPECT_FALSE(failed.Ok());
        EXPECT_EQ(failed.Caption(), S("Write Error"));
        EXPECT_EQ(failed.MessageIcon(), Outcome::ErrorIcon);
        // The message must name the target with native separators, as QDir::toNativeSeparators
        // gives them.
        EXPECT_TRUE(failed.Text().contains(QDir::toNativeSeparators(target))) << failed.Text().toStdString();
    }
    // A text too long for a record leaves the old file as it was.
    const auto tooLong = MacroFile::Save(path, {{S("A"), {QString(300000, QLatin1Char('x'))}}});
    // 300000 characters exceed the 255000-unit record limit that import enforces. The file still
    // holding the golden bytes shows that the old file was neither replaced nor truncated.
    EXPECT_FALSE(tooLong.Ok());
    EXPECT_EQ(tooLong.Caption(), S("Write Error"));
    EXPECT_EQ(Contents(path), GoldenFile());
}

TEST(MacroFile, UnopenableFileIsIgnoredSilently)
{
    TempDir dir;
    // A file that does not exist fails with no message, so a missing macro file is never reported
    // to the user.
    const auto none = MacroFile::Load(dir.file(S("none.mcb")));
    EXPECT_FALSE(none.outcome.Ok());
    EXPECT_FALSE(none.outcome.HasMessage());

    // A truncated file, by contrast, fails with the read error text.
    const auto broken = MacroFile::Load(TestFiles::Write(dir.file(S("cut.mcb")), GoldenFile().left(30)));
    EXPECT_FALSE(broken.outcome.Ok());
    EXPECT_EQ(broken.outcome.Text(), S("Cannot read Macro file."));
}
