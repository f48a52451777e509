/*
 * Checks CompactText, which holds a text either in a one-byte Latin-1 form or in a wide form,
 * against QString. Each sample must give back the same characters, size, emptiness and form. Parts
 * and joins must equal what QString's mid and + give, and equality goes by characters, not by
 * form. The same texts then go through RtfEmitter in both forms and are compared byte for byte.
 * They are also read from RTF where runs change form halfway, and joined by
 * RtfDocument::Normalize.
 */
#include "RtfTestSupport.h"

#include "documents/CompactText.h"
#include "documents/RtfCodePage.h"
#include "documents/RtfDocument.h"
#include "documents/RtfEmitter.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

// One test text with the form CompactText must choose for it: latin1 is true only when every
// character is at most U+00FF, so the empty text counts as Latin-1.
struct Sample {
    const char *name;
    QString text;
    bool latin1;
};

const std::vector<Sample> &samples()
{
    // Built once on first call and returned by reference for every loop that uses it. The wide
    // entries put the wide character in the middle, at the end, as a surrogate pair and in every
    // place.
    static const std::vector<Sample> s = {
        {"empty", QString(), true},
        {"ascii", QStringLiteral("The site inspection"), true},
        {"latin1", QStringLiteral("caf\u00e9 na\u00efve \u00ff\u00a0"), true},
        {"euro", QStringLiteral("5 \u20ac and more"), false},
        {"wide at the end", QStringLiteral("caf\u00e9 \u03a9"), false},
        {"surrogate pair", QStringLiteral("a \U0001F600 b"), false},
        {"only wide", QStringLiteral("\u4e2d\u6587"), false},
    };
    return s;
}

TEST(CompactText, HoldsEveryTextAsItWasGiven)
{
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.name);
        const CompactText t(s.text);
        EXPECT_EQ(t.toString(), s.text);
        // size counts UTF-16 units as QString does: "a 😀 b" is 6, with the emoji taking two units.
        EXPECT_EQ(t.size(), s.text.size());
        EXPECT_EQ(t.isEmpty(), s.text.isEmpty());
        EXPECT_EQ(t.IsLatin1(), s.latin1);
        EXPECT_TRUE(t == s.text);
        EXPECT_EQ(t, CompactText(s.text));
        // Each index is checked, so the two units of a surrogate pair must come back one by one,
        // just as QString gives them.
        for (qsizetype i = 0; i < s.text.size(); ++i)
            EXPECT_EQ(t.at(i), s.text.at(i)) << i;
        // The leading x shows that AppendTo adds after what is already there rather than replacing
        // it.
        QString appended = QStringLiteral("x");
        t.AppendTo(appended);
        EXPECT_EQ(appended, QStringLiteral("x") + s.text);
        const CompactText copy = t; // shares the characters
        EXPECT_EQ(copy.toString(), s.text);
    }
    // The raw byte 0xE9 must be read as the character of the same value, U+00E9.
    const QByteArray bytes("caf\xe9", 4);
    EXPECT_EQ(CompactText::FromLatin1(std::string_view(bytes.constData(), 4)).toString(), QStringLiteral("caf\u00e9"));
}

// One character past Latin-1 at any place of a text, in the whole groups the
// check reads or in the characters after them, makes the text wide; the
// highest Latin-1 character does not.
TEST(CompactText, OneWideCharacterAnywhereMakesTheTextWide)
{
    // Each length from 1 to 9 and each position. U+00FF is the control case that must stay
    // Latin-1; U+0100 is the lowest wide character.
    for (qsizetype length = 1; length <= 9; ++length) {
        for (qsizetype at = 0; at < length; ++at) {
            for (const char16_t odd : {u'\u00ff', u'\u0100', u'\u20ac', u'\uff00'}) {
                SCOPED_TRACE(testing::Message() << "length " << length << ", " << int(odd) << " at " << at);
                QString text(length, QLatin1Char('a'));
                text[at] = QChar(odd);
                const bool latin1 = odd <= 0xFF;
                EXPECT_EQ(CompactText::FitsLatin1(text), latin1);
                EXPECT_EQ(CompactText(text).IsLatin1(), latin1);
                // Appending a wide view to a Latin-1 text must widen it just as construction does.
                EXPECT_EQ(CompactText(QStringLiteral("b")).append(QStringView(text)).IsLatin1(), latin1);
                EXPECT_EQ(CompactText(text).toString(), text);
            }
        }
    }
    // An empty view counts as Latin-1.
    EXPECT_TRUE(CompactText::FitsLatin1(QStringView()));
}

