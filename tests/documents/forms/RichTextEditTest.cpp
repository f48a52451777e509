/*
 * Drives RichTextEdit and RichTextToolBar through real key events, cursor moves and clipboard
 * data, and checks the RTF and plain text they save byte for byte. The helpers key, type and
 * moveTo act for the user, and expectEditorForm checks the shape the report output's scanners rely
 * on. kBlankHeader is the header an editor writes once text is typed into it while empty. A loaded
 * text must save back unchanged until it is edited, and an edit must change only its own run.
 * Merge fields are single object characters that save in MergeField's stored form and are filled
 * by FastMergeText.
 */
#include "documents/MergeField.h"
#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "documents/RtfTextDocument.h"
#include "documents/RtfWriter.h"
#include "documents/forms/RichTextEdit.h"
#include "documents/forms/RichTextToolBar.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <memory>

namespace {
// The editor's own header for a text typed into an empty editor.
const QByteArray kBlankHeader = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n";

// Opens up the clipboard conversions for the tests.
class TestEdit : public RichTextEdit
{
public:
    using RichTextEdit::canInsertFromMimeData;
    using RichTextEdit::createMimeDataFromSelection;
    using RichTextEdit::insertFromMimeData;
};

void key(QWidget *w, int k, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Press and release go through sendEvent, so the editor has handled both before key returns;
    // text is the character the key types.
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

void type(QWidget *w, const QString &text)
{
    // Qt's key codes for letters are the upper-case character codes, so toUpper gives the key
    // while text keeps the case typed. Non-Latin-1 text such as "é €" goes in through InputText
    // instead.
    for (QChar c : text)
        key(w, c.toUpper().unicode(), QString(c));
}

void moveTo(RichTextEdit &e, int position, int anchor = -1)
{
    QTextCursor c = e.textCursor();
    // The anchor is set first and the position is then moved with KeepAnchor. For example,
    // moveTo(e, 11, 6) selects the characters 6 to 11, and a negative anchor leaves a bare caret.
    c.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0)
        c.setPosition(position, QTextCursor::KeepAnchor);
    e.setTextCursor(c);
}

// What the report output's scanners check of a text in the editor form: the
// body's text runs start with \plain, bold is the bare \b, every \par is
// followed by CR LF, and the text ends with "}".
void expectEditorForm(const QByteArray &rtf)
{
    EXPECT_TRUE(rtf.endsWith('}')) << rtf.toStdString();
    // The header ends at the first CR LF (kBlankHeader ends so), and the body is checked from just
    // after it.
    const qsizetype body = rtf.indexOf("\r\n");
    ASSERT_GT(body, 0);
    const QString text = QString::fromLatin1(rtf.mid(body + 2));
    // The look-ahead keeps \pard and \plain from counting as \par.
    static const QRegularExpression par(QStringLiteral("\\\\par(?![a-z])"));
    for (auto m = par.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        EXPECT_EQ(text.mid(hit.capturedEnd(), 2), QStringLiteral("\r\n")) << rtf.toStdString();
    }
    // Bold is written as the bare \b; a \b1 anywhere in the body fails.
    EXPECT_FALSE(text.contains(QStringLiteral("\\b1"))) << rtf.toStdString();
    // After a paragraph's own words the first thing is \plain, a field or the
    // paragraph's end.
    static const QRegularExpression pard(QStringLiteral("\\\\pard((\\\\(?!plain(?![a-z]))[a-z]+-?\\d*)*) ?"));
    for (auto m = pard.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        const QString next = text.mid(hit.capturedEnd(), 6);
        EXPECT_TRUE(next.startsWith(QStringLiteral("\\plain")) || next.startsWith(QStringLiteral("{\\fie"))
                    || next.startsWith(QStringLiteral("\\par")) || next.startsWith(u'}'))
            << "a run without \\plain in " << rtf.toStdString();
    }
    // Within a paragraph, text after a field starts with \plain again.
    static const QRegularExpression afterField(QStringLiteral("#[^}]*\\}(?!\\\\plain|\\{\\\\field|\\\\par|\\}|$)"));
    EXPECT_FALSE(afterField.match(text).hasMatch()) << rtf.toStdString();
}
} // namespace

