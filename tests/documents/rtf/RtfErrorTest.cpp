/*
 * Checks that the RTF reader refuses broken input when reading strictly and leaves the target
 * document empty. It also checks that lenient reading recovers a document that writes and reads
 * back equal. readStrict is the shared helper: it reads into a document pre-filled with three
 * paragraphs, so a failed read that leaves anything behind differs from a default document. The
 * tests cover fixtures cut short at each length, a table of malformed texts, limits on nesting,
 * picture size and repeated words, and the editor refusing a bad buffer.
 */
#include "RtfTestSupport.h"

#include "documents/RtfEditor.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

// Returns whether reading with the given options succeeds. When asked, the error receives the
// reader's message whether or not the read succeeded.
bool readStrict(const QByteArray &rtf, QString *error = nullptr, RtfReaderOptions options = RtfReaderOptions())
{
    RtfReader reader(options);
    RtfDocument doc;
    RtfDocument untouched;
    doc.paragraphs.resize(3); // must be emptied on failure
    const bool ok = reader.Read(rtf, &doc);
    if (error)
        *error = reader.ErrorString();
    if (!ok) {
        // A failed read must leave the document equal to a default one: the three preset
        // paragraphs are gone and nothing half-read is kept.
        EXPECT_TRUE(doc == untouched);
    }
    return ok;
}

TEST(RtfErrors, CutShortAtEveryLength)
{
    for (const char *name : {"report-text.rtf", "word-document.rtf"}) {
        const QByteArray full = readFixture(QString::fromLatin1(name));
        ASSERT_FALSE(full.isEmpty());
        // The fixtures end "}" CR LF; every shorter text misses the last brace.
        const qsizetype lastBrace = full.lastIndexOf('}');
        // n runs up to and including the index of the last brace. The longest cut,
        // left(lastBrace), is the whole text minus that brace and its line end, and n == 0 gives
        // an empty text.
        for (qsizetype n = 0; n <= lastBrace; ++n) {
            const QByteArray cut = full.left(n);
            QString error;
            EXPECT_FALSE(readStrict(cut, &error)) << name << " cut at " << n;
            EXPECT_FALSE(error.isEmpty());
            // Lenient reading closes what is open; what it gives is a sound
            // document that survives a round trip.
            RtfReaderOptions lenient;
            lenient.lenient = true;
            // Lenient parsing may still return nothing, as for the empty cut, so only a returned
            // document is round-tripped.
            const auto doc = RtfReader::Parse(cut, nullptr, lenient);
            if (doc) {
                const auto again = RtfReader::Parse(RtfWriter::Write(*doc));
                ASSERT_TRUE(again) << name << " cut at " << n;
                EXPECT_TRUE(*again == *doc) << name << " cut at " << n << "\n" << dumpDocument(*doc);
            }
        }
        // The whole fixture, with its closing brace and line end, must read strictly.
        EXPECT_TRUE(readStrict(full));
    }
}

TEST(RtfErrors, MalformedTexts)
{
    const struct {
        QByteArray rtf;
        bool strictOk;
        bool lenientOk;
        const char *lenientText; // plain text when lenient reading succeeds
    } cases[] = {
        {"{\\rtf1 a}", true, true, "a"},
        {"{\\rtf1 a}\r\n\0\0", true, true, "a"},
        {"{\\rtf1 a}}", false, true, "a"},           // a brace too many
        {"{\\rtf1 a} b", false, true, "a b"},         // text after the end
        {"{\\rtf1 {a}", false, true, "a"},            // a group left open
        {"{\\rtf1 a\\par}}}{\\b b}", false, true, "a\r\nb"},
        {"", false, false, ""},
        {"hello", false, false, ""},
        {"{\\rtf", false, true, ""},
        {"{\\rtfx}", false, false, ""},
        {"{\\rtf1 \\fs99999999999 x}", false, false, ""},
        {"{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefgh x}", false, false, ""},
        {"{\\rtf1 \\bin999 x}", false, false, ""},
        {"{\\rtf1 \\'", false, false, ""},
        {"{\\rtf1 x\\", false, false, ""},
    };
    // PlainText joins paragraphs with CR LF, as in "a\r\nb". Text after the closing brace joins
    // the last paragraph, as in "a b".
    for (const auto &c : cases) {
        EXPECT_EQ(readStrict(c.rtf), c.strictOk) << c.rtf.toStdString();
        RtfReaderOptions lenient;
        lenient.lenient = true;
        const auto doc = RtfReader::Parse(c.rtf, nullptr, lenient);
        EXPECT_EQ(doc.has_value(), c.lenientOk) << c.rtf.toStdString();
        if (doc) {
            EXPECT_EQ(doc->PlainText(), QString::fromLatin1(c.lenientText)) << c.rtf.toStdString();
        }
    }
}

TEST(RtfErrors, SizesAreBounded)
{
    // Deep nesting.
    QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}";
    QString error;
    EXPECT_FALSE(readStrict(deep, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nested")));

    // A picture larger than allowed, as hex and as \bin.
    RtfReaderOptions small;
    // maxPicture counts the picture's bytes. The hex 01020304 is four bytes and passes. Five hex
    // pairs, or \bin5 with five raw bytes, exceed it.
    small.limits.maxPicture = 4;
    EXPECT_TRUE(readStrict("{\\rtf1{\\pict\\pngblip 01020304}}", nullptr, small));
    EXPECT_FALSE(readStrict("{\\rtf1{\\pict\\pngblip 0102030405}}", nullptr, small));
    EXPECT_FALSE(readStrict("{\\rtf1{\\pict\\pngblip\\bin5 abcde}}", nullptr, small));

    // Repeated property words do not pile up.
    QByteArray repeated = "{\\rtf1 ";
    // 20,000 repetitions of the same two words must leave a single copy of each in the run's kept
    // words.
    for (int i = 0; i < 20000; ++i)
        repeated += "\\strike\\lang1033";
    repeated += " x}";
    const auto doc = RtfReader::Parse(repeated);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->paragraphs[0].items[0].format.extra, QByteArray("\\strike\\lang1033"));

    // Many unknown words in the header stay where they were and nothing breaks.
    QByteArray words = "{\\rtf1 ";
    // 20,000 distinct unknown words, each with its own number, must still read strictly.
    for (int i = 0; i < 20000; ++i)
        words += "\\zzz" + QByteArray::number(i);
    words += "}";
    EXPECT_TRUE(readStrict(words));
}

TEST(RtfErrors, EditorRefusesBrokenRtfAndStaysEmpty)
{
    RtfEditor editor;
    editor.InputString(QStringLiteral("old"));
    // \bin50 asks for 50 raw bytes where fewer follow. The text typed before the failed load must
    // be gone afterwards.
    EXPECT_FALSE(editor.LoadFromBuffer("{\\rtf1 \\bin50 short}"));
    EXPECT_FALSE(editor.LoadError().isEmpty());
    EXPECT_TRUE(editor.Document().paragraphs.empty());
    EXPECT_TRUE(editor.Document().PlainText().isEmpty());
}

} // namespace
