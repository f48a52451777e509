/*
 * Tests AnswerRtf, which puts an answer (RTF or plain text) into the paragraph of a copied
 * heading. It replaces the heading's text group and keeps the paragraph properties, or it builds
 * table rows from tab-separated lines. The static RewriteAnswerRtf returns the RTF bytes. An
 * AnswerRtf object's Rewrite returns a Fragment holding a writer for those bytes and, for text
 * answers it can build directly, an RtfDocument that must equal what the bytes read as. Results
 * are checked byte for byte, by strict RtfReader parsing, by pasting into RtfWordEngine, and by a
 * real LibreOffice reading them back.
 */
#include "exchange/AnswerRtf.h"
#include "projects/MergeFieldValues.h"

#include "common/LibreOfficeReader.h"
#include "common/TempDir.h"
#include "documents/RtfEditor.h"
#include "documents/RtfText.h"
#include "documents/RtfReader.h"
#include "documents/RtfWordEngine.h"
#include "documents/RtfWriter.h"
#include "projects/SAnswer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// An RTF header whose outer group is left open; every fixture appends its body and the closing
// brace.
const QByteArray kFonts = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n";
// A heading as a word processor copies it: paragraph properties, then the
// text group with its own character words and the paragraph mark.
const QByteArray kHeadingStart = kFonts + "\\pard\\plain \\s1\\sb240\\keepn ";
// The heading's text group carries \fs24, \lang1033, \cf6 and \b, so the output shows which of
// these words carry over into the answer.
const QByteArray kHeading = kHeadingStart + "{\\fs24\\lang1033\\cf6\\b Site Description\r\n\\par }}";
// The character words each answer run takes from that text group: size and language are kept, \cf6
// becomes \cf0 and \b is dropped. A run's own bold, italic or underline words come before these.
const QByteArray kKept = "\\fs24\\lang1033\\cf0";

QByteArray answerRtf(const QByteArray &body)
{
    // Wraps a body as one paragraph in font f0 at \fs22, which is 11 points in half-points, and
    // closes the document.
    return kFonts + "\\pard\\plain\\f0\\fs22 " + body + "\\par\r\n}";
}

SAnswer withInstances(int n)
{
    // Both the Instances size and InstanceCount are set to n. With no instances, a table answer
    // collapses to an empty group.
    SAnswer a;
    a.Instances.resize(size_t(n));
    a.InstanceCount = n;
    return a;
}

// The paragraph words used in every table cell, with text at \fs20.
const QByteArray kParagraph = "\\ql\\li0\\ri0\\widctlpar\\intbl\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\fs20";

QByteArray rowDefinition3()
{
    // Three cells with right edges at 2000, 4000 and 6000 twips.
    return "\\trowd\\cltxlrtb\\clftsWidth3\\clwWidth2000\\cellx2000\\cltxlrtb\\clftsWidth3\\clwWidth2000"
           "\\cellx4000\\cltxlrtb\\clftsWidth3\\clwWidth4000\\cellx6000";
}

QByteArray row3(const QByteArray &cells)
{
    // The row definition is repeated inside a nested group before \row. The final "}}" closes that
    // group and also the group that holds the row, so the caller must open that one.
    return rowDefinition3() + "\\pard\\plain " + kParagraph + "{" + cells + "\\cell }\\pard {" + kParagraph
           + rowDefinition3() + "\\row}}";
}

