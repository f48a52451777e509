/*
 * Exercises the RTF word engine through the same command sequence a form merge uses: open a file,
 * find paragraphs by style name, move the caret, paste RTF from the engine's own clipboard slot,
 * save and show. Each test builds its files in a TempDir, drives a TestEngine through its arrow
 * operator, and checks text, caret positions, saved RTF bytes or the error text that errorOf
 * catches. Positions are character offsets in which every paragraph ends with one CR, and each
 * check box or picture takes one U+FFFC position. Commands need a document: they fail before
 * FileNew or FileOpen and after FileExit.
 */
#include "EngineTestSupport.h"

#include "documents/DocumentSource.h"
#include "documents/LibreOfficeConverter.h"
#include "documents/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace enginetest;

namespace {

// Writes a fresh copy of the shared template and returns its path. The name parameter lets one
// test keep two copies side by side, as the converter test does.
QString templateFile(const TempDir &dir, const QString &name = QStringLiteral("template.rtf"))
{
    return TestFiles::Write(dir.file(name), TemplateRtf);
}

// Wraps plain text as an RTF fragment for the clipboard slot. Each CR in the text ends a paragraph
// once it is pasted; text without a final CR joins the paragraph it lands in.
QByteArray answer(const QString &text, bool bold = false)
{
    return RtfText::FromPlainText(text, bold);
}

} // namespace

// Runs the heading loop three ways: the answer goes below the first heading, replaces the second,
// and replaces the third with a bold question and its answer.
TEST(RtfWordEngine, HeadingLoopAsTheMergeRunsIt)
{
    TempDir dir;
    const QString output = dir.file(QStringLiteral("Survey 1.doc"));
    // The output keeps a .doc name but is a plain copy of the RTF template, and FileSaveAs writes
    // RTF back to it.
    ASSERT_TRUE(QFile::copy(templateFile(dir), output));

    TestEngine word;
    // FileOpen resets the find state, so StartOfDocument, ClearFormatting and the style must be
    // set again before the first find.
    word->FileOpen(output);
    word->StartOfDocument();
    word->EditFindClearFormatting();
    word->EditFindStyle(QStringLiteral("Phase 1 ESA"));
    word->EditFind();

    QStringList found;
    QList<QByteArray> headerCopies;
    // A nonzero EditFindFound means the last find selected a heading. The loop stops once a find
    // from after the last heading comes back empty.
    while (word->EditFindFound() != 0) {
        const int s = word->GetSelStartPos();
        const int e = word->GetSelEndPos();
        const QString raw = word->GetText(s, e);
        found << raw;
        if (found.size() == 1) {
            // The selection is the heading with its paragraph mark.
            EXPECT_EQ(s, Title.size() + 1);
            // With the CR, the selection covers one more position than the heading's text. For
            // example, a 16-character heading starting at s ends at s + 17.
            EXPECT_EQ(e, s + Headings[0].size() + 1);
        }
        // The raw selection ends in CR, so it is trimmed before it is compared with the bare
        // heading names.
        const QString heading = raw.trimmed();
        word->EditCopy();
        // Each heading is copied before anything is pasted, so every copy shows the heading as the
        // template has it.
        headerCopies << word->ClipboardRtf();
        if (heading == Headings[0]) {
            // Written below: the heading stays, the answer comes on the next line.
            word->EndOfLine();
            // EndOfLine collapses the caret just before the heading's CR, at e - 1, so LineDown
            // lands on e, the start of the next paragraph.
            EXPECT_EQ(word->GetSelStartPos(), e - 1);
            word->LineDown();
            EXPECT_EQ(word->GetSelStartPos(), e);
            word->SetClipboardRtf(answer(QStringLiteral("The site is a former gas station.\r")));
            word->EditPasteSpecial();
            // The pasted paragraph pushes the caret past its text and its CR. The answer is 33
            // characters long, so the caret sits at e + 34 with nothing selected.
            EXPECT_EQ(word->GetSelStartPos(), e + int(QStringLiteral("The site is a former gas station.").size()) + 1);
            EXPECT_EQ(word->GetSelEndPos(), word->GetSelStartPos());
        } else if (heading == Headings[1]) {
            // Written in place of the heading: the first paste replaces it.
            word->SetClipboardRtf(answer(QStringLiteral("No records were found.\r")));
            // The heading and its CR are still selected, so this paste takes their place; the
            // second paste goes in after it at the collapsed caret.
            word->EditPasteSpecial();
            word->SetClipboardRtf(answer(QStringLiteral("The city archive was closed.\r")));
            word->EditPasteSpecial();
        } else {
            // The questions-and-answers section starts at the heading.
            word->SetClipboardRtf(answer(QStringLiteral("1. Is there a tank?\r"), true));
            // EditPaste also replaces the selection. Saving later shows the third heading gone and
            // the question in its place.
            word->EditPaste();
            // The double CR leaves an empty paragraph after the answer, which appears in the
            // expected list as a pair of empty strings.
            word->SetClipboardRtf(answer(QStringLiteral("Yes, one.\r\r")));
            word->EditPaste();
        }
        // The next find starts from the end of the selection, so it searches past the text just
        // pasted and never meets an answer.
        word->EditFind();
    }
    // Only three paragraphs match: "Not a heading" uses the heading 2 style and is skipped.
    EXPECT_EQ(found, (QStringList{Headings[0] + u'\r', Headings[1] + u'\r', Headings[2] + u'\r'}));
    EXPECT_EQ(word->EditFindFound(), 0);

    // The copied heading, as the answer rewriting scans it: its style made
    // direct formatting, its text in a group after \pard, \par and CR LF.
    ASSERT_EQ(headerCopies.size(), 3);
    // Only the first copy is inspected. The slice below runs from the first brace after \pard to
    // the next closing brace, which works because the heading's text group has no nested braces.
    const QByteArray &header = headerCopies[0];
    EXPECT_TRUE(header.startsWith("{\\rtf1"));
    EXPECT_FALSE(header.contains("\\stylesheet"));
    EXPECT_FALSE(header.contains("\\s1"));
    EXPECT_TRUE(header.contains("{\\fonttbl"));
    EXPECT_TRUE(header.contains("{\\colortbl"));
    const qsizetype pard = header.indexOf("\\pard");
    ASSERT_GE(pard, 0);
    const qsizetype group = header.indexOf('{', pard);
    ASSERT_GT(group, pard);
    const QByteArray textGroup = header.mid(group, header.indexOf('}', group) - group + 1);
    // In RTF, \fs counts half-points, so \fs28 is 14-point text; the paragraph style has become
    // direct bold formatting on the run.
    EXPECT_EQ(textGroup, QByteArray("{\\f1\\fs28\\b Site Description}"));
    EXPECT_TRUE(header.contains("\\sb240"));
    EXPECT_TRUE(header.contains("\\par\r\n"));

    // Saving under the same name makes FilePath absolute. FileExit afterwards discards nothing,
    // since nothing has changed since the save.
    word->FileSaveAs(output);
    EXPECT_EQ(word->FilePath(), QFileInfo(output).absoluteFilePath());
    word->FileExit(WordEngine::DoNotSaveChanges);

    const RtfDocument saved = readDocument(output);
    // Pasted paragraphs carry no paragraph style name, so their expected style is an empty string.
    // The template's own paragraphs keep theirs.
    const QList<QPair<QString, QString>> expected{
        {Title, QStringLiteral("Normal")},
        {Headings[0], QStringLiteral("Phase 1 ESA")},
        {QStringLiteral("The site is a former gas station."), QString()},
        {QStringLiteral("The site lies north of the river."), QStringLiteral("Normal")},
        {QStringLiteral("No records were found."), QString()},
        {QStringLiteral("The city archive was closed."), QString()},
        {QStringLiteral("Records were reviewed."), QStringLiteral("Normal")},
        {QStringLiteral("Not a heading"), QStringLiteral("heading 2")},
        {QStringLiteral("1. Is there a tank?"), QString()},
        {QStringLiteral("Yes, one."), QString()},
        {QString(), QString()},
        {QStringLiteral("End."), QStringLiteral("Normal")},
    };
    EXPECT_EQ(styledParagraphs(saved), expected);
    // Index 8 is the pasted question, which keeps the bold that answer() gave it.
    EXPECT_TRUE(saved.paragraphs[8].items.at(0).format.bold);

    // Only the heading written below is left to find.
    TestEngine again;
    again->FileOpen(output);
    // Two of the three headings were replaced by pastes, so a fresh engine reading the saved file
    // finds only the one that had its answer written below.
    EXPECT_EQ(findHeadings(again.engine, QStringLiteral("Phase 1 ESA")), QStringList{Headings[0] + u'\r'});
}

