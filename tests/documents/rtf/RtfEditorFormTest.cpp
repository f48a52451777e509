// The report output reads stored texts and copied headings with string
// scanners, not with an RTF reader. These tests run those scanning steps, as
// the report output performs them, over what our writer produces.
#include "RtfTestSupport.h"

#include "documents/MergeField.h"
#include "documents/RtfEditor.h"
#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "documents/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

// --- The merge-field steps (0-based positions) -----------------------------

QByteArray findMergeField(const QByteArray &text, int *start, int *length)
{
    // Only the first MERGEFIELD is used. The group is taken to begin 19 bytes before the keyword,
    // which is where MergeFieldScannersFindOurFields expects the StoredForm bytes to start.
    const qsizetype m = text.indexOf("MERGEFIELD");
    if (m < 0)
        return QByteArray();
    int braces = 0;
    // Counts only closing braces from the keyword on, ignoring opening ones, and takes the third
    // '}' as the end of the field group. The loop stops before the last byte of text.
    for (qsizetype j = m; j < text.size() - 1; ++j) {
        if (text[j] == '}' && ++braces == 3) {
            *start = int(m - 19);
            *length = int(j - m + 20);
            // The reported length runs from m - 19 through the third brace inclusive, j - (m - 19)
            // + 1 = j - m + 20, while the returned bytes stop one short of that brace. Example:
            // keyword at 40, third '}' at 70 gives start 21, length 50 and 49 returned bytes.
            return text.mid(m - 19, j - m + 19);
        }
    }
    *start = *length = 0;
    // Fewer than three closing braces after the keyword zero both outputs, and the empty result is
    // what the tests read as "no more fields".
    return QByteArray();
}

QByteArray extractMergeFieldName(const QByteArray &group)
{
    const qsizetype at = group.indexOf("MERGEFIELD");
    if (at < 0)
        return QByteArray();
    // p is just past the 10-byte keyword. The mid below skips the byte at p and drops the byte
    // before the first following '}'. For "MERGEFIELD Age }", p is at the space and the brace is 5
    // further on, so mid(p + 1, 3) gives "Age".
    const qsizetype p = at + 10;
    const qsizetype i = group.indexOf('}', p);
    if (i < 0)
        return QByteArray();
    QByteArray name = group.mid(p + 1, i - p - 2);
    // Each quote is stripped on its own, so a name quoted on one side only loses that one quote.
    if (name.startsWith('"'))
        name.remove(0, 1);
    if (name.endsWith('"'))
        name.chop(1);
    return name;
}

// --- Dropping merge fields whose display text was deleted -----------------

QByteArray clearEmptyField(const QByteArray &token)
{
    // The token is a field group without its final '}', as scanRtfFields hands it over, and the
    // check looks only at what follows the last '#'.
    const qsizetype hash = token.lastIndexOf('#');
    if (hash < 0)
        return token;
    qsizetype e = token.indexOf('}', hash);
    if (e < 0)
        e = token.size();
    // The difference is 1 when '}' directly follows the '#', or when '#' is the token's last byte
    // and e was set to the size. Any other byte after the '#' keeps the token as it is.
    return e - hash == 1 ? QByteArray() : token;
}