void expectReadsStrictly(const QByteArray &rtf, const char *what)
{
    // Parse with default options must succeed; on failure the case, the parser's error and the
    // full RTF are printed.
    QString error;
    EXPECT_TRUE(RtfReader::Parse(rtf, &error).has_value()) << what << ": " << error.toStdString() << "\n"
                                                           << rtf.toStdString();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Table answers as report texts hold them once their fields are filled.
struct TableCase {
    const char *what;
    QByteArray answer;
    // True when the answer's first line is to be read as a header row or caption rather than as
    // values.
    bool firstRow;
    QStringList cells; // the cells' texts, header row first
};

const std::vector<TableCase> &tableCases()
{
    // Static, so the same cases feed both the in-process checks and the LibreOffice check, and
    // their order maps results back to cases.
    static const std::vector<TableCase> cases = {
        {"one line, a bold caption run, then the values",
         answerRtf("{\\b Tanks: }For Tank 1 the report states: Heating oil."), true,
         {QStringLiteral("For Tank 1 the report states: Heating oil.")}},
        {"one line of one run", answerRtf("Tank 1 holds heating oil."), true,
         {QStringLiteral("Tank 1 holds heating oil.")}},
        {"a caption line, then a line of values", answerRtf("\\b Buildings:\\b0\\par\r\nMain house, built 1952."), false,
         {QStringLiteral("Main house, built 1952.")}},
        {"a full stop right after a formatted run",
         answerRtf("{\\b Tanks:} For {\\i Tank 2}. Removed in 1998."), false,
         {QStringLiteral("For Tank 2. Removed in 1998.")}},
        {"header cells and a row of values", answerRtf("Tank\\tab Size\\tab Contents\\par\r\nT1\\tab 500\\tab Heating oil"),
         true,
         {QStringLiteral("Tank"), QStringLiteral("Size"), QStringLiteral("Contents"), QStringLiteral("T1"),
          QStringLiteral("500"), QStringLiteral("Heating oil")}},
        {"header cells, values in several formats", answerRtf("Name\\tab Use\\par\r\n{\\b Shed} \\tab storage, {\\i mostly}."),
         false, {QStringLiteral("Shed"), QStringLiteral("storage, mostly.")}},
    };
    return cases;
}

// An answer with characters from several code pages and one outside the
// basic plane, under a heading whose default font has the charset.
const QString kAccented = QStringLiteral("caf\u00e9 na\u00efve Stra\u00dfe \u2019\u201cq\u201d ") + QString::fromUcs4(U"\U0001D11E");
// Values tried for \fcharset on the heading's default font f0; every one must still read back as
// kAccented.
const int kCharsets[] = {0, 161, 204, 238, 128};

QByteArray headingInCharset(int charset)
{
    // Font f0 takes the given charset and is the default through \deff0; f1 stays at charset 0.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset" + QByteArray::number(charset)
           + " Arial;}{\\f1\\froman\\fcharset0 Times;}}\r\n\\pard\\plain \\s1\\sb240 {\\fs24 Heading\\par }}";
}

// Pastes the text into a new document of our own word processor; the
// document's plain text.
QString pasted(const QByteArray &rtf)
{
    // Any error our word processor raises while pasting reaches the caller, which is why the tests
    // wrap this call in EXPECT_NO_THROW.
    RtfWordEngine engine;
    engine.FileNew();
    engine.SetClipboardRtf(rtf);
    engine.EditPasteSpecial();
    return engine.Document().PlainText();
}
} // namespace