// Loading and saving a text the user did not touch gives the same bytes, so
// no false "save changes?" question comes up.
TEST(RichTextEditTest, UntouchedTextsSaveTheirOwnBytes)
{
    const QByteArray inputs[] = {
        RtfText::FromPlainText(QStringLiteral("Hello\r\nWorld"), true, false),
        kBlankHeader + "\\pard\\plain\\f0\\fs22 See " + MergeField::StoredForm(QStringLiteral("Additional Information"))
            + "\\plain\\f0\\fs22  and " + MergeField::StoredForm(QStringLiteral("Age")) + "\\par\r\n}",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}caf\\'e9 \\u8364? na\\u239\\'3fve}",
        "{\\rtf1 {\\b bold}   spaced\\par\n\n   text }  ",
        "Plain caf\xe9 text\r\nsecond line\r\n",
        "single line",
    };
    for (const QByteArray &in : inputs) {
        RichTextEdit editor;
        ASSERT_TRUE(editor.LoadFromBuffer(in)) << in.toStdString();
        // Loading counts neither as a change nor as a step that can be undone.
        EXPECT_FALSE(editor.document()->isModified()) << in.toStdString();
        EXPECT_FALSE(editor.document()->isUndoAvailable());
        EXPECT_EQ(editor.SaveToBuffer(), in);
        QBuffer stream;
        stream.open(QIODevice::WriteOnly);
        ASSERT_TRUE(editor.SaveToStream(stream));
        EXPECT_EQ(stream.data(), in);
        // RTF comes back through SaveRtf and plain text through SavePlainText, each unchanged.
        if (RtfText::IsRtf(in))
            EXPECT_EQ(editor.SaveRtf(), in);
        else
            EXPECT_EQ(editor.SavePlainText(), in);
    }
}

TEST(RichTextEditTest, LoadingShowsTheTextAndItsFields)
{
    RichTextEdit editor;
    ASSERT_TRUE(editor.LoadFromBuffer(kBlankHeader + "\\pard\\plain\\f0\\fs22 caf\\'e9 "
                                      + MergeField::StoredForm(QStringLiteral("Age")) + "\\par\r\n\\pard two}"));
    EXPECT_EQ(editor.document()->blockCount(), 2);
    // The field is one U+FFFC object character in the document. In plain text it saves as its
    // shown text «Age», written as the cp1252 bytes \xab and \xbb.
    EXPECT_EQ(editor.document()->firstBlock().text(), QStringLiteral("caf\u00e9 \uFFFC"));
    EXPECT_EQ(editor.SavePlainText(), QByteArray("caf\xe9 \xab" "Age\xbb\r\ntwo"));
    EXPECT_EQ(editor.Document().MergeFieldNames(), QStringList{QStringLiteral("Age")});

    // Plain text: cp1252, CR LF and LF break paragraphs.
    ASSERT_TRUE(editor.LoadFromBuffer("caf\xe9\r\nb\nc"));
    // Both CR LF and a lone LF break a paragraph, and toPlainText joins the paragraphs with \n.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("caf\u00e9\nb\nc"));
}

// A text that cannot be read leaves the editor empty with a message, and an
// untouched editor still saves the stored bytes rather than nothing.
TEST(RichTextEditTest, UnreadableRtfIsReportedAndNotLost)
{
    RichTextEdit editor;
    // 200000 unclosed groups after a field instruction make loading fail.
    const QByteArray broken = "{\\rtf1 {\\*\\fldinst " + QByteArray(200000, '{');
    EXPECT_FALSE(editor.LoadFromBuffer(broken));
    EXPECT_FALSE(editor.LoadError().isEmpty());
    EXPECT_TRUE(editor.document()->isEmpty());
    // The bytes that failed to load are still what an untouched editor saves.
    EXPECT_EQ(editor.SaveToBuffer(), broken);
}

TEST(RichTextEditTest, EmptyEditorSavesNoBytes)
{
    RichTextEdit editor;
    EXPECT_TRUE(editor.SaveToBuffer().isEmpty());
    editor.InputText(QStringLiteral("x"));
    EXPECT_FALSE(editor.SaveToBuffer().isEmpty());
    editor.SelectAll();
    key(&editor, Qt::Key_Delete);
    // Deleting all typed text brings back the empty result, not an empty RTF document.
    EXPECT_TRUE(editor.SaveToBuffer().isEmpty());
    ASSERT_TRUE(editor.LoadFromBuffer(RtfText::FromPlainText(QStringLiteral("x"))));
    // Clear empties a loaded text, saves no bytes and leaves the document unmodified.
    editor.Clear();
    EXPECT_TRUE(editor.SaveToBuffer().isEmpty());
    EXPECT_FALSE(editor.document()->isModified());
}