// A three-state scan: state 0 copies bytes out, state 1 holds a control word plus any text after
// it, and state 2 holds a \field group. The output equals the input except that field groups
// judged empty lose their content.
QByteArray scanRtfFields(const QByteArray &in)
{
    QByteArray out, token;
    int state = 0, depth = 0;
    // A NUL byte ends the scan as well as the end of the array.
    for (qsizetype k = 0; k < in.size() && in[k] != '\0'; ++k) {
        const char c = in[k];
        // Inside a field group, braces are counted with no regard to backslashes. Depth 0 is
        // reached at the brace that closes the whole field group.
        if (state == 2) {
            if (c == '{') {
                token += c;
                ++depth;
            } else if (c == '}') {
                if (--depth > 0) {
                    token += c;
                } else {
                    // The closing brace is written after the filtered token. A dropped field
                    // therefore leaves the '{' already written before \field plus this '}', i.e.
                    // "{}".
                    out += clearEmptyField(token) + '}';
                    token.clear();
                    state = 0;
                }
            } else {
                token += c;
            }
            continue;
        }
        // A backslash flushes the pending token and starts a new one. Text after a control word,
        // spaces included, stays in the token until the next backslash or brace.
        if (c == '\\') {
            if (state == 1) {
                out += token;
                token.clear();
            }
            token = "\\";
            state = 1;
        } else if (c == '{') {
            // Only a token that is exactly \field (in any case), followed directly by '{', opens a
            // field. Depth 2 counts the outer group, whose '{' is already in the output, and the
            // brace just appended.
            if (state == 1 && token.compare("\\field", Qt::CaseInsensitive) == 0) {
                token += '{';
                depth = 2;
                state = 2;
            } else {
                out += token + '{';
                token.clear();
                state = 0;
            }
        } else if (c == '}') {
            out += token + '}';
            token.clear();
            state = 0;
        } else if (state == 1) {
            token += c;
        } else {
            out += c;
        }
    }
    return out;
}

// --- Shaping an answer after the heading's paragraph -----------------------

struct HeadingScan {
    // Offset of the first '{' after \pard, or -1 when there is none; rewriteAnswer puts the runs
    // there.
    qsizetype insertion = -1;
    // Font-size and language words copied verbatim, plus \cf0 for any colour word.
    QByteArray kept;
    // Text tokens appended with no separator between them.
    QByteArray words;
    bool endsParagraph = false;
};

// These three bytes end a token in both scanners. Every other byte, CR and LF included, stays in
// the token, so "\par\r\n" yields the token "par\r\n".
bool isDelimiter(char c) { return c == '\\' || c == ' ' || c == '}'; }

HeadingScan scanHeading(const QByteArray &h)
{
    HeadingScan s;
    const qsizetype pard = h.indexOf("\\pard");
    if (pard < 0)
        return s;
    s.insertion = h.indexOf('{', pard);
    if (s.insertion < 0)
        return s;
    qsizetype pos = s.insertion;
    char prev = '\\';
    for (;;) {
        qsizetype e = pos;
        while (e < h.size() && !isDelimiter(h[e]))
            ++e;
        const QByteArray token = h.mid(pos, e - pos);
        // A token after a backslash is treated as a control word, one after a space as text, and
        // one after '}' as neither. The first token is the '{' itself, which matches nothing.
        // Tokens are tested by substring, "fs" and "lang" before "cf". For
        // "\f1\fs28\cf2\b\lang1033" this keeps "\fs28\cf0\lang1033".
        if (prev == '\\') {
            if (token.contains("fs") || token.contains("lang"))
                s.kept += "\\" + token;
            else if (token.contains("cf"))
                s.kept += "\\cf0";
            else if (token.contains("par"))
                s.endsParagraph = true;
        } else if (prev == ' ') {
            s.words += token;
        }
        if (e >= h.size())
            break;
        prev = h[e];
        pos = e + 1;
        // The walk stops at the end, or when a delimiter is directly followed by '}'.
        if (pos >= h.size() || h[pos] == '}')
            break;
    }
    return s;
}

QByteArrayList plainWords(const QByteArray &plain)
{
    qsizetype i = 0;
    // Leading CR/LF bytes are skipped, so the first entry is the first non-empty line, trimmed and
    // kept whole. The rest is split on spaces. "Hello world\r\nNext under end" gives "Hello
    // world", "Next", "under", "end".
    while (i < plain.size() && (plain[i] == '\r' || plain[i] == '\n'))
        ++i;
    qsizetype e = i;
    while (e < plain.size() && plain[e] != '\r' && plain[e] != '\n')
        ++e;
    QByteArrayList words{plain.mid(i, e - i).trimmed()};
    for (const QByteArray &w : plain.mid(e).split(' ')) {
        const QByteArray t = w.trimmed();
        if (!t.isEmpty())
            words.append(t);
    }
    return words;
}

