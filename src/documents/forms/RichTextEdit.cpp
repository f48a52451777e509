/*
 * Wraps a QTextEdit around stored RTF texts. LoadFromBuffer reads the bytes through RtfEditor and
 * loads them into the QTextDocument with RtfTextDocument, and the save methods extract an
 * RtfDocument again and write it with RtfWriter. m_header keeps the loaded document's tables
 * without its paragraphs, so every extraction, inserted field and pasted fragment numbers its
 * fonts, colours and styles against them. Loaded bytes that were left untouched are returned as
 * they came. Each merge field sits in the text as one object-replacement character whose format
 * carries the field item, and copy and paste go through RTF MIME types.
 */
#include "RichTextEdit.h"

#include <QKeyEvent>

#include "documents/MergeField.h"
#include "documents/RtfEditor.h"
#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "documents/RtfTextDocument.h"
#include "documents/RtfWriter.h"

#include <QIODevice>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QScopedValueRollback>

namespace {
// Copies are offered under all of these types; pastes try them in this order, and the first type
// whose data parses is used.
const char *const kRtfMimeTypes[] = {"text/rtf", "application/rtf", "Rich Text Format"};

// A copy with its paragraphs removed, so fonts, colours, styles and header extras stay as the
// tables that later runs are numbered against.
RtfDocument headerOf(const RtfDocument &doc)
{
    RtfDocument h = doc;
    h.paragraphs.clear();
    return h;
}

// Takes the tables of `grown` (fonts and colours added while a run's format
// was worked out) into `header`.
void keepTables(RtfDocument &header, const RtfDocument &grown)
{
    // The font-table flag stays the header's own; only the colour-table and style-sheet flags
    // follow grown.
    header.fonts = grown.fonts;
    header.colors = grown.colors;
    header.hasColorTable = grown.hasColorTable;
    header.styles = grown.styles;
    header.hasStyleSheet = grown.hasStyleSheet;
}
} // namespace

RichTextEdit::RichTextEdit(QWidget *parent) : QTextEdit(parent)
{
    // Pastes go through insertFromMimeData: RTF keeps its formats and
    // fields, anything else comes in as plain text.
    setAcceptRichText(false);
    setTabChangesFocus(false);
    // Each change of the caret's format is checked, so the caret never keeps a merge field's
    // object format.
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this] { cleanCaretFormat(); });
    resetDocument();
}

void RichTextEdit::resetDocument()
{
    // A fresh RtfEditor supplies the default tables and typing attributes of a new text.
    RtfEditor blank;
    m_header = headerOf(blank.Document());
    QTextDocument *doc = document();
    // Undo is off while loading, so the load is not an undoable step; setModified(false) then
    // marks the fresh text as unchanged.
    doc->setUndoRedoEnabled(false);
    RtfTextDocument::Load(doc, m_header);
    const QTextCharFormat typing = RtfTextDocument::CharFormat(m_header, blank.CurrentAttributes());
    // The typing format goes into the default font, the cursor and the block's char format, so the
    // first typed character and the empty paragraph take it.
    doc->setDefaultFont(typing.font());
    QTextCursor c(doc);
    c.setCharFormat(typing);
    c.setBlockCharFormat(typing);
    setTextCursor(c);
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
}

void RichTextEdit::Clear()
{
    // Forgetting the loaded bytes makes every save method write from the document again.
    m_loaded.clear();
    m_loadedRtf = false;
    m_loadError.clear();
    resetDocument();
}

bool RichTextEdit::LoadFromBuffer(const QByteArray &bytes)
{
    Clear();
    // Kept even when the text cannot be read, so that saving an untouched
    // editor never replaces a stored text by an empty one.
    m_loaded = bytes;
    // SaveRtf returns the untouched bytes only when they are RTF, and SavePlainText only when they
    // are not.
    m_loadedRtf = RtfText::IsRtf(bytes);
    RtfEditor reader;
    // On failure the editor stays blank, with the reader's error in m_loadError while m_loaded
    // still holds the bytes.
    if (!reader.LoadFromBuffer(bytes)) {
        m_loadError = reader.LoadError();
        return false;
    }
    QTextDocument *doc = document();
    m_header = headerOf(reader.Document());
    doc->setUndoRedoEnabled(false);
    RtfTextDocument::Load(doc, reader.Document());
    QTextCursor c(doc);
    // characterCount includes the final paragraph separator, so 1 means no text; only then does
    // the cursor get the reader's current attributes as its typing format.
    if (doc->characterCount() <= 1)
        c.setCharFormat(RtfTextDocument::CharFormat(m_header, reader.CurrentAttributes()));
    setTextCursor(c);
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    cleanCaretFormat();
    return true;
}

RtfDocument RichTextEdit::Document() const
{
    // Rebuilds the whole text as paragraphs numbered against m_header's tables.
    return RtfTextDocument::Extract(*document(), m_header);
}