TEST(CompactText, PartsAndJoinsAreTheTextsQStringGives)
{
    struct Case {
        QString text;
        // n follows QString::mid: -1 means to the end, and a count past the end is clipped.
        qsizetype from, n;
    };
    const Case parts[] = {
        {QStringLiteral("caf\u00e9 au lait"), 2, 4},
        {QStringLiteral("caf\u00e9 au lait"), 5, -1},
        {QStringLiteral("caf\u00e9 au lait"), 0, 100},
        {QStringLiteral("abc \u20ac def"), 0, 4}, // a Latin-1 part of a wide text
        {QStringLiteral("abc \u20ac def"), 3, 3},
        {QStringLiteral("abc \u20ac def"), 6, -1},
        {QStringLiteral("abc"), 3, -1},
        {QStringLiteral("abc"), -2, 2},
    };
    for (const Case &c : parts) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.from) + " " + std::to_string(c.n));
        // from is clamped to 0 for the expected text, so {"abc", -2, 2} must make Mid give "ab".
        const QString expected = c.text.mid(std::max<qsizetype>(c.from, 0), c.n);
        const CompactText part = CompactText(c.text).Mid(c.from, c.n);
        EXPECT_EQ(part.toString(), expected);
        EXPECT_EQ(part, CompactText(expected)); // the part takes the form its characters need
        EXPECT_EQ(part.IsLatin1(), CompactText(expected).IsLatin1());
        QString into;
        // AppendTo with a range must add exactly the characters Mid returns for the same from and
        // n.
        CompactText(c.text).AppendTo(into, c.from, c.n);
        EXPECT_EQ(into, expected);
        CompactText truncated(c.text);
        // truncate keeps the first from characters: 3 on "abc" keeps it whole, and 0 empties the
        // text.
        truncated.truncate(std::max<qsizetype>(c.from, 0));
        EXPECT_EQ(truncated.toString(), c.text.left(std::max<qsizetype>(c.from, 0)));
    }
    // Every ordered pair of the seven samples, 49 in all, including empty with itself and Latin-1
    // with wide in both orders.
    for (const Sample &a : samples()) {
        for (const Sample &b : samples()) {
            SCOPED_TRACE(std::string(a.name) + " + " + b.name);
            const CompactText original(a.text);
            // joined starts as a copy of original; the check at the end of the loop proves += left
            // original unchanged.
            CompactText joined = original;
            joined += CompactText(b.text);
            EXPECT_EQ(joined.toString(), a.text + b.text);
            EXPECT_EQ(joined, CompactText(a.text + b.text));
            CompactText fromView = original;
            // Appending a QStringView must reach the same characters and form as += with a
            // CompactText.
            fromView.append(QStringView(b.text));
            EXPECT_EQ(fromView, joined);
            EXPECT_EQ(original.toString(), a.text); // the copy it was made from stays
        }
    }
}