QByteArrayList scanRuns(QByteArray answer, const QByteArray &kept)
{
    QByteArrayList runs;
    const qsizetype first = answer.indexOf("\\plain");
    if (first < 0)
        return runs;
    // A space is inserted after each CRLF from the first \plain on. Searching again from k + 3
    // steps over that space, so the same break is not found twice.
    for (qsizetype k = answer.indexOf("\r\n", first); k >= 0; k = answer.indexOf("\r\n", k + 3))
        answer.insert(k + 2, ' ');
    // A text token is kept only if some plain-text word contains it as a substring.
    const QByteArrayList words = plainWords(RtfText::PlainAnsiText(answer));
    bool italic = false, bold = false, underline = false, lineBreak = false;
    QByteArrayList collected;
    // Starts one past the backslash of the first \plain, so the first token is "plain" with prev
    // set to '\\'.
    qsizetype pos = first + 1;
    char prev = '\\';
    while (pos <= answer.size()) {
        qsizetype e = pos;
        while (e < answer.size() && !isDelimiter(answer[e]))
            ++e;
        const QByteArray token = answer.mid(pos, e - pos);
        if (prev == '\\') {
            // Flags match whole control words only. "par\r\n" carries the line break the writer
            // puts after \par.
            if (token == "i") italic = true;
            else if (token == "b") bold = true;
            else if (token == "ul") underline = true;
            else if (token == "par\r\n") lineBreak = true;
        } else if (!token.isEmpty()) {
            for (const QByteArray &w : words) {
                if (w.contains(token)) {
                    collected.append(token);
                    break;
                }
            }
        }
        if (e >= answer.size())
            break;
        const char delim = answer[e];
        // A run ends when text has been collected and a backslash or brace follows. A space
        // delimiter keeps collecting, so one run can hold several words.
        if ((delim == '\\' || delim == '}') && !collected.isEmpty()) {
            QByteArray r = kept;
            if (lineBreak)
                r = "\\par\r\n" + r;
            if (italic) r = "\\i" + r;
            if (bold) r = "\\b" + r;
            if (underline) r = "\\ul" + r;
            for (const QByteArray &w : collected)
                r += " " + w;
            runs.append("{" + r + " }");
            collected.clear();
            // Flags reset only when a run is written, so each run gets only the formatting words
            // read since the previous run.
            italic = bold = underline = lineBreak = false;
        }
        prev = delim;
        pos = e + 1;
    }
    return runs;
}

QByteArray rewriteAnswer(const QByteArray &heading, const QByteArray &answer, QByteArrayList *runsOut = nullptr)
{
    const HeadingScan h = scanHeading(heading);
    if (h.insertion < 0)
        return QByteArray();
    QByteArrayList runs = scanRuns(answer, h.kept);
    QByteArray out = heading;
    // Removes from the insertion brace through the first '}' after it: the single text group that
    // GroupedRuns writes.
    const qsizetype close = out.indexOf('}', h.insertion);
    out.remove(h.insertion, close - h.insertion + 1);
    // "\r\n\par" goes before the last run's closing " }", its last two bytes. This happens only
    // when the heading's text held a line break, the heading ended its paragraph, and there are
    // runs.
    if (h.words.contains("\r\n") && h.endsParagraph && !runs.isEmpty())
        runs.last().insert(runs.last().size() - 2, "\r\n\\par");
    if (runsOut)
        *runsOut = runs;
    // Runs are joined with no separator; with no runs, an empty "{ }" takes the group's place.
    out.insert(h.insertion, runs.isEmpty() ? QByteArray("{ }") : runs.join());
    return out;
}