TEST(RewriteAnswerRtf, ExactShapes)
{
    const SAnswer none;
    // Each case gives the full expected bytes. The shared tail "\r\n\par}}" comes from the
    // heading's paragraph mark and closing braces, moved into the last run.
    const struct Case {
        const char *what;
        QByteArray heading;
        QByteArray answer;
        QByteArray expected;
    } cases[] = {
        {"a bold word and plain words give two runs; the kept words are \\fs, \\lang and \\cf0", kHeading,
         answerRtf("\\b Warning\\plain\\f0\\fs22  no tanks found."),
         kHeadingStart + "{\\b" + kKept + " Warning}{" + kKept + "  no tanks found.\r\n\\par}}"},
        {"italic, bold and underline in the order \\ul\\b\\i", kHeading, answerRtf("\\i\\b\\ul All three"),
         kHeadingStart + "{\\ul\\b\\i" + kKept + " All three\r\n\\par}}"},
        {"a line break as \\par CR LF in front of the next run", kHeading,
         answerRtf("First line\\par\r\nSecond line"),
         kHeadingStart + "{" + kKept + " First line}{\\par\r\n" + kKept + " Second line\r\n\\par}}"},
        {"text that is not RTF is one plain run", kHeading, "N/A", kHeadingStart + "{" + kKept + " N/A\r\n\\par}}"},
        {"no runs leave an empty group", kHeading, answerRtf(""), kHeadingStart + "{ }}"},
        {"an empty answer leaves an empty group", kHeading, "", kHeadingStart + "{ }}"},
        {"no \\pard gives the empty result", kFonts + "{\\fs24 Site Description\\par}}", "N/A", ""},
        {"a \\pard inside a destination does not count", kFonts + "{\\*\\ftnsep \\pard{x}}{\\fs24 Site}}", "N/A", ""},
        {"the rest of the heading stays", kFonts + "\\pard\\sb240{\\fs28\\cf1 Site Description}\\par\r\n\\pard After\\par}",
         "N/A", kFonts + "\\pard\\sb240{\\fs28\\cf0 N/A}\\par\r\n\\pard After\\par}"},
        {"no group after \\pard: an empty text group after the properties",
         kFonts + "\\pard\\plain\\fs28 Heading\\par}", "N/A", kFonts + "\\pard\\plain\\fs28 {N/A}Heading\\par}"},
        {"the text group is looked for in the heading's paragraph only",
         kFonts + "\\pard\\fs28 Heading\\par\r\n\\pard Body {\\b x}\\par}", "N/A",
         kFonts + "\\pard\\fs28 {N/A}Heading\\par\r\n\\pard Body {\\b x}\\par}"},
        {"a destination is no text group", kFonts + "\\pard{\\*\\bkmkstart h}{\\fs20 Heading}\\par}", "N/A",
         kFonts + "\\pard{\\*\\bkmkstart h}{\\fs20 N/A}\\par}"},
        {"a nested group inside the text group goes with it", kFonts + "\\pard{\\fs20 A{\\b B}C}\\par}", "N/A",
         kFonts + "\\pard{\\fs20 N/A}\\par}"},
    };
    for (const Case &c : cases) {
        // Not a table and no first-row handling, so the answer's runs replace the heading's text
        // group in place.
        const QByteArray out = AnswerRtf::RewriteAnswerRtf(c.heading, c.answer, false, false, none);
        EXPECT_EQ(out, c.expected) << c.what;
        // An empty result means no \pard outside a destination was found, so there is nothing to
        // parse or paste.
        if (!out.isEmpty()) {
            expectReadsStrictly(out, c.what);
            EXPECT_NO_THROW(pasted(out)) << c.what;
        }
    }
}

TEST(RewriteAnswerRtf, CharactersTheLiteralScanLostSurvive)
{
    const struct Case {
        const char *what;
        QByteArray answer;
        QString text;
    } cases[] = {
        {"\\' escapes", answerRtf("caf\\'e9 cr\\'e8me"), QStringLiteral("caf\u00e9 cr\u00e8me")},
        {"\\u characters", answerRtf("x \\u8800? y \\u8364? z"), QStringLiteral("x \u2260 y \u20ac z")},
        {"escaped braces and backslashes", answerRtf("a \\{b\\} \\\\ c"), QStringLiteral("a {b} \\ c")},
        {"a word beginning with a brace", answerRtf("\\{word"), QStringLiteral("{word")},
        {"tabs and non-breaking blanks", answerRtf("a\\tab b\\~c"), QStringLiteral("a\tb\u00a0c")},
        {"repeated blanks inside a run", answerRtf("a   b"), QStringLiteral("a   b")},
        {"a value that says MERGEFIELD", answerRtf("MERGEFIELD Age"), QStringLiteral("MERGEFIELD Age")},
    };
    for (const Case &c : cases) {
        const QByteArray out = AnswerRtf::RewriteAnswerRtf(kHeading, c.answer, false, false, SAnswer{});
        // The read text is the answer plus the single \r\n of the heading's paragraph mark, so no
        // escape, brace or blank may be lost or added.
        QString error;
        const auto doc = RtfReader::Parse(out, &error);
        ASSERT_TRUE(doc.has_value()) << c.what << ": " << error.toStdString();
        EXPECT_EQ(doc->PlainText(), c.text + QStringLiteral("\r\n")) << c.what << "\n" << out.toStdString();
        // The output bytes must not hold the keyword literally, even though the read text still
        // does.
        EXPECT_FALSE(out.contains("MERGEFIELD")) << c.what;
        EXPECT_TRUE(pasted(out).startsWith(c.text)) << c.what;
    }
}