TEST(RtfWordEngine, FindsStylesByNameOrAliasAndRefusesMissingOnes)
{
    TempDir dir;
    TestEngine word;
    word->FileOpen(templateFile(dir));
    const QStringList all{Headings[0] + u'\r', Headings[1] + u'\r', Headings[2] + u'\r'};
    // The same three headings come back for the style's alias, for a different letter case and for
    // padded spaces, so lookup ignores case and trims the name.
    for (const char *name : {"Phase 1 ESA", "ESA Heading", "phase 1 esa", " ESA Heading "})
        EXPECT_EQ(findHeadings(word.engine, QString::fromLatin1(name)), all) << name;
    EXPECT_EQ(findHeadings(word.engine, QStringLiteral("heading 2")), QStringList{QStringLiteral("Not a heading\r")});
    EXPECT_EQ(findHeadings(word.engine, QStringLiteral("Normal")).size(), 4);

    // A name close to a real style, an empty name and a comma-separated list are each refused; the
    // list is not split into separate names.
    for (const char *missing : {"Phase 2 ESA", "Phase 1", "", "ESA Heading,Phase 1 ESA"}) {
        word->StartOfDocument();
        // The caret is reset before each attempt, so every failure starts from the same state.
        const QString error = errorOf([&] { word->EditFindStyle(QString::fromLatin1(missing)); });
        EXPECT_TRUE(error.contains(QStringLiteral("no paragraph style"))) << missing << ": " << error.toStdString();
    }

    // Finds never wrap: after the last heading nothing is found and the
    // selection stays on it.
    word->StartOfDocument();
    word->EditFindClearFormatting();
    word->EditFindStyle(QStringLiteral("Phase 1 ESA"));
    // Three finds walk the caret to the third heading; the fourth find starts after it.
    for (int i = 0; i < 3; ++i)
        word->EditFind();
    const int s = word->GetSelStartPos(), e = word->GetSelEndPos();
    word->EditFind();
    EXPECT_EQ(word->EditFindFound(), 0);
    EXPECT_EQ(word->GetSelStartPos(), s);
    EXPECT_EQ(word->GetSelEndPos(), e);
    // A find in the middle of a heading looks from the selection's end on.
    word->StartOfDocument();
    // The style set above is still in force after StartOfDocument. This engine reports a
    // successful find as -1, which the heading loop accepts because it only tests for nonzero.
    word->EditFind();
    EXPECT_EQ(word->EditFindFound(), -1);
    // EndOfLine leaves the caret inside the first heading, before its CR. The next find therefore
    // skips that heading and selects the second.
    word->EndOfLine();
    word->EditFind();
    EXPECT_EQ(word->GetText(word->GetSelStartPos(), word->GetSelEndPos()), Headings[1] + u'\r');

    word->EditFindClearFormatting();
    // ClearFormatting drops the style as well, so a find without one is refused rather than
    // matching every paragraph.
    EXPECT_FALSE(errorOf([&] { word->EditFind(); }).isEmpty()) << "a find without a style fails";
}