// --- Fixtures --------------------------------------------------------------

QByteArray storedAnswer()
{
    // Types "Hello " and a bold "world", then a line break and "Next ", an underlined "under" and
    // an italic " end". Italic stays on at the end. StoredTextShape pins the exact bytes.
    RtfEditor editor;
    editor.InputString(QStringLiteral("Hello "));
    editor.AddStyle(RtfEditor::Bold);
    editor.InputString(QStringLiteral("world"));
    editor.RemoveStyle(RtfEditor::Bold);
    // The "\r\n" closes the first paragraph; it is written as "\par\r\n" followed by a new \pard.
    editor.InputString(QStringLiteral("\r\nNext "));
    editor.AddStyle(RtfEditor::Underline);
    editor.InputString(QStringLiteral("under"));
    editor.RemoveStyle(RtfEditor::Underline);
    editor.AddStyle(RtfEditor::Italic);
    editor.InputString(QStringLiteral(" end"));
    return editor.CopyToClipboard();
}

// A report template's heading paragraph, copied as the engine copies a
// selection: a standalone document with the heading style flattened.
QByteArray copiedHeading()
{
    // The heading paragraph repeats its style's words directly after \s2.
    const QByteArray templ(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}"
        "{\\stylesheet{\\fs24 Normal;}{\\s2\\sb120\\sa60\\keepn\\b\\f1\\fs28\\cf2\\lang1033\\sbasedon0 "
        "Section Heading,Phase 1 ESA;}}\r\n"
        "\\pard\\plain\\fs24 Intro\\par\r\n"
        "\\pard\\plain\\s2\\sb120\\sa60\\keepn\\b\\f1\\fs28\\cf2\\lang1033 Site Description\\par\r\n"
        "\\pard\\plain\\fs24 Body\\par\r\n}");
    const auto doc = RtfReader::Parse(templ);
    EXPECT_TRUE(doc);
    int start = -1, end = -1;
    // Found by the style's alias. TextBetween includes the paragraph mark "\r".
    EXPECT_TRUE(doc->FindParagraphWithStyle(QStringLiteral("Phase 1 ESA"), 0, &start, &end));
    EXPECT_EQ(doc->TextBetween(start, end), QStringLiteral("Site Description\r"));
    RtfWriterOptions copyForm;
    // GroupedRuns writes the paragraph's text as one group, which scanHeading uses as the
    // insertion point.
    copyForm.runs = RtfWriterOptions::GroupedRuns;
    return RtfWriter::Write(doc->CopyRange(start, end), copyForm);
}

// --- Tests -----------------------------------------------------------------

TEST(RtfEditorForm, StoredTextShape)
{
    // The scanners depend on these exact bytes, e.g. a \plain before every run and "\par\r\n"
    // after each paragraph.
    const QByteArray answer = storedAnswer();
    EXPECT_EQ(answer.toStdString(),
              std::string("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                         "\\pard\\plain\\f0\\fs22 Hello \\plain\\f0\\fs22\\b world\\par\r\n"
                         "\\pard\\plain\\f0\\fs22 Next \\plain\\f0\\fs22\\ul under\\plain\\f0\\fs22\\i  end}"));
}