TEST(RewriteAnswerRtf, AnswersFromTheEditorKeepTheirFormats)
{
    // The editor builds bold "Bold" and then underlined text across a line end. The underline
    // carries past the line end into the run that starts with \par.
    RtfEditor editor;
    editor.AddStyle(RtfEditor::Bold);
    editor.InputString(QStringLiteral("Bold"));
    editor.RemoveStyle(RtfEditor::Bold);
    editor.AddStyle(RtfEditor::Underline);
    editor.InputString(QStringLiteral(" under\r\nnext"));
    const QByteArray out =
        AnswerRtf::RewriteAnswerRtf(kHeading, editor.CopyToClipboard(), false, false, SAnswer{});
    EXPECT_EQ(out, kHeadingStart + "{\\b" + kKept + " Bold}{\\ul" + kKept + "  under}{\\ul\\par\r\n" + kKept
                       + " next\r\n\\par}}");
    expectReadsStrictly(out, "editor answer");
    EXPECT_EQ(pasted(out), QStringLiteral("Bold under\r\nnext\r\n\r\n"));
}

TEST(RewriteAnswerRtf, TableAnswers)
{
    // The first line gives the header cells and the second the values, split at \tab. Every cell
    // gets kKept.
    const QByteArray answer = answerRtf("Tank\\tab Size\\tab Contents\\par\r\nT1\\tab 500\\tab Heating oil");
    const QByteArray header = row3("{" + kKept + " Tank}\\cell {" + kKept + " Size}\\cell {" + kKept + " Contents}");
    const QByteArray data = row3("{" + kKept + " T1}\\cell {" + kKept + " 500}\\cell {" + kKept + " Heating oil}");
    // Cells under a heading whose text group has only \fs24 get only \fs24, because only its own
    // words are copied.
    const QByteArray data24 = row3("{\\fs24 T1}\\cell {\\fs24 500}\\cell {\\fs24 Heating oil}");
    const SAnswer one = withInstances(1);
    const struct Case {
        const char *what;
        QByteArray answer;
        bool firstRow;
        SAnswer own;
        QByteArray expected;
    } cases[] = {
        {"header and data row", answer, true, one, kFonts + "{" + header + "{" + data + "}"},
        {"data row only", answer, false, one, kFonts + "{" + data + "}"},
        {"no instances give an empty group", answer, true, SAnswer{}, kHeadingStart + "{ }}"},
        {"missing values are padded to the header's cells", answerRtf("Tank\\tab Size\\tab Contents\\par\r\nT1"), false,
         one, kFonts + "{" + row3("{" + kKept + " T1}\\cell {" + kKept + "}\\cell {" + kKept + "}") + "}"},
    };
    for (const Case &c : cases) {
        const QByteArray out = AnswerRtf::RewriteAnswerRtf(kHeading, c.answer, c.firstRow, true, c.own);
        EXPECT_EQ(out, c.expected) << c.what;
        expectReadsStrictly(out, c.what);
        EXPECT_NO_THROW(pasted(out)) << c.what;
    }
    // A heading paragraph inside a group of its own: the rows end that group.
    const QByteArray grouped = kFonts + "{\\pard\\sb240{\\fs24 Tanks}\\par}\\pard After\\par}";
    EXPECT_EQ(AnswerRtf::RewriteAnswerRtf(grouped, answer, false, true, one),
              kFonts + "{{" + data24 + "}\\pard After\\par}");
    const QString text = pasted(AnswerRtf::RewriteAnswerRtf(kHeading, answer, true, true, one));
    for (const char *word : {"Tank", "Size", "Contents", "T1", "500", "Heating oil"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word << " in " << text.toStdString();
}

TEST(RewriteAnswerRtf, TableWithoutHeaderCellsTakesTheFirstRunAsCaption)
{
    // The first run "Tanks" has no tab and is dropped as a caption. "T1" becomes the only cell,
    // built with BuildRtfTable.
    const QByteArray out =
        AnswerRtf::RewriteAnswerRtf(kHeading, answerRtf("Tanks\\par\r\nT1"), true, true, withInstances(2));
    EXPECT_EQ(out, kFonts + "{" + AnswerRtf::BuildRtfTable({"{" + kKept + " T1}"}) + "}");
    // A text of one run is the row's cell: its words are never dropped.
    const QByteArray single = AnswerRtf::RewriteAnswerRtf(kHeading, "N/A", true, true, withInstances(1));
    EXPECT_EQ(single, kFonts + "{" + AnswerRtf::BuildRtfTable({"{" + kKept + " N/A}"}) + "}");
    expectReadsStrictly(single, "single line");
}

TEST(BuildRtfTable, OneCellAndThreeCells)
{
    // BuildRtfTable adds only the closing \cell of the last cell. Every later cell must bring its
    // own "\cell" separator, as the three-cell call shows.
    EXPECT_EQ(AnswerRtf::BuildRtfTable({"{ x }"}),
              "\\trowd\\cltxlrtb\\clftsWidth3\\clwWidth2000\\cellx2000\\pard\\plain " + kParagraph
                  + "{{ x }\\cell }\\pard {" + kParagraph
                  + "\\trowd\\cltxlrtb\\clftsWidth3\\clwWidth2000\\cellx2000\\row}}");
    EXPECT_EQ(AnswerRtf::BuildRtfTable({"a", "\\cell b", "\\cell c"}), row3("a\\cell b\\cell c"));
    // The row is the tail of the group that holds it.
    expectReadsStrictly("{\\rtf1\\ansi " + AnswerRtf::BuildRtfTable({"a", "\\cell b", "\\cell c"}), "row");
}

TEST(RewriteAnswerRtf, ThePropertyUseListKeepsItsNumberedItems)
{
    // Two flags are set, so the list holds two items, numbered 1 and 2 in order.
    std::array<bool, 10> uses{};
    uses[1] = uses[8] = true;
    const QByteArray answer = answerRtf("Uses: " + MergeFieldValues::PropertyUseList(uses) + " end");
    const QByteArray out = AnswerRtf::RewriteAnswerRtf(kHeading, answer, false, false, SAnswer{});
    QString error;
    const auto doc = RtfReader::Parse(out, &error);
    ASSERT_TRUE(doc.has_value()) << error.toStdString();
    // The list's \pard does not end the paragraph that holds the field.
    EXPECT_EQ(doc->PlainText(), QStringLiteral("Uses: 1.\tLight Industrial\r\n2.\tRetail\r\n end\r\n"))
        << out.toStdString();
    EXPECT_TRUE(pasted(out).contains(QStringLiteral("2.\tRetail")));
}

TEST(RewriteAnswerRtf, TableAnswersKeepTheirTextInCells)
{
    for (const TableCase &c : tableCases()) {
        // Each cell text must survive, and joining runs or dropping a caption must never leave two
        // blanks next to each other.
        const QByteArray out = AnswerRtf::RewriteAnswerRtf(kHeading, c.answer, c.firstRow, true, withInstances(1));
        QString error;
        const auto doc = RtfReader::Parse(out, &error);
        ASSERT_TRUE(doc.has_value()) << c.what << ": " << error.toStdString();
        const QString text = doc->PlainText();
        for (const QString &cell : c.cells)
            EXPECT_TRUE(text.contains(cell)) << c.what << ": " << cell.toStdString() << " in " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("  "))) << c.what << ": " << text.toStdString();
    }
}