QByteArray RichTextEdit::SaveRtf() const
{
    // An unchanged RTF text comes back byte for byte; a changed text, or one that was loaded as
    // plain text, is written as RTF.
    if (!document()->isModified() && m_loadedRtf)
        return m_loaded;
    return RtfWriter::Write(Document());
}

QByteArray RichTextEdit::SaveToBuffer() const
{
    // Unlike SaveRtf, this returns any unchanged loaded bytes, RTF or not, and an emptied text
    // gives an empty array instead of an RTF header with no paragraphs.
    if (!document()->isModified() && !m_loaded.isEmpty())
        return m_loaded;
    if (document()->isEmpty())
        return QByteArray();
    return RtfWriter::Write(Document());
}

bool RichTextEdit::SaveToStream(QIODevice &out) const
{
    const QByteArray bytes = SaveToBuffer();
    // Returns false when the device takes fewer bytes than it was given, including a write error's
    // -1.
    return out.write(bytes) == bytes.size();
}

QByteArray RichTextEdit::SavePlainText() const
{
    // Plain text loaded and left unchanged comes back as loaded; otherwise the document's plain
    // text is converted by RtfText::ToAnsi.
    if (!document()->isModified() && !m_loaded.isEmpty() && !m_loadedRtf)
        return m_loaded;
    return RtfText::ToAnsi(Document().PlainText());
}

void RichTextEdit::InputField(const QString &name, const QString &displayText)
{
    QTextCursor c = textCursor();
    // RunFormat may add fonts or colours for the caret's format to grown; keepTables copies them
    // into m_header before the field's object format is built against it.
    RtfDocument grown = m_header;
    const RtfCharFormat run = RtfTextDocument::RunFormat(grown, RtfTextDocument::TextFormat(currentCharFormat()),
                                                         RtfCharFormat());
    keepTables(m_header, grown);
    const RtfInline field = MergeField::Make(name, displayText, run);
    c.insertText(QString(QChar::ObjectReplacementCharacter), RtfTextDocument::ObjectFormat(m_header, field));
    setTextCursor(c);
    // The cursor now sits after the field and would take its object format, so this turns it back
    // into a text format.
    cleanCaretFormat();
}

void RichTextEdit::InputText(const QString &text)
{
    QTextCursor c = textCursor();
    // TextFormat is the same conversion that cleanCaretFormat uses, so text inserted next to a
    // field does not become part of that field.
    c.insertText(text, RtfTextDocument::TextFormat(currentCharFormat()));
    setTextCursor(c);
}

void RichTextEdit::FastMergeText(const std::function<QString(const QString &)> &value)
{
    QTextDocument *doc = document();
    // Positions first: changing a field's format may merge fragments.
    std::vector<int> fields;
    // Each object-replacement character inside a merge-field fragment is one field; for example, a
    // fragment at position 10 holding two of them gives positions 10 and 11.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const auto item = RtfTextDocument::Item(f.charFormat());
            if (!item || !item->IsMergeField())
                continue;
            const QString text = f.text();
            for (int i = 0; i < text.size(); ++i) {
                if (text[i] == QChar::ObjectReplacementCharacter)
                    fields.push_back(f.position() + i);
            }
        }
    }
    QTextCursor c(doc);
    // One edit block, so the whole merge is undone as one step.
    c.beginEditBlock();
    for (int pos : fields) {
        // Selects the field's one character, so setCharFormat changes that character alone.
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        // A cursor's format is that of the character before it: the field's.
        QTextCursor probe(doc);
        probe.setPosition(pos + 1);
        QTextCharFormat fmt = probe.charFormat();
        auto item = RtfTextDocument::Item(fmt);
        // A position whose character no longer carries an item is skipped.
        if (!item)
            continue;
        const QString text = value(item->MergeFieldName());
        // A field whose value equals its shown text keeps its format untouched.
        if (text == item->text)
            continue;
        item->text = text;
        // item is a copy read from the format, so the changed copy is written back as the
        // property.
        fmt.setProperty(RtfTextDocument::ItemProperty, QVariant::fromValue(*item));
        c.setCharFormat(fmt);
    }
    c.endEditBlock();
}

void RichTextEdit::FastMergeText()
{
    // Each field's value comes from the MailMergeGetText listeners; with none connected, contents
    // stay empty and the field is set to an empty text.
    FastMergeText([this](const QString &name) {
        QString contents;
        Q_EMIT MailMergeGetText(name, &contents);
        return contents;
    });
}

bool RichTextEdit::Bold() const
{
    // Any weight above Medium counts as bold, for example DemiBold (600).
    return currentCharFormat().fontWeight() > QFont::Medium;
}

bool RichTextEdit::Italic() const
{
    return currentCharFormat().fontItalic();
}

bool RichTextEdit::Underline() const
{
    return currentCharFormat().fontUnderline();
}

bool RichTextEdit::Superscript() const
{
    return currentCharFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript;
}

bool RichTextEdit::Subscript() const
{
    return currentCharFormat().verticalAlignment() == QTextCharFormat::AlignSubScript;
}

QString RichTextEdit::FontName() const
{
    // Gives only the first family, or an empty string when the format names none.
    return currentCharFormat().fontFamilies().toStringList().value(0);
}