// Typing, bolding and breaking lines give the editor form the report output
// expects, byte for byte.
TEST(RichTextEditTest, TypedAndBoldedTextSavesInTheEditorForm)
{
    RichTextEdit editor;
    editor.show();
    type(&editor, QStringLiteral("Hello world"));
    key(&editor, Qt::Key_Return, QStringLiteral("\r"));
    type(&editor, QStringLiteral("caf"));
    editor.InputText(QStringLiteral("\u00e9 \u20ac"));
    moveTo(editor, 11, 6); // "world"
    editor.SetBold(true);
    EXPECT_TRUE(editor.Bold());
    EXPECT_TRUE(editor.document()->isModified());

    const QByteArray rtf = editor.SaveToBuffer();
    // \fs22 is 11pt, the default size. The bold run repeats \plain\f0\fs22 before \b, and é and €
    // are written as the cp1252 escapes \'e9 and \'80.
    EXPECT_EQ(rtf, kBlankHeader
                       + "\\pard\\plain\\f0\\fs22 Hello \\plain\\f0\\fs22\\b world\\par\r\n"
                         "\\pard\\plain\\f0\\fs22 caf\\'e9 \\'80}");
    expectEditorForm(rtf);
    EXPECT_EQ(editor.SavePlainText(), QByteArray("Hello world\r\ncaf\xe9 \x80"));
}