TEST(RewriteAnswerRtf, TheAnswersOwnSpacingStays)
{
    const struct Case {
        const char *what;
        QByteArray answer;
        QString text;
    } cases[] = {
        {"a full stop after a formatted run", answerRtf("First {\\b line}.\\par\r\na second {\\i line}."),
         QStringLiteral("First line.\r\na second line.")},
        {"words split across formats", answerRtf("un{\\b der}{\\ul lined} and {\\b bold} words"),
         QStringLiteral("underlined and bold words")},
        {"blanks kept where the answer had them", answerRtf("two  blanks, {\\b then} a tab\\tab here"),
         QStringLiteral("two  blanks, then a tab\there")},
    };
    for (const Case &c : cases) {
        // No blank is added or removed where formatted runs meet, and a tab stays a tab.
        const QByteArray out = AnswerRtf::RewriteAnswerRtf(kHeading, c.answer, false, false, SAnswer{});
        QString error;
        const auto doc = RtfReader::Parse(out, &error);
        ASSERT_TRUE(doc.has_value()) << c.what << ": " << error.toStdString();
        EXPECT_EQ(doc->PlainText(), c.text + QStringLiteral("\r\n")) << c.what << "\n" << out.toStdString();
    }
}

TEST(RewriteAnswerRtf, CharactersReadBackAsThemselvesInTheHeadingsFont)
{
    const QByteArray answer = RtfText::FromPlainText(kAccented);
    for (const int charset : kCharsets) {
        const QByteArray heading = headingInCharset(charset);
        // Each charset is checked in both shapes: as text runs and as a table cell.
        const QByteArray text = AnswerRtf::RewriteAnswerRtf(heading, answer, false, false, SAnswer{});
        const QByteArray table = AnswerRtf::RewriteAnswerRtf(heading, answer, false, true, withInstances(1));
        for (const QByteArray &out : {text, table}) {
            QString error;
            const auto doc = RtfReader::Parse(out, &error);
            ASSERT_TRUE(doc.has_value()) << charset << ": " << error.toStdString();
            EXPECT_TRUE(doc->PlainText().contains(kAccented))
                << "charset " << charset << ": " << doc->PlainText().toStdString() << "\n" << out.toStdString();
        }
    }
}