TEST(RtfWordEngine, NavigationAndTextPositions)
{
    TempDir dir;
    TestEngine word;
    word->FileOpen(TestFiles::Write(dir.file(QStringLiteral("small.rtf")),
                             "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard One\\tab two\\par\\pard Three\\par}"));
    const RtfDocument &doc = word->Document();
    EXPECT_EQ(doc.Length(), 14);
    EXPECT_EQ(word->GetText(0, 14), QStringLiteral("One\ttwo\rThree\r"));
    // Out-of-range bounds are clamped to 0 and to the document's length, and a start past the end
    // gives an empty string rather than an error.
    EXPECT_EQ(word->GetText(-5, 3), QStringLiteral("One"));
    EXPECT_EQ(word->GetText(8, 900), QStringLiteral("Three\r"));
    EXPECT_EQ(word->GetText(5, 2), QString());

    word->StartOfDocument();
    word->EndOfLine();
    // The first paragraph's CR is at position 7, and EndOfLine stops before it.
    EXPECT_EQ(word->GetSelStartPos(), 7);
    word->LineDown();
    EXPECT_EQ(word->GetSelStartPos(), 8);
    EXPECT_EQ(word->GetSelEndPos(), 8);
    // Moving the caret alone leaves the document unmodified.
    EXPECT_FALSE(word->IsModified());
    // Down from the last paragraph: a new empty paragraph at the end.
    word->LineDown();
    // With no paragraph below, LineDown appends an empty one, which marks the document as changed.
    // The caret lands at the old length, 14.
    EXPECT_EQ(word->GetSelStartPos(), 14);
    EXPECT_EQ(word->Document().paragraphs.size(), 3u);
    EXPECT_EQ(word->GetText(0, 100), QStringLiteral("One\ttwo\rThree\r\r"));
    EXPECT_TRUE(word->IsModified());
    word->StartOfDocument();
    EXPECT_EQ(word->GetSelEndPos(), 0);

    // A document whose last paragraph has no \par (as Word writes it).
    word->FileOpen(TestFiles::Write(dir.file(QStringLiteral("open-end.rtf")), "{\\rtf1\\ansi\\pard First\\par\\pard Last}"));
    word->StartOfDocument();
    // From "First", the first LineDown reaches "Last". The second finds no paragraph below, so it
    // appends one; the paste then goes in before that empty paragraph.
    word->LineDown();
    word->LineDown();
    word->SetClipboardRtf(answer(QStringLiteral("After\r")));
    word->EditPaste();
    // "Last" reads back with a CR, so a final paragraph without \par still gets its paragraph mark
    // when the file is read.
    EXPECT_EQ(word->GetText(0, 100), QStringLiteral("First\rLast\rAfter\r\r"));
}

TEST(RtfWordEngine, AFragmentInTheSlotIsPastedWithoutReadingItsRtf)
{
    TestEngine word;
    word->FileNew();
    // The document says one thing, its RTF another: the paste takes the
    // document and never asks for the RTF.
    std::optional<RtfDocument> held = RtfReader::Parse(answer(QStringLiteral("Held text\r")));
    ASSERT_TRUE(held.has_value());
    int writes = 0;
    // The slot holds both a parsed document and a callback that produces RTF on demand; the
    // callback counts its calls.
    word->SetClipboardFragment(std::make_shared<RtfDocument>(*held), [&writes] {
        ++writes;
        return answer(QStringLiteral("Written text\r"));
    });
    word->EditPasteSpecial();
    // A new document has one empty paragraph, so the held paragraph is inserted in front of it.
    EXPECT_EQ(word->GetText(0, 100), QStringLiteral("Held text\r\r"));
    EXPECT_EQ(writes, 0);
    // Pasted again, as RTF pasted twice would be.
    word->EditPaste();
    EXPECT_EQ(word->GetText(0, 100), QStringLiteral("Held text\rHeld text\r\r"));
    // Asking for the slot's RTF is what calls the writer. The result differs from the pasted text,
    // which shows that the pastes used the held document.
    EXPECT_EQ(word->ClipboardRtf(), answer(QStringLiteral("Written text\r")));

    // A copy puts RTF in the slot: the fragment is gone.
    word->StartOfDocument();
    word->SetClipboardRtf(answer(QStringLiteral("Plain\r")));
    // SetClipboardRtf replaces the slot's contents, so the held fragment is released.
    EXPECT_EQ(word->ClipboardFragment(), nullptr);
    word->EditPaste();
    EXPECT_EQ(word->GetText(0, 6), QStringLiteral("Plain\r"));
}

TEST(RtfWordEngine, PasteReplacesSelectionAndInsertsWholeParagraphs)
{
    TempDir dir;
    TestEngine word;
    word->FileNew();
    // A new document is one empty paragraph: a lone CR.
    EXPECT_EQ(word->GetText(0, 10), QStringLiteral("\r"));

    // Pasting the blank form's pieces: a title, a check box with its caption.
    word->SetClipboardRtf(answer(QStringLiteral("Site Survey\r \r"), true));
    word->EditPaste();
    // Each check box is one U+FFFC position at the caret, and the following paste continues on the
    // same line.
    word->CheckBoxFormField();
    word->SetClipboardRtf(answer(QStringLiteral("Yes                           ")));
    word->EditPaste();
    word->CheckBoxFormField();
    word->SetClipboardRtf(answer(QStringLiteral("No \r")));
    word->EditPaste();
    const QChar box(0xFFFC);
    EXPECT_EQ(word->GetText(0, 200), QStringLiteral("Site Survey\r \r") + box + QStringLiteral("Yes                           ") + box
                                         + QStringLiteral("No \r\r"));
    // After "No \r" the caret sits at the start of the final empty paragraph, which is at Length()
    // - 1.
    EXPECT_EQ(word->GetSelStartPos(), word->Document().Length() - 1);

    // A selection is replaced by the paste; text pasted without a final
    // paragraph mark joins the text after it.
    word->StartOfDocument();
    word->SetClipboardRtf(answer(QStringLiteral("Blank ")));
    word->EditPaste();
    // "Blank " has no CR, so it becomes part of the title paragraph, which now reads "Blank Site
    // Survey".
    EXPECT_EQ(word->GetText(0, 17), QStringLiteral("Blank Site Survey"));
    // Select "Site" by finding nothing: use the document positions.
    word->StartOfDocument();
    word->EndOfLine();
    // "Blank Site Survey" plus its CR is 18 characters, so the " " paragraph starts at 18 and
    // EndOfLine then puts the caret at 19.
    word->LineDown(); // start of " " paragraph
    word->EndOfLine();
    // The length 27 keeps a NUL and seven more bytes after the 19-byte fragment. Only " middle"
    // reaches the document, so nothing after the NUL is read.
    word->SetClipboardRtf(QByteArray("{\\rtf1 {\\b middle}}\0garbage", 27));
    word->EditPasteSpecial();
    EXPECT_EQ(word->GetText(18, 26), QStringLiteral(" middle\r"));

    // Nothing or no RTF on the clipboard: the paste fails, nothing changes.
    const QString before = word->GetText(0, 500);
    // The four slots are empty, blank, plain words, and RTF with unclosed groups and a \bin count
    // far beyond the data that follows.
    for (const QByteArray &slot : {QByteArray(), QByteArray("   "), QByteArray("plain words"), QByteArray("{\\rtf1 {{{\\bin999999999 x")}) {
        word->SetClipboardRtf(slot);
        EXPECT_FALSE(errorOf([&] { word->EditPaste(); }).isEmpty()) << slot.constData();
    }
    EXPECT_EQ(word->GetText(0, 500), before);

    // A paragraph style the fragment does not define never makes a heading.
    TestEngine merge;
    merge->FileOpen(templateFile(dir));
    merge->StartOfDocument();
    // This fragment has no stylesheet, so \s1 names no style, and the heading count stays at the
    // template's three.
    merge->SetClipboardRtf("{\\rtf1\\ansi\\pard\\s1 Looks like a heading\\par}");
    merge->EditPaste();
    EXPECT_EQ(findHeadings(merge.engine, QStringLiteral("Phase 1 ESA")).size(), 3);
    // One the fragment defines is mapped onto the document's by name.
    merge->StartOfDocument();
    // The fragment's \s7 is named "Phase 1 ESA" in its stylesheet, so it is matched to the
    // document's style of that name. Because it is pasted at the start, it is the first heading
    // found.
    merge->SetClipboardRtf("{\\rtf1\\ansi{\\stylesheet{\\s7 Phase 1 ESA;}}\\pard\\s7 Extra heading\\par}");
    merge->EditPaste();
    EXPECT_EQ(findHeadings(merge.engine, QStringLiteral("Phase 1 ESA")).value(0), QStringLiteral("Extra heading\r"));
}