TEST(RichTextEditTest, AttributesApplyToTheSelectionOrToWhatIsTypedNext)
{
    RichTextEdit editor;
    editor.show();
    EXPECT_EQ(editor.FontName(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(editor.FontSize(), 11.0);
    editor.SetItalic(true);
    editor.SetUnderline(true);
    type(&editor, QStringLiteral("iu"));
    // Switching the attributes off, like switching them on, applies only to what is typed next, so
    // "iu" keeps italic and underline.
    editor.SetItalic(false);
    editor.SetUnderline(false);
    editor.SetFontName(QStringLiteral("Courier New"));
    editor.SetFontSize(14);
    editor.SetSuperscript(true);
    type(&editor, QStringLiteral("c"));
    EXPECT_TRUE(editor.Superscript());
    editor.SetSubscript(true);
    // Subscript replaces superscript; the two are never on together.
    EXPECT_FALSE(editor.Superscript());
    EXPECT_TRUE(editor.Subscript());
    type(&editor, QStringLiteral("d"));
    // Courier New is added to the font table as \f1 with \fnil, and \fs28 is 14pt.
    EXPECT_EQ(editor.SaveToBuffer(),
              "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
              "{\\f1\\fnil\\fcharset0 Courier New;}}\r\n"
              "\\pard\\plain\\f0\\fs22\\i\\ul iu\\plain\\f1\\fs28\\super c\\plain\\f1\\fs28\\sub d}");
}

// The inserted field is saved in exactly the stored form, whatever the
// caret's neighbours.
TEST(RichTextEditTest, InputFieldSavesTheStoredFieldGroup)
{
    RichTextEdit editor;
    editor.show();
    type(&editor, QStringLiteral("See "));
    editor.InputField(QStringLiteral("Additional Information"), MergeField::DisplayText(QStringLiteral("Additional Information")));
    type(&editor, QStringLiteral("."));
    moveTo(editor, 0);
    // This field is inserted at position 0, before "See ", so it comes first in the saved RTF.
    editor.InputField(QStringLiteral("Age"), MergeField::DisplayText(QStringLiteral("Age")));

    const QByteArray rtf = editor.SaveToBuffer();
    // Every run, a field's included, starts with \plain and a delimited word.
    EXPECT_EQ(rtf, kBlankHeader + "\\pard\\plain\\f0\\fs22 {\\field{\\*\\fldinst{MERGEFIELD Age }}#\\'abAge\\'bb}"
                                  "\\plain\\f0\\fs22 See "
                                  "\\plain\\f0\\fs22 {\\field{\\*\\fldinst{MERGEFIELD \"Additional Information\" }}#\\'abAdditional "
                                  "Information\\'bb}\\plain\\f0\\fs22 .}");
    EXPECT_TRUE(rtf.contains(MergeField::StoredForm(QStringLiteral("Additional Information"))));
    expectEditorForm(rtf);

    // Text typed right after a field is text, not part of the field.
    const RtfDocument doc = editor.Document();
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    // The four items are the Age field, "See ", the second field and ".".
    ASSERT_EQ(doc.paragraphs[0].items.size(), 4u);
    EXPECT_EQ(doc.paragraphs[0].items[3].kind, RtfInline::Text);
    EXPECT_EQ(doc.paragraphs[0].items[3].text, QStringLiteral("."));
}

// A field is one unit: deleting any of it deletes all of it, and the caret
// never stops inside it.
TEST(RichTextEditTest, DeletingPartOfAFieldDeletesTheField)
{
    RichTextEdit editor;
    editor.show();
    editor.InputText(QStringLiteral("ab"));
    editor.InputField(QStringLiteral("Age"), MergeField::DisplayText(QStringLiteral("Age")));
    editor.InputText(QStringLiteral("cd"));
    // One character per letter, one for the field and one for the paragraph mark.
    EXPECT_EQ(editor.document()->characterCount(), 6); // a b field c d, paragraph mark

    moveTo(editor, 3);
    // The caret sits just behind the field, so Backspace takes the whole field.
    key(&editor, Qt::Key_Backspace);
    EXPECT_EQ(editor.Document().PlainText(), QStringLiteral("abcd"));
    EXPECT_TRUE(editor.Document().MergeFieldNames().isEmpty());

    editor.undo();
    EXPECT_EQ(editor.Document().MergeFieldNames(), QStringList{QStringLiteral("Age")});
    moveTo(editor, 2);
    // From just before the field, Right jumps over it in one step, from 2 to 3.
    key(&editor, Qt::Key_Right);
    EXPECT_EQ(editor.textCursor().position(), 3);
    // What is typed behind the field gets the field's look but is no field.
    EXPECT_NE(editor.currentCharFormat().objectType(), RtfTextDocument::ObjectType);
    EXPECT_FALSE(editor.currentCharFormat().hasProperty(RtfTextDocument::ItemProperty));
    // The selection from 1 to 4 covers part of the text on each side of the field and the field
    // itself, and Delete removes all three.
    moveTo(editor, 4, 1); // "b", the field and "c"
    key(&editor, Qt::Key_Delete);
    EXPECT_EQ(editor.Document().PlainText(), QStringLiteral("ad"));
    EXPECT_FALSE(editor.SaveToBuffer().contains("field"));
}

TEST(RichTextEditTest, FastMergeTextFillsEveryFieldFromTheRequest)
{
    RichTextEdit editor;
    ASSERT_TRUE(editor.LoadFromBuffer(kBlankHeader + "\\pard\\plain\\f0\\fs22 Age " + MergeField::StoredForm(QStringLiteral("Age"))
                                      + "\\plain\\f0\\fs22 , info " + MergeField::StoredForm(QStringLiteral("Additional Information"))
                                      + MergeField::StoredForm(QStringLiteral("Age")) + "\\par\r\n}"));
    QStringList asked;
    // Records each name asked for. "Age" gets a value with braces in it, and every other field
    // gets an empty string.
    QObject::connect(&editor, &RichTextEdit::MailMergeGetText, [&](const QString &name, QString *contents) {
        asked << name;
        *contents = name == QStringLiteral("Age") ? QStringLiteral("12 {years}") : QString();
    });
    editor.FastMergeText();
    // One request per field occurrence, in document order; the second "Age" is asked for again.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Age"), QStringLiteral("Additional Information"), QStringLiteral("Age")}));
    EXPECT_EQ(editor.SavePlainText(), QByteArray("Age 12 {years}, info 12 {years}\r\n"));
    const QByteArray rtf = editor.SaveToBuffer();
    // Values are text: their braces cannot open a group.
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst{MERGEFIELD Age }}#12 \\'7byears\\'7d}")) << rtf.toStdString();
    // An empty value leaves the field with nothing after "#".
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst{MERGEFIELD \"Additional Information\" }}#}")) << rtf.toStdString();
    // After merging, the three fields are still fields and can be filled again.
    EXPECT_EQ(editor.Document().MergeFieldNames().size(), 3);

    // The overload takes the values from a function instead of the signal.
    editor.FastMergeText([](const QString &name) { return QStringLiteral("<") + name + u'>'; });
    EXPECT_EQ(editor.SavePlainText(), QByteArray("Age <Age>, info <Additional Information><Age>\r\n"));
}