TEST(RewriteAnswerRtf, MergedTextsReadByLibreOffice)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    QStringList paths;
    // The table cases come first in the path list, followed by a text file and a cells file for
    // each charset. k walks the results in that same order.
    const std::vector<TableCase> &tables = tableCases();
    for (size_t i = 0; i < tables.size(); ++i) {
        paths << dir.file(QStringLiteral("table%1.rtf").arg(i));
        ASSERT_TRUE(writeFile(paths.back(), AnswerRtf::RewriteAnswerRtf(kHeading, tables[i].answer, tables[i].firstRow,
                                                                        true, withInstances(1))));
    }
    const QByteArray answer = RtfText::FromPlainText(kAccented);
    for (const int charset : kCharsets) {
        const QByteArray heading = headingInCharset(charset);
        paths << dir.file(QStringLiteral("text%1.rtf").arg(charset));
        ASSERT_TRUE(writeFile(paths.back(), AnswerRtf::RewriteAnswerRtf(heading, answer, false, false, SAnswer{})));
        paths << dir.file(QStringLiteral("cells%1.rtf").arg(charset));
        ASSERT_TRUE(writeFile(paths.back(), AnswerRtf::RewriteAnswerRtf(heading, answer, false, true, withInstances(1))));
    }
    // All files are read in one call; the results come back in path order.
    const QList<QList<LibreOfficeReader::Paragraph>> read = LibreOfficeReader::Paragraphs(paths);
    ASSERT_EQ(read.size(), paths.size());
    // Only paragraphs with text are compared.
    auto nonEmpty = [](const QList<LibreOfficeReader::Paragraph> &paragraphs) {
        QStringList out;
        for (const auto &p : paragraphs)
            if (!p.text.isEmpty())
                out << p.text;
        return out;
    };
    qsizetype k = 0;
    for (const TableCase &c : tables) {
        EXPECT_EQ(nonEmpty(read[k]), c.cells) << c.what << ": " << nonEmpty(read[k]).join(QLatin1Char('|')).toStdString();
        ++k;
    }
    for (const int charset : kCharsets) {
        EXPECT_EQ(nonEmpty(read[k]), QStringList{kAccented})
            << "text, charset " << charset << ": " << nonEmpty(read[k]).join(QLatin1Char('|')).toStdString();
        ++k;
        EXPECT_EQ(nonEmpty(read[k]), QStringList{kAccented})
            << "cells, charset " << charset << ": " << nonEmpty(read[k]).join(QLatin1Char('|')).toStdString();
        ++k;
    }
}