TEST(RtfEditorForm, MergeFieldScannersFindOurFields)
{
    RtfEditor editor;
    editor.InputString(QStringLiteral("Tanks: "));
    editor.InputField(QStringLiteral("Number of Tanks"), MergeField::DisplayText(QStringLiteral("Number of Tanks")));
    editor.InputString(QStringLiteral(", age "));
    editor.InputField(QStringLiteral("Age"), MergeField::DisplayText(QStringLiteral("Age")));
    editor.InputString(QStringLiteral("."));
    QByteArray text = editor.CopyToClipboard();

    // StoredForm is expected to equal the editor's bytes for a field with its default display
    // text. The found group is that form minus its last byte.
    const QByteArray tanks = MergeField::StoredForm(QStringLiteral("Number of Tanks"));
    int start = -1, length = -1;
    const QByteArray group = findMergeField(text, &start, &length);
    EXPECT_EQ(group, tanks.chopped(1));
    EXPECT_EQ(start, text.indexOf(tanks));
    EXPECT_EQ(length, tanks.size());
    EXPECT_EQ(extractMergeFieldName(group), QByteArray("Number of Tanks"));

    // Expanding as the report output does: cut the group, put the value in.
    text.replace(start, length, "3");
    // With the first group replaced by "3", the search now finds the next field.
    const QByteArray age = findMergeField(text, &start, &length);
    EXPECT_EQ(extractMergeFieldName(age), QByteArray("Age"));
    text.replace(start, length, "12");
    EXPECT_TRUE(findMergeField(text, &start, &length).isEmpty());
    EXPECT_EQ(RtfText::PlainText(text), QStringLiteral("Tanks: 3, age 12."));

    // A display text holding braces stays inside its group for the scanner.
    RtfEditor tricky;
    // The display text holds braces and a backslash. The test requires the group the scanner finds
    // to end just before the following \plain, so these bytes must not count as braces.
    tricky.InputField(QStringLiteral("Age"), QStringLiteral("{x}\\"));
    tricky.InputString(QStringLiteral(" after"));
    const QByteArray t = tricky.CopyToClipboard();
    const QByteArray g = findMergeField(t, &start, &length);
    EXPECT_TRUE(t.mid(start + length).startsWith("\\plain")) << t.toStdString();
    EXPECT_EQ(extractMergeFieldName(g), QByteArray("Age"));
}

TEST(RtfEditorForm, FieldValueNeverJoinsAControlWord)
{
    // A field at the start of a paragraph, replaced by its value as the
    // report output does: the value stays text and the run scan sees it.
    RtfEditor editor;
    // A bold field opens the paragraph. Once replaced by "12", the value must stay text and not
    // become part of the bold control word. With empty kept words, scanRuns yields a bold run and
    // then a plain one.
    editor.AddStyle(RtfEditor::Bold);
    editor.InputField(QStringLiteral("Number"), MergeField::DisplayText(QStringLiteral("Number")));
    editor.RemoveStyle(RtfEditor::Bold);
    editor.InputString(QStringLiteral(" tanks"));
    QByteArray text = editor.CopyToClipboard();
    int start = 0, length = 0;
    findMergeField(text, &start, &length);
    text.replace(start, length, "12");
    EXPECT_EQ(RtfText::PlainText(text), QStringLiteral("12 tanks"));
    EXPECT_EQ(scanRuns(text, QByteArray()), (QByteArrayList{"{\\b 12 }", "{ tanks }"}));
}

TEST(RtfEditorForm, EmptyFieldsAreDroppedByTheStoreScanner)
{
    RtfEditor editor;
    editor.InputString(QStringLiteral("A "));
    // A field whose display text is empty, the case clearEmptyField drops.
    editor.InputField(QStringLiteral("Age"), QString());
    editor.InputString(QStringLiteral(" B "));
    editor.InputField(QStringLiteral("Usage"), MergeField::DisplayText(QStringLiteral("Usage")));
    const QByteArray text = editor.CopyToClipboard();
    const QByteArray scanned = scanRtfFields(text);
    // The empty field leaves "{}", the other passes unchanged, nothing else moves.
    QByteArray expected = text;
    // StoredForm with an empty display text is the group expected to shrink to "{}". The plain
    // text then shows two spaces where the field stood.
    expected.replace(MergeField::StoredForm(QStringLiteral("Age"), QString()), "{}");
    EXPECT_EQ(scanned, expected);
    EXPECT_TRUE(scanned.contains(MergeField::StoredForm(QStringLiteral("Usage"))));
    // The result is still a readable text with the same words.
    EXPECT_EQ(RtfText::PlainText(scanned), QString::fromUtf8("A  B \u00abUsage\u00bb"));
}