// Loading a stored text in the editor form and changing one place keeps the
// shape of everything else.
TEST(RichTextEditTest, AnEditKeepsTheUntouchedParts)
{
    const QByteArray stored = kBlankHeader + "\\pard\\plain\\f0\\fs22\\b Title\\par\r\n"
                                             "\\pard\\li720\\plain\\f0\\fs22 Indented \\plain\\f0\\fs22 " + MergeField::StoredForm(QStringLiteral("Age"))
                              + "\\plain\\f0\\fs22  text\\par\r\n\\pard\\qc\\plain\\f0\\fs20\\i centred\\par\r\n}";
    RichTextEdit editor;
    editor.show();
    ASSERT_TRUE(editor.LoadFromBuffer(stored));
    // Position 5 is just after "Title".
    moveTo(editor, 5); // after "Title"
    type(&editor, QStringLiteral("!"));
    // Only the bold run's text changes; the indented and centred paragraphs and the field keep
    // their bytes.
    QByteArray expected = stored;
    expected.replace("Title", "Title!");
    EXPECT_EQ(editor.SaveToBuffer(), expected);

    // Undoing back to the loaded text gives the loaded bytes again.
    editor.undo();
    // Undoing the only edit brings back the unmodified state as well as the bytes.
    EXPECT_FALSE(editor.document()->isModified());
    EXPECT_EQ(editor.SaveToBuffer(), stored);
}

TEST(RichTextEditTest, CopiedSelectionPastesWithFormatsAndFields)
{
    TestEdit source;
    // In this source \f1 is Courier New and colour 1 is red. The first paragraph is bold red
    // Courier New text followed by an Age field.
    ASSERT_TRUE(source.LoadFromBuffer("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                                      "{\\colortbl ;\\red255\\green0\\blue0;}"
                                      "\\pard\\plain\\f1\\fs20\\cf1\\b red " + MergeField::StoredForm(QStringLiteral("Age"))
                                      + "\\par\r\n\\pard tail}"));
    source.SelectAll();
    std::unique_ptr<QMimeData> data(source.createMimeDataFromSelection());
    // The plain text shows the field by its shown text and breaks paragraphs with \n.
    EXPECT_EQ(data->text(), QStringLiteral("red \u00abAge\u00bb\ntail"));
    ASSERT_TRUE(data->hasFormat(QStringLiteral("text/rtf")));

    TestEdit target;
    target.InputText(QStringLiteral("start "));
    ASSERT_TRUE(target.canInsertFromMimeData(data.get()));
    target.insertFromMimeData(data.get());
    const RtfDocument doc = target.Document();
    // Document().PlainText breaks paragraphs with CR LF, unlike the MIME text.
    EXPECT_EQ(doc.PlainText(), QStringLiteral("start red \u00abAge\u00bb\r\ntail"));
    EXPECT_EQ(doc.MergeFieldNames(), QStringList{QStringLiteral("Age")});
    // Item 0 is the "start " typed into the target, so item 1 is the pasted "red ".
    const RtfInline &red = doc.paragraphs[0].items[1];
    EXPECT_TRUE(red.format.bold);
    ASSERT_TRUE(doc.FindFont(red.format.font));
    EXPECT_EQ(doc.FindFont(red.format.font)->name, QStringLiteral("Courier New"));
    // The pasted colour index has to fall inside the target's colour table and name the same red.
    ASSERT_LT(size_t(red.format.color), doc.colors.size());
    EXPECT_EQ(doc.colors[size_t(red.format.color)].red, 255);
    // Pasted text is saved in the editor form like typed text.
    expectEditorForm(target.SaveToBuffer());

    // Plain text pastes as text in the caret's format.
    QMimeData plain;
    plain.setText(QStringLiteral("x\ny"));
    // The caret is after "tail", and the \n in the text becomes a paragraph break there.
    target.insertFromMimeData(&plain);
    EXPECT_EQ(target.Document().PlainText(), QStringLiteral("start red \u00abAge\u00bb\r\ntailx\r\ny"));
}