double RichTextEdit::FontSize() const
{
    return currentCharFormat().fontPointSize();
}

// Every setter below goes through here, merging only the property it sets into the selection or
// into the typing format.
void RichTextEdit::mergeFormat(const QTextCharFormat &format)
{
    mergeCurrentCharFormat(format);
}

void RichTextEdit::SetBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void RichTextEdit::SetItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeFormat(f);
}

void RichTextEdit::SetUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f);
}

void RichTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Only Ctrl on its own toggles a format, with no Shift or other modifier; other keys, and all
    // keys in a read-only editor, get QTextEdit's handling.
    if (event->modifiers() == Qt::ControlModifier && !isReadOnly()) {
        switch (event->key()) {
        case Qt::Key_B:
            SetBold(!Bold());
            event->accept();
            return;
        case Qt::Key_I:
            SetItalic(!Italic());
            event->accept();
            return;
        case Qt::Key_U:
            SetUnderline(!Underline());
            event->accept();
            return;
        default:
            break;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextEdit::SetSuperscript(bool on)
{
    QTextCharFormat f;
    // Superscript and subscript share the vertical alignment, so setting one replaces the other,
    // and turning either off (AlignNormal) ends both.
    f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    mergeFormat(f);
}

void RichTextEdit::SetSubscript(bool on)
{
    QTextCharFormat f;
    f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    mergeFormat(f);
}

void RichTextEdit::SetFontName(const QString &family)
{
    // An empty family is ignored instead of clearing the font.
    if (family.isEmpty())
        return;
    QTextCharFormat f;
    f.setFontFamilies({family});
    mergeFormat(f);
}

void RichTextEdit::SetFontSize(double points)
{
    // Sizes outside (0, 1638] are ignored.
    if (points <= 0 || points > 1638)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeFormat(f);
}

void RichTextEdit::cleanCaretFormat()
{
    // Text typed next to a merge field takes the field's look, never the
    // field itself.
    if (m_cleaning)
        return;
    QTextCursor c = textCursor();
    // With a selection, the format change would apply to the selected text, so only a bare caret
    // is cleaned.
    if (c.hasSelection())
        return;
    const QTextCharFormat f = c.charFormat();
    if (f.objectType() != RtfTextDocument::ObjectType)
        return;
    // The guard resets m_cleaning on return; while it is set, the currentCharFormatChanged signals
    // that the next two lines emit do not re-enter this method.
    QScopedValueRollback<bool> guard(m_cleaning, true);
    c.setCharFormat(RtfTextDocument::TextFormat(f));
    setTextCursor(c);
}

QMimeData *RichTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor c = textCursor();
    // With no selection, Qt's default MIME data is used.
    if (!c.hasSelection())
        return QTextEdit::createMimeDataFromSelection();
    // The selection alone, still numbered against m_header's tables.
    const RtfDocument part = RtfTextDocument::Extract(*document(), m_header, c.selectionStart(), c.selectionEnd());
    auto *mime = new QMimeData;
    QString plain = part.PlainText();
    // The copied plain text gets \n where PlainText gives CR LF.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mime->setText(plain);
    RtfWriterOptions options;
    // The copied-selection form, in which each run is a group with its own properties.
    options.runs = RtfWriterOptions::GroupedRuns;
    const QByteArray rtf = RtfWriter::Write(part, options);
    // The same bytes are stored under each RTF type name.
    for (const char *type : kRtfMimeTypes)
        mime->setData(QString::fromLatin1(type), rtf);
    return mime;
}

bool RichTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    for (const char *type : kRtfMimeTypes) {
        if (source->hasFormat(QString::fromLatin1(type)))
            return true;
    }
    return QTextEdit::canInsertFromMimeData(source);
}

void RichTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    for (const char *type : kRtfMimeTypes) {
        if (!source->hasFormat(QString::fromLatin1(type)))
            continue;
        RtfReaderOptions options;
        // Read leniently; a type whose data does not parse falls through to the next type, and
        // then to plain text.
        options.lenient = true;
        if (const auto fragment = RtfReader::Parse(source->data(QString::fromLatin1(type)), nullptr, options)) {
            insertDocument(*fragment);
            return;
        }
    }
    // When the data is neither RTF nor text, nothing is inserted.
    if (source->hasText())
        InputText(source->text());
}

void RichTextEdit::insertDocument(const RtfDocument &fragment)
{
    // Map the fragment's fonts, colours and styles onto this text's tables.
    RtfDocument mapped = m_header;
    // The header copy has no paragraphs, so after this insertion mapped's paragraphs are the
    // fragment's alone, with its fonts, colours and styles renumbered into the header's tables.
    mapped.InsertDocument(0, fragment);
    // The tables the fragment added are kept, so later extractions find them.
    keepTables(m_header, mapped);
    QTextCursor c = textCursor();
    RtfTextDocument::Insert(c, mapped);
    setTextCursor(c);
    ensureCursorVisible();
}