TEST(RtfWordEngine, CopyAndPasteKeepCp1252AndUnicodeText)
{
    TempDir dir;
    // The heading: "Café – Ω 5 m²" in cp1252 escapes and \u.
    const QString heading = QStringLiteral("Caf\u00E9 \u2013 \u03A9 5 m\u00B2");
    const QString path = TestFiles::Write(dir.file(QStringLiteral("intl.rtf")),
                                   "{\\rtf1\\ansi\\ansicpg1252\\uc1{\\fonttbl{\\f0 Arial;}}"
                                   "{\\stylesheet{\\s0 Normal;}{\\s1\\b Phase 1 ESA;}}"
                                   "\\pard\\s1 Caf\\'e9 \\'96 \\u937? 5 m\\'b2\\par\\pard Body\\par}");
    TestEngine word;
    word->FileOpen(path);
    ASSERT_EQ(findHeadings(word.engine, QStringLiteral("Phase 1 ESA")), QStringList{heading + u'\r'});
    word->StartOfDocument();
    word->EditFind();
    word->EditCopy();
    const QByteArray copied = word->ClipboardRtf();
    EXPECT_TRUE(copied.contains("Caf\\'e9 \\'96 \\u937? 5 m\\'b2")) << copied.constData();

    // The typed text adds curly quotes, CJK characters, an emoji outside the Basic Multilingual
    // Plane and the euro sign, so the writer has to handle characters beyond cp1252 too.
    const QString typed = QStringLiteral("na\u00EFve \u2018quotes\u2019 \u65E5\u672C \U0001F600 \u20AC");
    TestEngine other;
    other->FileNew();
    other->SetClipboardRtf(copied);
    other->EditPaste();
    other->SetClipboardRtf(answer(typed + u'\r'));
    other->EditPaste();
    EXPECT_EQ(other->GetText(0, 100), heading + u'\r' + typed + QStringLiteral("\r\r"));
    const QString saved = dir.file(QStringLiteral("out.rtf"));
    other->FileSaveAs(saved);
    const QByteArray bytes = readFile(saved);
    for (char c : bytes)
        ASSERT_TRUE(uchar(c) < 0x80) << "RTF is written as 7-bit text";
    // PlainText ends each paragraph with CR LF, so the empty last paragraph adds one more CR LF.
    EXPECT_EQ(readDocument(saved).PlainText(), heading + QStringLiteral("\r\n") + typed + QStringLiteral("\r\n\r\n"));
}

TEST(RtfWordEngine, OpensADocumentAlreadyReadAsFromItsFile)
{
    TempDir dir;
    const QString path = templateFile(dir);
    TestEngine opened;
    opened->FileOpen(path);

    // The other engine had a document of its own, with a find done and the
    // selection moved: none of that may linger.
    TestEngine word;
    word->FileOpen(TestFiles::Write(dir.file(QStringLiteral("other.rtf")),
                                    "{\\rtf1\\ansi{\\stylesheet{\\s1 Phase 1 ESA;}}\\pard\\s1 A much longer first heading\\par"
                                    "\\pard Body\\par}"));
    // This engine first gets a found heading, a paste and a modified flag, all of which
    // OpenDocument must clear.
    word->EditFindStyle(QStringLiteral("Phase 1 ESA"));
    word->EditFind();
    ASSERT_NE(word->EditFindFound(), 0);
    word->SetClipboardRtf(answer(QStringLiteral("Pasted\r")));
    word->EditPaste();
    ASSERT_TRUE(word->IsModified());

    // OpenDocument takes an already parsed document and its path, and it must leave the engine in
    // the same state as FileOpen would.
    word->OpenDocument(opened->Document(), path);
    EXPECT_EQ(word->Document(), opened->Document());
    EXPECT_EQ(word->FilePath(), opened->FilePath());
    EXPECT_FALSE(word->IsModified());
    EXPECT_EQ(word->EditFindFound(), 0);
    EXPECT_EQ(word->GetSelStartPos(), 0);
    EXPECT_EQ(word->GetSelEndPos(), 0);
    const int length = word->Document().Length();
    EXPECT_EQ(word->GetText(0, length), opened->GetText(0, length));
    EXPECT_EQ(findHeadings(word.engine, QStringLiteral("Phase 1 ESA")),
              findHeadings(opened.engine, QStringLiteral("Phase 1 ESA")));

    // Saved under its own name, as a document opened from RTF is.
    word->SetClipboardRtf(answer(QStringLiteral("Added\r")));
    word->EditPaste();
    // The path ends in .rtf and was read as RTF, so FileSave writes straight to it.
    word->FileSave();
    EXPECT_TRUE(readDocument(path).PlainText().contains(QStringLiteral("Added")));

    // A document without paragraphs gets one, as an empty file does.
    word->OpenDocument(RtfDocument(), path);
    EXPECT_EQ(word->Document().paragraphs.size(), 1u);
    EXPECT_EQ(word->GetText(0, word->Document().Length()), QStringLiteral("\r"));

    word->FileExit(WordEngine::DoNotSaveChanges);
    // After FileExit the engine is closed, and even OpenDocument is refused.
    EXPECT_FALSE(errorOf([&] { word->OpenDocument(opened->Document(), path); }).isEmpty());
}