namespace {
// The heading paragraphs our word processor copies from a template.
QList<QByteArray> copiedHeadings(const TempDir &dir)
{
    // Two paragraphs in style s1 "Phase 1 ESA" with a body paragraph between them; the second
    // heading holds an italic group.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\r\n"
        "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\sb240\\sa60\\keepn\\b\\f1\\fs28\\sbasedon0\\snext0 Phase 1 ESA;}}\r\n"
        "\\pard\\plain\\s1\\sb240\\sa60\\keepn\\b\\f1\\fs28 Section 1\\par\r\n"
        "\\pard\\plain\\s0\\f0\\fs24 Body {\\b bold} \\'e9t\\'e9.\\par\r\n"
        "\\pard\\plain\\s1\\sb240\\sa60\\keepn\\b\\f1\\fs28 Section {\\i 2}\\par\r\n}";
    const QString path = dir.file(QStringLiteral("headings.rtf"));
    // An empty list makes the size assertion in the test fail.
    if (!writeFile(path, rtf))
        return {};
    RtfWordEngine engine;
    engine.FileOpen(path);
    engine.EditFindClearFormatting();
    engine.EditFindStyle(QStringLiteral("Phase 1 ESA"));
    QList<QByteArray> copies;
    // The find loop runs as in a real caller: the first EditFind comes before the check, and each
    // copy is followed by the next find.
    for (engine.EditFind(); engine.EditFindFound() != 0; engine.EditFind()) {
        engine.EditCopy();
        copies << engine.ClipboardRtf();
    }
    return copies;
}
} // namespace