TEST(RichTextEditTest, ReadOnlyPreviewTakesNoTyping)
{
    TestEdit editor;
    editor.show();
    const QByteArray stored = RtfText::FromPlainText(QStringLiteral("fixed"));
    ASSERT_TRUE(editor.LoadFromBuffer(stored));
    editor.setReadOnly(true);
    type(&editor, QStringLiteral("zz"));
    key(&editor, Qt::Key_Backspace);
    QMimeData plain;
    plain.setText(QStringLiteral("pasted"));
    editor.insertFromMimeData(&plain);
    // Typing, Backspace and a paste each leave the loaded bytes as they were.
    EXPECT_EQ(editor.SaveToBuffer(), stored);
}

TEST(RichTextEditTest, ToolBarActsOnTheEditorAndFollowsItsCaret)
{
    RichTextEdit editor;
    RichTextToolBar bar;
    bar.SetEditor(&editor);
    editor.show();
    const QStringList names = {QStringLiteral("BoldButton"),   QStringLiteral("ItalicButton"),
                               QStringLiteral("UnderlineButton"), QStringLiteral("SuperscriptButton"),
                               QStringLiteral("SubscriptButton"), QStringLiteral("UndoButton"),
                               QStringLiteral("SelectAllButton"), QStringLiteral("CutButton"),
                               QStringLiteral("CopyButton"),   QStringLiteral("PasteButton")};
    // The actions are found by these object names.
    for (const QString &n : names)
        EXPECT_NE(bar.findChild<QAction *>(n), nullptr) << n.toStdString();

    // Nothing can be undone in a new editor, and nothing can be copied without a selection.
    EXPECT_FALSE(bar.UndoAction()->isEnabled());
    EXPECT_FALSE(bar.CopyAction()->isEnabled());
    type(&editor, QStringLiteral("ab"));
    EXPECT_TRUE(bar.UndoAction()->isEnabled());
    bar.SelectAllAction()->trigger();
    EXPECT_TRUE(bar.CopyAction()->isEnabled());
    bar.BoldAction()->trigger();
    EXPECT_TRUE(editor.Bold());
    bar.UnderlineAction()->trigger();
    // With the caret inside the bold, underlined text, the buttons show its format.
    moveTo(editor, 1);
    EXPECT_TRUE(bar.BoldAction()->isChecked());
    EXPECT_TRUE(bar.UnderlineAction()->isChecked());
    EXPECT_FALSE(bar.ItalicAction()->isChecked());
    EXPECT_EQ(editor.SaveToBuffer(), kBlankHeader + "\\pard\\plain\\f0\\fs22\\b\\ul ab}");

    bar.UndoAction()->trigger();
    // The two undos take back underline and then bold, and leave the typing.
    bar.UndoAction()->trigger();
    EXPECT_EQ(editor.SaveToBuffer(), kBlankHeader + "\\pard\\plain\\f0\\fs22 ab}");

    editor.setReadOnly(true);
    // A read-only editor turns off the formatting and paste actions but keeps Select All.
    EXPECT_FALSE(bar.BoldAction()->isEnabled());
    EXPECT_FALSE(bar.PasteAction()->isEnabled());
    EXPECT_TRUE(bar.SelectAllAction()->isEnabled());
}

TEST(RichTextEditTest, ToolBarForgetsADeletedEditor)
{
    RichTextToolBar bar;
    {
        RichTextEdit editor;
        bar.SetEditor(&editor);
    }
    // Once the editor is destroyed, the toolbar no longer points at it.
    EXPECT_EQ(bar.Editor(), nullptr);
    // Triggering an action with no editor does nothing, and the action stays disabled.
    bar.BoldAction()->trigger();
    EXPECT_FALSE(bar.BoldAction()->isEnabled());
}