TEST(RtfWordEngine, SavesAsRtfAndNeverOverConvertedOrTextFiles)
{
    TempDir dir;
    TestEngine word;
    word->FileNew();
    // A new document has no path yet, so FileSave refuses it instead of choosing a name.
    EXPECT_TRUE(errorOf([&] { word->FileSave(); }).contains(QStringLiteral("no file name")));
    // The three refused targets are an empty path, a relative path and a directory.
    for (const QString &bad : {QString(), QStringLiteral("relative.rtf"), dir.path()})
        EXPECT_FALSE(errorOf([&] { word->FileSaveAs(bad); }).isEmpty()) << bad.toStdString();
    const QString out = dir.file(QStringLiteral("Form.doc"));
    word->SetClipboardRtf(answer(QStringLiteral("Hello\r")));
    word->EditPaste();
    word->FileSaveAs(out);
    // The .doc extension does not change the format; the file starts with the RTF header.
    EXPECT_TRUE(readFile(out).startsWith("{\\rtf1"));
    word->SetClipboardRtf(answer(QStringLiteral("Again\r")));
    word->EditPaste();
    word->FileSave();
    // The second paste went in before the final empty paragraph, so the saved text is Hello, then
    // Again, then that empty paragraph.
    EXPECT_EQ(readDocument(out).PlainText(), QStringLiteral("Hello\r\nAgain\r\n\r\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Form.doc")});

    // A failed save leaves the old file as it was.
    const QByteArray before = readFile(out);
    word->FileNew();
    // The folder does not exist, so the save fails. The file saved earlier, at a different path,
    // must keep its bytes.
    EXPECT_FALSE(errorOf([&] { word->FileSaveAs(dir.file(QStringLiteral("no such folder/x.rtf"))); }).isEmpty());
    EXPECT_EQ(readFile(out), before);

    // A plain text file opens as paragraphs and is not overwritten.
    const QString notes = TestFiles::Write(dir.file(QStringLiteral("notes.txt")), "Line one\r\nLine \xE9two\n");
    word->FileOpen(notes);
    // Both line-end styles end a paragraph, and the stray byte reads as é. The text then ends with
    // an empty paragraph.
    EXPECT_EQ(word->GetText(0, 100), QStringLiteral("Line one\rLine \u00E9two\r\r"));
    // A document read from plain text cannot be saved back over its source, and the file keeps its
    // exact bytes.
    EXPECT_TRUE(errorOf([&] { word->FileSave(); }).contains(QStringLiteral("plain text")));
    EXPECT_EQ(readFile(notes), QByteArray("Line one\r\nLine \xE9two\n"));
}