// The document a fragment is made as is what its RTF reads as; and under
// every kind of heading the answer reads back from the RTF as its own text,
// in the formats it had, its lines as paragraphs.
TEST(AnswerRtfFragment, ReadsAsItsRtfWouldRead)
{
    TempDir dir;
    const QList<QByteArray> copied = copiedHeadings(dir);
    ASSERT_EQ(copied.size(), 2);
    struct Case {
        const char *what;
        QByteArray heading;
        QByteArray answer; // RTF, or plain ASCII text
        bool made;         // the document is made without reading the RTF
    };
    auto typed = [](const QString &text) { return RtfText::FromPlainText(text); };
    const Case cases[] = {
        {"plain text under a heading that ends its paragraph", kHeading, "The site is vacant.", true},
        // The headings that follow differ from the one before in their text
        // group only.
        {"another heading's text in the same words", kHeadingStart + "{\\fs24\\lang1033\\cf6\\b Records\r\n\\par }}",
         answerRtf("{\\b Bold} tail"), true},
        {"a heading whose text group has other words", kHeadingStart + "{\\fs20\\b Records\r\n\\par }}", "Text", true},
        {"a heading whose text group does not end the paragraph", kHeadingStart + "{\\fs20\\b Records}\r\n\\par }",
         "Text", true},
        {"a heading whose text group holds a group", kHeadingStart + "{\\fs24\\lang1033\\cf6 Site {\\i Plan}\r\n\\par }}",
         "Text", true},
        {"a heading whose text group holds a destination",
         kHeadingStart + "{\\fs24\\lang1033\\cf6 Site{\\*\\bkmkstart b}\r\n\\par }}", "Text", true},
        {"runs in every format, several paragraphs and a blank line", kHeading,
         answerRtf("{\\b Bold} {\\i italic {\\ul all}} plain\\par\r\n\\par\r\n{\\ul under} {\\b\\i end}"), true},
        {"blank lines before the text", kHeading, answerRtf("\\par\r\n\\par\r\nAfter two blank lines"), true},
        {"typed text with line ends", kHeading, "line one\r\nline two\r\n\r\nline four", true},
        {"braces, backslashes and the field keyword in the text", kHeading, "a {b} c\\d MERGEFIELD x", true},
        {"characters of code page 1252 in a font of that charset", headingInCharset(0),
         typed(QStringLiteral("caf\u00e9 na\u00efve Stra\u00dfe \u2019\u201cq\u201d \u2013 \u20ac")), true},
        {"characters no code page of the font holds", headingInCharset(204),
         typed(QStringLiteral("ok \u4e2d\u6587 \u00e9")), true},
        {"Cyrillic as bytes of the font's own code page", headingInCharset(204),
         typed(QStringLiteral("\u0416\u0438\u043b\u043e\u0439")), false},
        {"a heading without a font table", "{\\rtf1\\pard\\plain {\\fs24 Heading\\par }}",
         typed(QStringLiteral("\u00e9 and \u4e2d")), true},
        {"a second run after the heading's text group", kFonts + "\\pard\\plain \\s1 {\\b Section }{\\i 5}\\par }",
         answerRtf("Answer {\\i in italics}"), true},
        {"text before the heading's text group, in the format of a plain run", kFonts + "\\pard\\plain Site {\\b Section}\\par }",
         "Answer", false},
        {"the first of two groups replaced, the second kept after the answer", kFonts + "\\pard\\plain {\\i Site }{\\b Section}\\par }",
         "Answer", true},
        {"copied heading", copied[0], answerRtf("{\\b Tank:} none.\\par\r\nChecked 1998."), true},
        {"another copied heading of the same style", copied[1], "One line", true},
        {"the first copied heading again", copied[0], "Again", true},
        {"a tab in the text", kHeading, "a\tb", false},
        {"a non-breaking space", kHeading, typed(QStringLiteral("a\u00a0b")), false},
        {"a character outside the basic plane", kHeading, typed(QStringLiteral("clef \U0001D11E")), false},
        {"an empty answer", kHeading, "", false},
    };
    // The merged RTF and the answer alone are read with the same lenient options, so their
    // documents can be compared.
    RtfReaderOptions options;
    options.lenient = true;
    options.endAtDocumentEnd = true;
    // Each character after a digit for its bold, italic and underline, and
    // a line end between paragraphs.
    auto shown = [](const RtfDocument &doc) {
        QString out;
        for (size_t p = 0; p < doc.paragraphs.size(); ++p) {
            if (p > 0)
                out += u'\n';
            for (const RtfInline &item : doc.paragraphs[p].items) {
                const RtfCharFormat &f = item.format;
                const QChar mark(u'0' + (f.bold ? 1 : 0) + (f.italic ? 2 : 0) + (f.underline ? 4 : 0));
                for (const QChar ch : item.text.toString())
                    out += QString(mark) + ch;
            }
        }
        return out;
    };
    AnswerRtf rewriter; // one for every case: the copied headings share their frame
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray &answer = c.answer;
        const AnswerRtf::Fragment fragment = rewriter.Rewrite(c.heading, answer, false, false, SAnswer{});
        // Fragment.rtf is a callable; this checks that it is set before calling it.
        ASSERT_TRUE(fragment.rtf);
        const QByteArray rtf = fragment.rtf();
        // The fragment's writer must give the same bytes as the static rewrite.
        EXPECT_EQ(rtf, AnswerRtf::RewriteAnswerRtf(c.heading, answer, false, false, SAnswer{}));
        RtfDocument read;
        ASSERT_TRUE(RtfReader(options).Read(rtf, &read)) << rtf.toStdString();
        RtfDocument alone;
        // The answer on its own is read as RTF when it is RTF; otherwise it is loaded as typed
        // text through RtfEditor.
        if (RtfText::IsRtf(answer)) {
            ASSERT_TRUE(RtfReader(options).Read(answer, &alone));
        } else {
            RtfEditor editor;
            ASSERT_TRUE(editor.LoadFromBuffer(answer));
            alone = editor.Document();
        }
        // The answer's characters, marks and line breaks must appear in one piece inside the
        // merged document.
        EXPECT_TRUE(shown(read).contains(shown(alone))) << rtf.toStdString();
        // made says whether Rewrite builds the document directly; where it does not, only the RTF
        // is checked.
        EXPECT_EQ(fragment.document != nullptr, c.made);
        if (!fragment.document)
            continue;
        // On a mismatch, both documents are written back as RTF so the difference can be seen.
        EXPECT_TRUE(*fragment.document == read) << rtf.toStdString() << "\nmade:\n"
                                                << RtfWriter::Write(*fragment.document).toStdString() << "\nread:\n"
                                                << RtfWriter::Write(read).toStdString();
    }

    // Tables are written as RTF only; a heading without \pard has nothing
    // to paste.
    const AnswerRtf::Fragment table = rewriter.Rewrite(kHeading, answerRtf("T1\\tab 500"), true, true, withInstances(1));
    // A table answer comes with RTF only, never a ready document.
    EXPECT_EQ(table.document, nullptr);
    ASSERT_TRUE(table.rtf);
    EXPECT_EQ(table.rtf(), AnswerRtf::RewriteAnswerRtf(kHeading, answerRtf("T1\\tab 500"), true, true, withInstances(1)));
    const AnswerRtf::Fragment none = rewriter.Rewrite(kFonts + "{\\b no paragraph}}", "text", false, false, SAnswer{});
    // A heading without \pard gives an unset writer and no document.
    EXPECT_FALSE(none.rtf);
    EXPECT_EQ(none.document, nullptr);
}