TEST(RtfEditorForm, CopiedHeadingShape)
{
    const QByteArray heading = copiedHeading();
    // \pard, the paragraph's own properties (the style flattened, no \s), then
    // one text group, the paragraph mark, and the closing brace.
    EXPECT_TRUE(heading.endsWith("\\pard\\plain\\sb120\\sa60\\keepn"
                                 "{\\f1\\fs28\\cf2\\b\\lang1033 Site Description}\\par\r\n}"))
        << heading.toStdString();
    EXPECT_FALSE(heading.contains("\\s2"));
    EXPECT_FALSE(heading.contains("stylesheet"));
    const HeadingScan scan = scanHeading(heading);
    // From "\f1\fs28\cf2\b\lang1033", f1 and b are dropped and cf2 becomes cf0.
    EXPECT_EQ(scan.kept, QByteArray("\\fs28\\cf0\\lang1033"));
    EXPECT_EQ(scan.words, QByteArray("SiteDescription"));
    EXPECT_TRUE(scan.endsParagraph);
}

TEST(RtfEditorForm, AnswerRewrittenAfterTheHeading)
{
    QByteArrayList runs;
    // The "Next" run carries the line break read from "\par\r\n".
    const QByteArray result = rewriteAnswer(copiedHeading(), storedAnswer(), &runs);
    EXPECT_EQ(runs, (QByteArrayList{
                        "{\\fs28\\cf0\\lang1033 Hello }",
                        "{\\b\\fs28\\cf0\\lang1033 world }",
                        "{\\par\r\n\\fs28\\cf0\\lang1033 Next }",
                        "{\\ul\\fs28\\cf0\\lang1033 under }",
                        "{\\i\\fs28\\cf0\\lang1033 end }",
                    }));
    // What is pasted reads back with the answer's words and formatting in the
    // heading's paragraph layout.
    RtfReaderOptions lenient;
    lenient.lenient = true;
    const auto doc = RtfReader::Parse(result, nullptr, lenient);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->paragraphs.size(), 2u);
    // The \par inside the "Next" run splits the text into two paragraphs. Each paragraph ends with
    // the space from the runs' closing " }". items[1] is the "world" run, and spaceBefore comes
    // from the heading's \sb120.
    EXPECT_EQ(doc->paragraphs[0].Text(), QStringLiteral("Hello world "));
    EXPECT_EQ(doc->paragraphs[1].Text(), QStringLiteral("Next under end "));
    EXPECT_EQ(doc->paragraphs[0].format.spaceBefore, 120);
    EXPECT_TRUE(doc->paragraphs[0].items[1].format.bold);
    EXPECT_EQ(doc->paragraphs[0].items[1].format.size, 28);
    EXPECT_TRUE(doc->paragraphs[1].items[1].format.underline);
}

TEST(RtfEditorForm, QuestionLineAndTitle)
{
    // The bold question line and the bold underlined title of the outputs.
    EXPECT_EQ(RtfText::FromPlainText(QStringLiteral("1. Is there a tank?\r\tYes\r"), true).toStdString(),
              std::string("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                         "\\pard\\plain\\f0\\fs22\\b 1. Is there a tank?\\par\r\n"
                         "\\pard\\plain\\f0\\fs22\\b\\tab Yes\\par\r\n}"));
    const QByteArray title = RtfText::FromPlainText(QStringLiteral("Survey\r \r"), true, true);
    EXPECT_TRUE(title.contains("\\plain\\f0\\fs22\\b\\ul Survey\\par\r\n\\pard\\plain\\f0\\fs22\\b\\ul  \\par\r\n}"))
        << title.toStdString();
}