TEST(RtfWordEngine, ConvertedDocumentsAreNeverWrittenBack)
{
    TempDir dir;
    // Stands in for soffice: every input "converts" to the template.
    const QString rtfResult = templateFile(dir, QStringLiteral("converted.rtf"));
    // The script takes the value after --outdir, then copies the template, filled in by arg(), to
    // outdir/<base name>.rtf for each argument whose path contains an "in" directory. The
    // conversion therefore only succeeds when the input is staged under such a directory.
    const QString fake = TestFiles::Write(dir.file(QStringLiteral("fake-soffice")), QStringLiteral(R"(#!/bin/sh
out=""; prev=""
for a in "$@"; do
  [ "$prev" = "--outdir" ] && out="$a"
  prev="$a"
done
for a in "$@"; do
  case "$a" in
    */in/*) b=$(basename "$a"); cp '%1' "$out/${b%.*}.rtf";;
  esac
done
)").arg(rtfResult).toUtf8());
    // The script must be executable by its owner for the converter to run it.
    QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
    auto converter = std::make_shared<LibreOfficeConverter>(dir.file(QStringLiteral("profile")));
    converter->SetProgram(fake);

    // The fake converter ignores the input's content, so any bytes will do; they are kept in order
    // to check later that the original never changes.
    const QByteArray docx = minimalDocx();
    const QString original = TestFiles::Write(dir.file(QStringLiteral("Template.docx")), docx);

    TestEngine word;
    word->SetConverter(converter);
    word->FileOpen(original);
    EXPECT_EQ(findHeadings(word.engine, QStringLiteral("Phase 1 ESA")).size(), 3);
    word->StartOfDocument();
    word->SetClipboardRtf(answer(QStringLiteral("Changed\r")));
    word->EditPaste();
    // The document came through conversion, so FileSave refuses to write over the .docx, and its
    // bytes stay as they were.
    const QString error = errorOf([&] { word->FileSave(); });
    EXPECT_TRUE(error.contains(QStringLiteral("not written over"))) << error.toStdString();
    EXPECT_EQ(readFile(original), docx);
    // Showing the unchanged original opens it; the changed one is shown from a copy.
    word->AppShow();
    ASSERT_EQ(word.shown.size(), 1);
    EXPECT_NE(word.shown[0].toLocalFile(), original);
    EXPECT_TRUE(word.shown[0].toLocalFile().endsWith(QStringLiteral(".rtf")));
    EXPECT_TRUE(readFile(word.shown[0].toLocalFile()).contains("Changed"));
    // The shown copy is removed so that it does not outlive the test.
    QFile::remove(word.shown[0].toLocalFile());

    const QString saved = dir.file(QStringLiteral("Template.rtf"));
    word->FileSaveAs(saved);
    // After FileSaveAs, the engine treats the .rtf as its file, so a plain FileSave succeeds and
    // the .docx is still untouched.
    word->FileSave(); // now an RTF file of its own
    EXPECT_EQ(readFile(original), docx);
    EXPECT_TRUE(readDocument(saved).PlainText().startsWith(QStringLiteral("Changed\r\n")));

    // Without LibreOffice a Word document cannot be opened.
    auto missing = std::make_shared<LibreOfficeConverter>(dir.file(QStringLiteral("profile2")));
    // The converter's program points at a path that does not exist, which the engine reports as
    // LibreOffice not being installed.
    missing->SetProgram(dir.file(QStringLiteral("no-soffice-here")));
    TestEngine bare;
    bare->SetConverter(missing);
    const QString missingError = errorOf([&] { bare->FileOpen(original); });
    EXPECT_TRUE(missingError.contains(QStringLiteral("LibreOffice is not installed"))) << missingError.toStdString();
    // A failed conversion leaves no half-open document behind.
    EXPECT_FALSE(bare->HasDocument());
}

TEST(RtfWordEngine, AppShowOpensTheFileOrACopyOfTheDocument)
{
    TempDir dir;
    const QString path = templateFile(dir);
    TestEngine word;
    // AppShow needs a document and fails before one is opened.
    EXPECT_FALSE(errorOf([&] { word->AppShow(); }).isEmpty()) << "no document";
    word->FileOpen(path);
    word->AppShow();
    ASSERT_EQ(word.shown.size(), 1);
    // An unchanged document read from RTF is shown from its own file, by absolute path, and the
    // file is not rewritten first.
    EXPECT_EQ(word.shown[0], QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    EXPECT_EQ(readFile(path), QByteArray(TemplateRtf)) << "the template is shown unchanged";

    word->FileNew();
    word->SetClipboardRtf(answer(QStringLiteral("New text\r")));
    word->EditPaste();
    // A new, unsaved document has no file, so AppShow writes a temporary .rtf containing the
    // pasted text.
    word->AppShow();
    ASSERT_EQ(word.shown.size(), 2);
    const QString copy = word.shown[1].toLocalFile();
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".rtf")));
    EXPECT_TRUE(readFile(copy).contains("New text"));
    QFile::remove(copy);

    // With the opener made to fail, AppShow reports the failure instead of silently doing nothing.
    word.openerWorks = false;
    word->FileSaveAs(dir.file(QStringLiteral("shown.rtf")));
    EXPECT_TRUE(errorOf([&] { word->AppShow(); }).contains(QStringLiteral("could not be shown")));
}

TEST(RtfWordEngine, InsertsPicturesScaledToTheTextWidth)
{
    TempDir dir;
    const QString wide = TestFiles::Write(dir.file(QStringLiteral("wide.png")), picture(1000, 500, "PNG"));
    const QString small = TestFiles::Write(dir.file(QStringLiteral("small photo.jpg")), picture(40, 30, "JPEG"));
    const QString bitmap = TestFiles::Write(dir.file(QStringLiteral("image.bmp")), picture(8, 8, "BMP"));

    TestEngine word;
    // The template's page is 12240 twips wide with 1800-twip margins on each side, which leaves
    // 8640 twips of text.
    word->FileOpen(templateFile(dir)); // 12240 - 1800 - 1800 = 8640 twips of text
    EXPECT_EQ(RtfWordEngine::TextWidth(word->Document()), 8640);
    word->StartOfDocument();
    word->InsertPicture(wide);
    // Each picture is one position, so the caret moves from 0 to 1.
    EXPECT_EQ(word->GetSelStartPos(), 1);
    word->InsertPicture(small);
    word->InsertPicture(bitmap);
    const std::vector<RtfInline> &items = word->Document().paragraphs[0].items;
    ASSERT_GE(items.size(), 4u);
    const RtfPicture &p0 = items[0].Object().picture;
    EXPECT_EQ(p0.format, RtfPicture::Png);
    EXPECT_EQ(p0.width, 1000);
    // The 1000 by 500 picture is wider than the text, so it is scaled to 8640 twips with its 2:1
    // shape kept, giving a height of 4320.
    EXPECT_EQ(p0.goalWidth, 8640);
    EXPECT_EQ(p0.goalHeight, 4320);
    const RtfPicture &p1 = items[1].Object().picture;
    EXPECT_EQ(p1.format, RtfPicture::Jpeg);
    // 40 pixels become 600 twips, 15 twips per pixel, which is under 8640, so the picture is not
    // scaled.
    EXPECT_EQ(p1.goalWidth, 600) << "a small picture keeps its size";
    EXPECT_EQ(p1.data, readFile(small));
    EXPECT_EQ(items[2].Object().picture.format, RtfPicture::Png) << "other formats become PNG";
    // The three pictures come first, followed by the first character of the text that was already
    // at the start.
    EXPECT_EQ(word->GetText(0, 4), QString(3, QChar(0xFFFC)) + u'P');

    const QString out = dir.file(QStringLiteral("pictures.rtf"));
    word->FileSaveAs(out);
    const QByteArray rtf = readFile(out);
    EXPECT_TRUE(rtf.contains("\\pngblip"));
    EXPECT_TRUE(rtf.contains("\\jpegblip"));
    EXPECT_TRUE(rtf.contains("\\picwgoal8640"));

    // A new document's page: Letter with 1 in margins.
    word->FileNew();
    // A new document's page is Letter with 1-inch margins: 12240 - 2 * 1440 = 9360 twips.
    EXPECT_EQ(RtfWordEngine::TextWidth(word->Document()), 9360);
    word->InsertPicture(wide);
    EXPECT_EQ(word->Document().paragraphs[0].items[0].Object().picture.goalWidth, 9360);

    // Section page settings win; nonsense gives the default.
    RtfDocument a4;
    // The section values \pgwsxn and \marglsxn/\margrsxn override the document-wide \paperw and
    // \margl, giving 11906 - 2834 = 9072.
    a4.headerExtra = "\\paperw11906\\margl1134\\margr1134\\sectd\\pgwsxn11906\\marglsxn1417\\margrsxn1417";
    EXPECT_EQ(RtfWordEngine::TextWidth(a4), 11906 - 2 * 1417);
    // A 100-twip page with a 2000-twip margin leaves no text width, so the default 9360 is used.
    a4.headerExtra = "\\paperw100\\margl2000";
    EXPECT_EQ(RtfWordEngine::TextWidth(a4), 9360);

    const QString text = TestFiles::Write(dir.file(QStringLiteral("notes.txt")), "not a picture");
    // The refused paths are a text file, a directory, a missing file, a relative path and an
    // endless device.
    for (const QString &bad : {text, dir.path(), dir.file(QStringLiteral("missing.png")), QStringLiteral("relative.png"),
                               QStringLiteral("/dev/zero")})
        EXPECT_FALSE(errorOf([&] { word->InsertPicture(bad); }).isEmpty()) << bad.toStdString();
}

TEST(RtfWordEngine, InsertsFilesAsTheirContentOnly)
{
    TempDir dir;
    // The file holds an INCLUDETEXT field with its shown result, an embedded package object with
    // its result, a heading styled \s3 named "Phase 1 ESA", and a last paragraph without \par.
    const QString rtf = TestFiles::Write(dir.file(QStringLiteral("attachment.rtf")),
                                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                                  "{\\stylesheet{\\s0 Normal;}{\\s3\\b Phase 1 ESA;}}"
                                  "\\pard\\f1 Lab results: {\\field{\\*\\fldinst{ INCLUDETEXT \"c:\\\\\\\\secret.txt\" }}{\\fldrslt{ included}}}"
                                  "{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 0105000002}{\\result{ shown}}}\\par"
                                  "\\pard\\s3 Inserted heading\\par"
                                  "\\pard Tail}");
    const QString text = TestFiles::Write(dir.file(QStringLiteral("log.txt")), "first line\r\nsecond\ttabbed\r\n");
    // This file holds PNG bytes under an .rtf name, so the test checks the content and not the
    // extension.
    const QString png = TestFiles::Write(dir.file(QStringLiteral("photo.rtf")), picture(4, 4, "PNG"));
    const QString binary = TestFiles::Write(dir.file(QStringLiteral("data.bin")), QByteArray("\x00\x01\x02\xFF\xFE", 5));

    TestEngine word;
    word->FileOpen(templateFile(dir));
    word->StartOfDocument();
    word->EndOfLine();
    word->LineDown(); // at the first heading
    const int at = word->GetSelStartPos();
    // The caret is at the start of the first heading, so the file's paragraphs go in before it.
    word->InsertFile(rtf);
    // The object goes with what it showed; the file's last paragraph keeps its mark.
    const QString inserted = QStringLiteral("Lab results:  included\rInserted heading\rTail\r");
    // The field keeps only its result, " included", which with the space after the colon makes the
    // two spaces. The object's " shown" is absent.
    EXPECT_EQ(word->GetText(at, at + int(inserted.size())), inserted);
    EXPECT_EQ(word->GetSelStartPos(), at + int(inserted.size()));
    word->InsertFile(text);
    // The inserted text is 25 characters long: "first line", a CR, "second", a tab, "tabbed" and a
    // CR. The caret sits before the heading "Site Description", whose 16 characters close the
    // range.
    EXPECT_EQ(word->GetText(word->GetSelStartPos() - 25, word->GetSelStartPos() + 16),
              QStringLiteral("first line\rsecond\ttabbed\rSite Description"));

    const QString out = dir.file(QStringLiteral("out.rtf"));
    word->FileSaveAs(out);
    const QByteArray saved = readFile(out);
    // The saved RTF keeps no field instruction and no embedded object, but it does keep the
    // inserted file's font.
    EXPECT_FALSE(saved.contains("INCLUDETEXT"));
    EXPECT_FALSE(saved.contains("\\object"));
    EXPECT_FALSE(saved.contains("\\objdata"));
    EXPECT_TRUE(saved.contains("Courier New"));
    // The inserted file's heading style is the document's own by name.
    EXPECT_EQ(findHeadings(word.engine, QStringLiteral("Phase 1 ESA")).value(0), QStringLiteral("Inserted heading\r"));

    // What is not a document is refused, and nothing changes.
    const QString before = word->GetText(0, 10000);
    // The refused inputs are PNG bytes named .rtf, raw binary, a directory, a missing file, a
    // relative path and an endless device.
    for (const QString &bad : {png, binary, dir.path(), dir.file(QStringLiteral("missing.rtf")), QStringLiteral("log.txt"),
                               QStringLiteral("/dev/zero")})
        EXPECT_FALSE(errorOf([&] { word->InsertFile(bad); }).isEmpty()) << bad.toStdString();
    EXPECT_EQ(word->GetText(0, 10000), before);
}

TEST(RtfWordEngine, PastedTextKeepsItsDefaultFont)
{
    TestEngine word;
    word->FileNew();
    // \deff1 makes Courier New the default font, and \plain resets the run to that default rather
    // than to font 0.
    word->SetClipboardRtf("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\pard\\plain Typed\\par}");
    word->EditPaste();
    const RtfDocument &doc = word->Document();
    ASSERT_FALSE(doc.paragraphs.empty());
    ASSERT_FALSE(doc.paragraphs[0].items.empty());
    const RtfCharFormat &f = doc.paragraphs[0].items[0].format;
    // The pasted run must name its font explicitly, and the font must resolve in the document's
    // own font table, not by the fragment's number.
    ASSERT_TRUE(f.set & RtfCharFormat::FontBit);
    ASSERT_NE(doc.FindFont(f.font), nullptr);
    EXPECT_EQ(doc.FindFont(f.font)->name, QStringLiteral("Courier New"));
}

TEST(RtfWordEngine, CheckBoxesAndFormShading)
{
    TempDir dir;
    TestEngine word;
    word->FileNew();
    // Calling FormShading twice still writes a single \formshade, so a second call does not switch
    // shading back off.
    word->FormShading();
    word->FormShading();
    word->CheckBoxFormField();
    word->SetClipboardRtf(answer(QStringLiteral("Yes \r")));
    word->EditPaste();
    word->CheckBoxFormField();
    word->SetClipboardRtf(answer(QStringLiteral("No \r")));
    word->EditPaste();
    const QString out = dir.file(QStringLiteral("form.rtf"));
    word->FileSaveAs(out);
    const QByteArray rtf = readFile(out);
    EXPECT_EQ(rtf.count("\\formshade"), 1);
    // Each check box is saved as a FORMCHECKBOX field whose form field data has \fftype1.
    EXPECT_EQ(rtf.count("FORMCHECKBOX"), 2);
    EXPECT_EQ(rtf.count("\\fftype1"), 2);
    // Opened again, the boxes are check boxes (one position each).
    TestEngine back;
    back->FileOpen(out);
    const RtfDocument &doc = back->Document();
    ASSERT_GE(doc.paragraphs.size(), 2u);
    EXPECT_EQ(doc.paragraphs[0].items[0].kind, RtfInline::CheckBox);
    EXPECT_EQ(doc.paragraphs[1].items[0].kind, RtfInline::CheckBox);
    // The reopened second paragraph is one check box position followed by "No ".
    EXPECT_EQ(doc.paragraphs[1].Text(), QString(QChar(0xFFFC)) + QStringLiteral("No "));

    // A box another word processor checked stays checked, with its name.
    const QString checked = TestFiles::Write(
        dir.file(QStringLiteral("checked.rtf")),
        "{\\rtf1\\ansi\\pard\\plain {\\field{\\*\\fldinst{ FORMCHECKBOX {\\*\\formfield{\\fftype1\\ffres1\\fftypetxt0"
        "\\ffhps20{\\*\\ffname Check1}\\ffdefres0}}}}{\\fldrslt }}Yes\\par}");
    TestEngine other;
    other->FileOpen(checked);
    const RtfInline &box = other->Document().paragraphs.at(0).items.at(0);
    ASSERT_EQ(box.kind, RtfInline::CheckBox);
    EXPECT_EQ(box.Object().box.result, 1);
    EXPECT_EQ(box.Object().box.name, QStringLiteral("Check1"));
    const QString resaved = dir.file(QStringLiteral("checked-again.rtf"));
    other->FileSaveAs(resaved);
    EXPECT_TRUE(readFile(resaved).contains("\\ffres1")) << readFile(resaved).constData();
}

TEST(RtfWordEngine, BrokenAndHostileFilesAreRefusedWithAMessage)
{
    TempDir dir;
    TestEngine word;
    word->FileOpen(templateFile(dir));
    // 100000 nested groups test nesting depth; the random bytes come from a fixed formula, so
    // every run sees the same data.
    const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}";
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"truncated.rtf", QByteArray(TemplateRtf).left(300)},
        {"deep.rtf", deep},
        {"random.rtf", random},
        {"empty.rtf", QByteArray()},
        {"unclosed.rtf", "{\\rtf1 {\\b text"},
        {"huge-bin.rtf", "{\\rtf1 {\\bin2147483647 x}}"},
        {"bad-picture.rtf", "{\\rtf1 {\\pict\\pngblip zz" + QByteArray(100, '9') + "}}"},
    };
    const QString templatePath = word->FilePath();
    for (const auto &c : cases) {
        const QString path = TestFiles::Write(dir.file(QString::fromLatin1(c.name)), c.data);
        // Each file goes through both InsertFile and FileOpen while the template is open, and
        // neither may replace or alter it.
        const QString insertError = errorOf([&] { word->InsertFile(path); });
        const QString openError = errorOf([&] { word->FileOpen(path); });
        // Odd picture data may be accepted. If the file opens, the template is reopened and the
        // remaining checks are skipped for this case.
        if (QByteArray(c.name) == "bad-picture.rtf" && openError.isEmpty()) {
            word->FileOpen(templatePath); // odd picture data is the reader's call, as long as nothing breaks
            continue;
        }
        EXPECT_FALSE(openError.isEmpty()) << c.name;
        EXPECT_FALSE(insertError.isEmpty()) << c.name;
        // The open error names the file it could not read.
        EXPECT_TRUE(openError.contains(path)) << openError.toStdString();
        // The document open before stays open and intact.
        EXPECT_EQ(word->FilePath(), templatePath);
        EXPECT_FALSE(word->IsModified()) << c.name;
    }
    EXPECT_EQ(findHeadings(word.engine, QStringLiteral("Phase 1 ESA")).size(), 3);
    // A file past the size limit is refused before it is read (a sparse
    // file: its size costs no disk).
    const QString oversized = TestFiles::Write(dir.file(QStringLiteral("oversized.rtf")), "{\\rtf1 Big");
    // DocumentSource::MaxBytes + 1 is just over the limit, so the size alone must cause the
    // refusal.
    ASSERT_TRUE(QFile::resize(oversized, DocumentSource::MaxBytes + 1));
    for (const QString &error : {errorOf([&] { word->InsertFile(oversized); }), errorOf([&] { word->FileOpen(oversized); })})
        EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    EXPECT_EQ(word->FilePath(), templatePath);
    EXPECT_FALSE(word->IsModified());
    // The refused paths are a directory, an endless device, an empty path and a relative name.
    for (const QString &bad : {dir.path(), QStringLiteral("/dev/zero"), QString(), QStringLiteral("template.rtf")})
        EXPECT_FALSE(errorOf([&] { word->FileOpen(bad); }).isEmpty()) << bad.toStdString();
    EXPECT_EQ(findHeadings(word.engine, QStringLiteral("Phase 1 ESA")).size(), 3);
}

TEST(RtfWordEngine, NothingWorksAfterExitOrWithoutADocument)
{
    TestEngine word;
    // Every listed command, including a read like GetSelStartPos, needs a document and reports "No
    // document" without one.
    for (const auto &command : std::initializer_list<std::function<void()>>{
             [&] { word->FileSave(); }, [&] { word->EditFind(); }, [&] { word->EditCopy(); },
             [&] { word->EditPaste(); }, [&] { word->LineDown(); }, [&] { word->CheckBoxFormField(); },
             [&] { word->FormShading(); }, [&] { word->GetSelStartPos(); }})
        EXPECT_TRUE(errorOf(command).contains(QStringLiteral("No document"))) << errorOf(command).toStdString();
    word->FileNew();
    // A new document has a collapsed caret, so there is nothing to copy.
    EXPECT_TRUE(errorOf([&] { word->EditCopy(); }).contains(QStringLiteral("Nothing is selected")));
    word->FileExit(WordEngine::DoNotSaveChanges);
    EXPECT_FALSE(word->HasDocument());
    // After FileExit even FileNew is refused, because the engine itself is closed.
    EXPECT_TRUE(errorOf([&] { word->FileNew(); }).contains(QStringLiteral("closed")));
}

TEST(RtfWordEngine, ClipboardSlotIsPrivateToTheEngine)
{
    TestEngine a, b;
    a->FileNew();
    b->FileNew();
    a->SetClipboardRtf(answer(QStringLiteral("Mine\r")));
    a->EditPaste();
    a->StartOfDocument();
    a->EndOfLine();
    // Engine a's paste and caret moves leave engine b's slot empty, so b has nothing to paste.
    a->LineDown();
    EXPECT_TRUE(b->ClipboardRtf().isEmpty());
    EXPECT_FALSE(errorOf([&] { b->EditPaste(); }).isEmpty());
}

TEST(RtfWordEngine, IsTheDefaultFactoryProduct)
{
    // An empty factory is installed first, and the one it replaces is kept so that it can be
    // restored at the end.
    WordEngine::Factory previous = WordEngine::InstallFactory({});
    QList<QUrl> shown;
    // The opener records each shown URL and reports success, so AppShow can be checked without
    // opening anything.
    RtfWordEngine::InstallAsDefault([&](const QUrl &url) {
        shown << url;
        return true;
    });
    {
        // The engine is created inside its own block, so it and the temporary directory are gone
        // before the old factory is restored.
        std::unique_ptr<WordEngine> engine = WordEngine::Create();
        ASSERT_NE(dynamic_cast<RtfWordEngine *>(engine.get()), nullptr);
        TempDir dir;
        const QString path = templateFile(dir);
        engine->FileOpen(path);
        engine->AppShow();
        EXPECT_EQ(shown, QList<QUrl>{QUrl::fromLocalFile(path)});
    }
    // The previous factory is put back so that later tests see the same default as before.
    WordEngine::InstallFactory(std::move(previous));
}