// The formatting keys do what the tool buttons do: on a selection and for
// what is typed next, with the buttons following.
TEST(RichTextEditTest, FormattingKeysSwitchLikeTheButtons)
{
    // One formatting key, the editor's getter for its state and the toolbar's getter for its
    // button, called through member pointers.
    struct Case {
        int key;
        bool (RichTextEdit::*state)() const;
        QAction *(RichTextToolBar::*button)() const;
    };
    const Case cases[] = {{Qt::Key_B, &RichTextEdit::Bold, &RichTextToolBar::BoldAction},
                          {Qt::Key_I, &RichTextEdit::Italic, &RichTextToolBar::ItalicAction},
                          {Qt::Key_U, &RichTextEdit::Underline, &RichTextToolBar::UnderlineAction}};
    for (const Case &c : cases) {
        RichTextEdit editor;
        RichTextToolBar bar;
        bar.SetEditor(&editor);
        type(&editor, QStringLiteral("ab"));
        // Selects "a".
        moveTo(editor, 1, 0);
        key(&editor, c.key, QString(), Qt::ControlModifier);
        EXPECT_TRUE((editor.*c.state)()) << c.key;
        EXPECT_TRUE((bar.*c.button)()->isChecked()) << c.key;
        // The caret after "b" sits in unformatted text, so the button shows off.
        moveTo(editor, 2);
        EXPECT_FALSE((bar.*c.button)()->isChecked()) << c.key;
        key(&editor, c.key, QString(), Qt::ControlModifier); // on for the next letter
        EXPECT_TRUE((bar.*c.button)()->isChecked()) << c.key;
        type(&editor, QStringLiteral("c"));
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("abc"));
        moveTo(editor, 2, 1);
        // "b" kept no format, while the "c" typed after the switch has it.
        EXPECT_FALSE((editor.*c.state)()) << c.key;
        moveTo(editor, 3, 2);
        EXPECT_TRUE((editor.*c.state)()) << c.key;
        key(&editor, c.key, QString(), Qt::ControlModifier); // and off again
        EXPECT_FALSE((editor.*c.state)()) << c.key;
        EXPECT_FALSE((bar.*c.button)()->isChecked()) << c.key;
    }
}

// Fields, pictures and check boxes take their room in the line and paint.
TEST(RichTextEditTest, ObjectsAreLaidOutAndPainted)
{
    // Hex picture data for the \pngblip group below.
    const QByteArray png = "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8"
                           "cfc0000003010100c9fe92ef0000000049454e44ae426082";
    RichTextEdit asField;
    RichTextEdit asText;
    ASSERT_TRUE(asField.LoadFromBuffer(kBlankHeader + "\\pard\\plain\\f0\\fs22 "
                                       + MergeField::StoredForm(QStringLiteral("Additional Information")) + "}"));
    // The same shown text typed as plain text gives the width the field has to match.
    asText.InputText(MergeField::DisplayText(QStringLiteral("Additional Information")));
    asField.resize(600, 200);
    asText.resize(600, 200);
    // A text width of 2000 keeps the block on one line. The first line's natural width is
    // measured, or 0 when the block has no lines.
    auto lineWidth = [](RichTextEdit &e) {
        e.document()->setTextWidth(2000);
        const QTextLayout *layout = e.document()->firstBlock().layout();
        return layout->lineCount() > 0 ? layout->lineAt(0).naturalTextWidth() : 0.0;
    };
    EXPECT_GT(lineWidth(asText), 50.0);
    // A field takes the room of its shown text, within 2 pixels.
    EXPECT_NEAR(lineWidth(asField), lineWidth(asText), 2.0);

    RichTextEdit mixed;
    ASSERT_TRUE(mixed.LoadFromBuffer(kBlankHeader + "\\pard {\\pict\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal300 " + png
                                     + "}{\\pict\\wmetafile8\\picw100\\pich100 0100}"
                                       "{\\field{\\*\\fldinst{ FORMCHECKBOX {\\*\\formfield{\\fftype1\\ffres1}}}}{\\fldrslt }}"
                                     + MergeField::StoredForm(QStringLiteral("Age")) + "}"));
    mixed.resize(400, 200);
    // The picture, the metafile, the check box and the field must all take room in the line.
    EXPECT_GT(lineWidth(mixed), 20.0 + 64.0);
    // grab paints the editor, so every object also has to paint without failing.
    const QPixmap shot = mixed.grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_EQ(mixed.SaveToBuffer(), mixed.SaveRtf());
}