TEST(RtfEditorForm, HeaderTailTypedAfterTheAnswer)
{
    const QByteArray answer = storedAnswer();
    // The first "\r" ends the "Next under end" paragraph and the second adds an empty paragraph,
    // giving three.
    const QByteArray withTail = RtfText::AppendText(answer, QStringLiteral("\r\r"));
    const auto doc = RtfReader::Parse(withTail);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->paragraphs.size(), 3u);
    EXPECT_EQ(doc->PlainText(), QStringLiteral("Hello world\r\nNext under end\r\n\r\n"));
}

TEST(RtfEditorForm, ExpandedPropertyUseListLoads)
{
    // The report output puts the property-use list, an RTF fragment that
    // closes one group more than it opens, in place of a field, and loads the
    // result into a hidden editor: the editor reads it to the end.
    RtfEditor editor;
    editor.InputString(QStringLiteral("Uses: "));
    editor.InputField(QStringLiteral("Property Use List"), MergeField::DisplayText(QStringLiteral("Property Use List")));
    editor.InputString(QStringLiteral(" after."));
    QByteArray text = editor.CopyToClipboard();
    const QByteArray list =
        "\\endnhere\\sectdefaultcl{\\pard{"
        "{\\pntext\\f0 1.\\tab}{{\\*\\pn \\pnlvlbody\\pndec\\pnstart1\\pnhang\\pnindent360{\\pntxta{.}}}\\ql\\li0\\fi0\\ri0\\sb0\\sl\\sa0 "
        "Light Industrial\\par\r\n"
        "{\\pntext\\f0 2.\\tab}\\ql\\li0\\fi0\\ri0\\sb0\\sl\\sa0 Retail\\par\r\n"
        "} }}";
    int start = 0, length = 0;
    // Only start and length are used; the list replaces the whole stored field group.
    findMergeField(text, &start, &length);
    text.replace(start, length, list);

    RtfEditor output;
    ASSERT_TRUE(output.LoadFromBuffer(text)) << output.LoadError().toStdString();
    EXPECT_EQ(output.Document().PlainText().toStdString(), "Uses: 1.\tLight Industrial\r\n2.\tRetail\r\n  after.");
    // What the editor then copies is well-formed again.
    EXPECT_TRUE(RtfReader::Parse(output.CopyTextToClipboard()).has_value());
}

TEST(RtfEditorForm, EmptyEditorSavesNothing)
{
    RtfEditor editor;
    // An editor with no text saves an empty array, not an empty document, and Clear returns it to
    // that state.
    EXPECT_TRUE(editor.SaveToStream().isEmpty());
    editor.InputString(QStringLiteral("x"));
    EXPECT_TRUE(editor.SaveToStream().endsWith("x}"));
    editor.Clear();
    EXPECT_TRUE(editor.SaveToStream().isEmpty());
}

TEST(RtfEditorForm, ShiftLeftIndents)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"\\li720\\fi0 x", "\\li2160\\fi0 x"},
        {"\\li-360 x", "\\li1080 x"},
        {"\\li x", "\\li1440 x"},
        {"\\li\\fi0", "\\li1440\\fi0"},
        {"\\line\\lin720\\lisa5 text li720", "\\line\\lin720\\lisa5 text li720"},
        {"a\\\\li720 b", "a\\\\li720 b"},          // an escaped backslash is text
        {"{\\pard\\li0\\ri0 x\\par}", "{\\pard\\li1440\\ri0 x\\par}"},
        {"\\li2147483000 x", "\\li2147483647 x"},            // clamped to the parameter's range
        {"\\li-2147483648 x", "\\li-2147482208 x"},
    };
    // 1440 is added to the parameter of each exact \li, and a missing parameter counts as 0.
    // \line, \lin, \lisa and "li720" in text stay as they are. Sums are clamped to the 32-bit
    // range: 2147483000 + 1440 = 2147484440 becomes 2147483647.
    for (const auto &c : cases)
        EXPECT_EQ(RtfText::ShiftLeftIndents(QByteArray(c.in), 1440), QByteArray(c.out)) << c.in;
}

} // namespace