TEST(CompactText, ComparesByCharactersNotByForm)
{
    struct Case {
        QString a, b;
        bool equal;
    };
    // Pairs cover equal, differing and prefix texts in both forms, and a null QString on either
    // side.
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc"), true},
        {QStringLiteral("abc"), QStringLiteral("abd"), false},
        {QStringLiteral("abc"), QStringLiteral("ab"), false},
        {QStringLiteral("\u00e9"), QStringLiteral("\u00e9"), true},
        {QStringLiteral("\u00e9"), QStringLiteral("e"), false},
        {QStringLiteral("a\u20ac"), QStringLiteral("a\u20ac"), true},
        {QStringLiteral("a\u20ac"), QStringLiteral("a\u00ac"), false}, // same low byte
        {QString(), QString(), true},
        {QString(), QStringLiteral("a"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        // All three operators must agree: == with a CompactText, == with a QString and != with a
        // QStringView.
        EXPECT_EQ(CompactText(c.a) == CompactText(c.b), c.equal);
        EXPECT_EQ(CompactText(c.a) == c.b, c.equal);
        EXPECT_EQ(CompactText(c.a) != QStringView(c.b), !c.equal);
    }
}

// The writer writes Latin-1 texts from their bytes: every text must come
// out exactly as from its UTF-16 form, in every mode and code page.
TEST(CompactText, WritesTheSameRtfAsItsUtf16Form)
{
    const QString texts[] = {
        QStringLiteral("plain words only"),
        QStringLiteral("braces {and} back\\slash"),
        QStringLiteral("a MERGEFIELD Name and M alone at the end M"),
        QStringLiteral("tab\there, no\u00a0break, soft\u00adhyphen, form\x0c" "feed"),
        QStringLiteral("caf\u00e9 \u00ff\x7f\x01 \u20ac"),
        QStringLiteral("Wingdings text: abc"),
    };
    // nullptr leaves the emitter's default code page. The second entry is code page 1252 fetched
    // with the flag true, and the trace names that run "symbol".
    const RtfCodePage *pages[] = {nullptr, RtfCodePage::Get(1252, true)};
    for (const QString &text : texts) {
        for (const RtfCodePage *page : pages) {
            // Mode 0 uses Text. Modes 1 to 3 use ScannerSafeText with its defaults, then with
            // false, then with false twice.
            for (int mode = 0; mode < 4; ++mode) {
                SCOPED_TRACE(text.toStdString() + " mode " + std::to_string(mode) + (page ? " symbol" : ""));
                QByteArray fromView, fromCompact;
                RtfEmitter a(&fromView), b(&fromCompact);
                a.SetCodePage(page);
                b.SetCodePage(page);
                a.Word("f", 0); // text after a word needs its blank
                b.Word("f", 0);
                // Only the fifth text, which holds €, makes a wide CompactText; tab, no-break
                // space, soft hyphen and form feed all fit Latin-1.
                const CompactText compact(text);
                switch (mode) {
                case 0: a.Text(QStringView(text)); b.Text(compact); break;
                case 1: a.ScannerSafeText(QStringView(text)); b.ScannerSafeText(compact); break;
                case 2: a.ScannerSafeText(QStringView(text), false); b.ScannerSafeText(compact, false); break;
                default: a.ScannerSafeText(QStringView(text), false, false); b.ScannerSafeText(compact, false, false); break;
                }
                EXPECT_EQ(fromCompact, fromView);
            }
        }
    }
}

// Runs that turn from Latin-1 to other characters halfway, and fields whose
// display text comes in many pieces, read as one text each.
TEST(CompactText, ReaderCollectsRunsInEitherForm)
{
    struct Case {
        QByteArray rtf;
        QString text;
        RtfInline::Kind kind;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi caf\\'e9 \\u8364? and \\'e9}", QStringLiteral("caf\u00e9 \u20ac and \u00e9"), RtfInline::Text},
        {"{\\rtf1\\ansi \\u937?mega then plain}", QStringLiteral("\u03a9mega then plain"), RtfInline::Text},
        {"{\\rtf1\\ansi plain {still} plain}", QStringLiteral("plain still plain"), RtfInline::Text},
        {"{\\rtf1\\ansi {\\field{\\*\\fldinst{MERGEFIELD Age }}#\\'abAg\\'65\\u8364?\\'bb}}", QStringLiteral("\u00abAge\u20ac\u00bb"),
         RtfInline::Field},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf.toStdString());
        RtfDocument doc;
        ASSERT_TRUE(RtfReader().Read(c.rtf, &doc));
        ASSERT_EQ(doc.paragraphs.size(), 1u);
        ASSERT_EQ(doc.paragraphs[0].items.size(), 1u);
        const RtfInline &item = doc.paragraphs[0].items[0];
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.text.toString(), c.text);
        // The read text must take the form its characters need: wide as soon as any character is
        // past U+00FF.
        EXPECT_EQ(item.text.IsLatin1(), CompactText(c.text).IsLatin1());
        RtfDocument again;
        // Writing and reading again must give a document equal to the first.
        ASSERT_TRUE(RtfReader().Read(RtfWriter::Write(doc), &again));
        EXPECT_EQ(again, doc);
    }
}

// Neighbouring texts of one format become one text, whatever form each had;
// texts with nothing in them go, other items stay where they were.
TEST(CompactText, NormalizeJoinsRowsOfTexts)
{
    RtfCharFormat plain, bold;
    bold.SetBold(true);
    auto text = [](const RtfCharFormat &f, const QString &t) {
        RtfInline i;
        i.format = f;
        i.text = t;
        return i;
    };
    RtfInline field;
    field.kind = RtfInline::Field;
    field.format = plain;
    field.text = QStringLiteral("shown");
    RtfDocument doc;
    RtfParagraph p;
    // Expected result: a, é, € and b join across the empty bold text, which is dropped. The field
    // stays. x stays alone because bold y follows it. y and z join, which leaves four items.
    p.items = {text(plain, QStringLiteral("a")), text(plain, QStringLiteral("\u00e9")), text(bold, QString()),
               text(plain, QStringLiteral("\u20ac")), text(plain, QStringLiteral("b")), field,
               text(plain, QStringLiteral("x")), text(bold, QStringLiteral("y")), text(bold, QStringLiteral("z"))};
    doc.paragraphs.push_back(p);
    doc.Normalize();
    const std::vector<RtfInline> &items = doc.paragraphs[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text.toString(), QStringLiteral("a\u00e9\u20acb"));
    EXPECT_EQ(items[1].kind, RtfInline::Field);
    EXPECT_EQ(items[2].text.toString(), QStringLiteral("x"));
    EXPECT_EQ(items[3].text.toString(), QStringLiteral("yz"));
    EXPECT_TRUE(items[3].format.bold);
}

} // namespace
