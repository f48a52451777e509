#include "RtfWordEngine.h"

#include "platform/DesktopOpener.h"

#include "documents/AtomicFile.h"
#include "DocumentKind.h"
#include "DocumentSource.h"
#include "LibreOfficeConverter.h"
#include "PictureSource.h"
#include "RtfCodePage.h"
#include "RtfEmitter.h"
#include "RtfListTables.h"
#include "RtfShapeText.h"
#include "RtfReader.h"
#include "RtfText.h"
#include "platform/Cp1252.h"
#include "RtfTokenizer.h"
#include "RtfWriter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <climits>

namespace {

// The form of saved documents: other word processors read them.
RtfWriterOptions documentForm()
{
    RtfWriterOptions options;
    options.groupLingeringRuns = true;
    return options;
}


constexpr int DefaultTextWidth = 9360; // 6.5 in: Letter paper with 1 in margins
constexpr int TwipsPerPixel = 15;      // pictures are placed at 96 dots per inch

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

int styleOf(const RtfParagraph &p)
{
    return (p.format.set & RtfParaFormat::StyleBit) ? p.format.style : 0;
}

RtfParagraph emptyParagraph()
{
    RtfParagraph p;
    p.end = RtfParagraph::Par;
    return p;
}

// A plain empty paragraph after the last one. The last paragraph of a file
// may have been written without its \par; it gets one now, as it is no
// longer last.
void appendEmptyParagraph(RtfDocument &doc)
{
    if (!doc.paragraphs.empty() && doc.paragraphs.back().end == RtfParagraph::None)
        doc.paragraphs.back().end = RtfParagraph::Par;
    doc.paragraphs.push_back(emptyParagraph());
}

void ensureParagraph(RtfDocument &doc)
{
    if (doc.paragraphs.empty())
        doc.paragraphs.push_back(emptyParagraph());
}

// A paragraph's items split at an offset into its content. Text is split
// between characters; other items are never split (one that straddles the
// offset stays before it); items of no length at the offset go after it.
void splitItems(const std::vector<RtfInline> &items, int offset, std::vector<RtfInline> *before,
                std::vector<RtfInline> *after)
{
    int pos = 0;
    for (const RtfInline &item : items) {
        const int len = item.Length();
        if (pos >= offset) {
            if (after)
                after->push_back(item);
        } else if (pos + len <= offset) {
            if (before)
                before->push_back(item);
        } else if (item.kind == RtfInline::Text) {
            RtfInline head = item;
            head.text = item.text.Left(offset - pos);
            RtfInline tail = item;
            tail.text = item.text.Mid(offset - pos);
            if (before)
                before->push_back(std::move(head));
            if (after)
                after->push_back(std::move(tail));
        } else if (before) {
            before->push_back(item);
        }
        pos += len;
    }
}

// How many positions RtfDocument::InsertDocument adds for the fragment: its
// paragraphs up to the first one without a mark, which joins the text after
// the insertion point.
int fragmentLength(const RtfDocument &fragment)
{
    int n = 0;
    for (const RtfParagraph &p : fragment.paragraphs) {
        for (const RtfInline &i : p.items)
            n += i.Length();
        if (p.end == RtfParagraph::None)
            break;
        ++n;
    }
    return n;
}

bool holdsActiveContent(const QByteArray &raw)
{
    for (const char *word : {"\\field", "\\object", "\\objdata", "\\objclass", "\\result", "\\datafield"}) {
        if (raw.contains(word))
            return true;
    }
    return false;
}

// The character a SYMBOL field shows ("SYMBOL 183 \f "Symbol" \s 10"), as
// Unicode; empty when the instruction is no such field. Word shows the glyph
// itself, so the field's result is often empty.
QString symbolFieldText(const QString &instruction)
{
    const QStringList words = instruction.simplified().split(QLatin1Char(' '));
    if (words.size() < 2 || words[0].compare(QLatin1String("SYMBOL"), Qt::CaseInsensitive) != 0)
        return QString();
    bool ok = false;
    const QString number = words[1];
    const uint code = number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? number.mid(2).toUInt(&ok, 16)
                                                                                   : number.toUInt(&ok, 10);
    if (!ok || code == 0 || code > 0xFFFF)
        return QString();
    QString font;
    bool unicode = false;
    for (qsizetype i = 2; i < words.size(); ++i) {
        if (words[i].compare(QLatin1String("\\u"), Qt::CaseInsensitive) == 0)
            unicode = true;
        if (words[i].compare(QLatin1String("\\f"), Qt::CaseInsensitive) == 0 && i + 1 < words.size()) {
            font = words[i + 1];
            font.remove(QLatin1Char('"'));
        }
    }
    if (unicode || code > 0xFF)
        return QString(QChar(char16_t(code)));
    if (font.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return QString(QChar(RtfCodePage::Get(RtfCodePage::Symbol, true)->DecodeByte(static_cast<unsigned char>(code))));
    return QString(QChar(Cp1252::Decode(static_cast<unsigned char>(code))));
}

// The text an EQ field shows when it has no stored result ("EQ \s\up8(2)"
// shows "2"): its arguments' text without the switches that place them;
// a fraction's parts are set apart with "/". Empty when the instruction
// is no such field.
QString eqFieldText(const QString &instruction)
{
    const QString s = instruction.trimmed();
    if (!s.startsWith(QLatin1String("EQ"), Qt::CaseInsensitive) || (s.size() > 2 && !s[2].isSpace()))
        return QString();
    QString out;
    std::vector<QChar> separators; // the separator of each open argument list
    QChar pending = QChar(u',');   // the separator the next "(" opens with
    for (qsizetype i = 2; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\\') {
            if (i + 1 < s.size() && !s[i + 1].isLetter()) {
                out += s[++i]; // an escaped character shows itself
                continue;
            }
            qsizetype e = i + 1;
            while (e < s.size() && s[e].isLetter())
                ++e;
            const QString name = s.mid(i + 1, e - i - 1).toLower();
            if (name == QLatin1String("f"))
                pending = QChar(u'/');
            // The switch's number (\up8) or bracket character (\lc\( is
            // read as an escaped character above, and shows nothing here).
            while (e < s.size() && (s[e].isDigit() || s[e] == u'-'))
                ++e;
            if ((name == QLatin1String("lc") || name == QLatin1String("rc") || name == QLatin1String("bc"))
                && e + 1 < s.size() && s[e] == u'\\')
                e += 2;
            i = e - 1;
            continue;
        }
        if (c == u'(') {
            separators.push_back(pending);
            pending = QChar(u',');
            continue;
        }
        if (c == u')') {
            if (!separators.empty())
                separators.pop_back();
            continue;
        }
        if (c == u',' && !separators.empty()) {
            if (separators.back() != u',')
                out += separators.back();
            continue;
        }
        if (separators.empty() && c.isSpace())
            continue; // blanks between switches
        out += c;
    }
    return out;
}

// What a field without a stored result shows: a SYMBOL field its
// character, an EQ field its text; empty otherwise.
QString textWithoutResult(const QString &instruction)
{
    const QString symbol = symbolFieldText(instruction);
    return symbol.isEmpty() ? eqFieldText(instruction) : symbol;
}

// What a field group without a stored result shows, as a group of text:
// a SYMBOL field its character, an EQ field its text; empty otherwise.
QByteArray shownWithoutResult(const QByteArray &fieldGroup)
{
    const std::optional<RtfDocument> doc = RtfReader::Parse("{\\rtf1 " + fieldGroup + "}");
    if (!doc || doc->paragraphs.size() != 1 || doc->paragraphs[0].items.size() != 1
        || doc->paragraphs[0].items[0].kind != RtfInline::Field)
        return QByteArray();
    const QString instruction = doc->paragraphs[0].items[0].Object().instruction;
    const QString shown = textWithoutResult(instruction);
    if (shown.isEmpty())
        return QByteArray();
    QByteArray out;
    RtfEmitter e(&out);
    e.Open();
    e.Text(shown);
    e.Close();
    return out;
}

// A kept group (a footnote) with every field and embedded object in it
// replaced by the group of what it shows (its \fldrslt or \result, empty
// when it has none). Each pass replaces the outermost ones; fields inside a
// result go in the next pass, so there are as many passes as they nest.
QByteArray shownResults(QByteArray raw)
{
    for (int pass = 0; pass < 1024; ++pass) {
        RtfTokenizer tok(raw);
        struct Open {
            qsizetype start;
            QByteArrayView name; // its first control word, past \*
            bool named = false;
        };
        std::vector<Open> open;
        QByteArray out;
        qsizetype copied = 0;
        qsizetype outerStart = -1, resultStart = -1, resultFrom = -1, resultTo = -1;
        bool replaced = false;
        RtfToken t = tok.Next();
        for (; t.type != RtfToken::End && t.type != RtfToken::Error; t = tok.Next()) {
            if (t.type == RtfToken::GroupStart) {
                open.push_back({t.offset, {}, false});
                continue;
            }
            if (open.empty())
                continue;
            Open &top = open.back();
            if (!top.named && t.type == RtfToken::ControlWord) {
                top.named = true;
                top.name = QByteArrayView(t.data.data(), qsizetype(t.data.size()));
                if (outerStart < 0 && (top.name == "field" || top.name == "object"))
                    outerStart = top.start;
                if (outerStart >= 0 && resultFrom < 0 && (top.name == "fldrslt" || top.name == "result")
                    && open.size() >= 2 && open[open.size() - 2].start == outerStart) {
                    resultFrom = t.end;
                    resultStart = top.start;
                }
                continue;
            }
            if (!top.named && !(t.type == RtfToken::ControlSymbol && t.symbol == '*'))
                top.named = true;
            if (t.type != RtfToken::GroupEnd)
                continue;
            if (top.start == resultStart)
                resultTo = t.offset;
            if (top.start == outerStart) {
                out += raw.mid(copied, outerStart - copied);
                if (resultFrom >= 0 && resultTo >= resultFrom)
                    out += "{" + raw.mid(resultFrom, resultTo - resultFrom) + "}";
                else
                    out += shownWithoutResult(raw.mid(outerStart, t.end - outerStart));
                copied = t.end;
                replaced = true;
                outerStart = resultStart = resultFrom = resultTo = -1;
            }
            open.pop_back();
        }
        if (t.type == RtfToken::Error || !replaced)
            return raw;
        raw = out + raw.mid(copied);
    }
    return raw;
}

// Fields become the text they show and embedded objects go: what an
// inserted file contributes is its text, formatting and pictures, never
// anything that runs or updates when the report is opened.
void removeFieldsAndObjects(RtfDocument &doc)
{
    for (RtfParagraph &p : doc.paragraphs) {
        std::vector<RtfInline> kept;
        kept.reserve(p.items.size());
        for (RtfInline &item : p.items) {
            const bool field = item.kind == RtfInline::Field;
            bool active = item.kind == RtfInline::Raw && holdsActiveContent(item.RawRtf());
            // (LibreOffice writes footnotes behind a \*, Word without.)
            if (active && (item.RawRtf().startsWith("{\\footnote") || item.RawRtf().startsWith("{\\*\\footnote"))) {
                // A footnote stays, its fields as the text they show.
                item.SetRawRtf(shownResults(item.RawRtf()));
                active = holdsActiveContent(item.RawRtf());
            }
            if (!field && !active) {
                kept.push_back(std::move(item));
                continue;
            }
            QString shown = item.text;
            if (field && shown.isEmpty())
                shown = textWithoutResult(item.Object().instruction);
            if (shown.isEmpty())
                continue;
            RtfInline text;
            text.format = item.format;
            text.text = shown;
            kept.push_back(std::move(text));
        }
        p.items = std::move(kept);
    }
    doc.Normalize();
}

bool inTable(const RtfParagraph &p)
{
    return p.format.inTable || p.end == RtfParagraph::Cell || p.end == RtfParagraph::Row;
}

// A fragment inserted into a table cell becomes paragraphs of that cell: a
// row keeps as many cells as it defines (a heading copied from a cell ends
// in \cell, and pasting it as it stands would add a cell LibreOffice drops
// with its text). Elsewhere, cells without their row's end become plain
// paragraphs; whole rows stay rows.
void fitToPlace(RtfDocument &fragment, const RtfParagraph &target)
{
    if (inTable(target)) {
        for (RtfParagraph &p : fragment.paragraphs) {
            if (p.end == RtfParagraph::Cell || p.end == RtfParagraph::Row)
                p.end = RtfParagraph::Par;
            p.format.SetInTable(true);
            p.rowDefinition = target.rowDefinition;
        }
        return;
    }
    size_t afterLastRow = 0;
    for (size_t i = 0; i < fragment.paragraphs.size(); ++i) {
        if (fragment.paragraphs[i].end == RtfParagraph::Row)
            afterLastRow = i + 1;
    }
    for (size_t i = afterLastRow; i < fragment.paragraphs.size(); ++i) {
        RtfParagraph &p = fragment.paragraphs[i];
        if (!inTable(p))
            continue;
        if (p.end == RtfParagraph::Cell)
            p.end = RtfParagraph::Par;
        p.format.inTable = false;
        p.format.set &= ~unsigned(RtfParaFormat::InTableBit);
        p.rowDefinition.clear();
    }
}

RtfDocument blankDocument()
{
    RtfDocument doc;
    RtfFont times;
    times.number = 0;
    times.family = "froman";
    times.charset = 0;
    times.pitch = 2;
    times.name = QStringLiteral("Times New Roman");
    RtfFont arial;
    arial.number = 1;
    arial.family = "fswiss";
    arial.charset = 0;
    arial.pitch = 2;
    arial.name = QStringLiteral("Arial");
    doc.fonts = {times, arial};
    doc.defaultFont = 0;
    doc.defaultFontGiven = true;
    doc.colors = {RtfColor()};
    doc.hasColorTable = true;
    RtfStyle normal;
    normal.number = 0;
    normal.numberGiven = true;
    normal.name = QStringLiteral("Normal");
    normal.chr.SetFont(0);
    normal.chr.SetSize(20);
    doc.styles = {normal};
    doc.hasStyleSheet = true;
    doc.headerExtra = "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440";
    doc.paragraphs.push_back(emptyParagraph());
    return doc;
}

// Paragraphs of plain text, in the document's default font and style.
RtfDocument textFragment(const QString &text)
{
    RtfDocument fragment;
    fragment.defaultFontGiven = false;
    fragment.AppendText(text, RtfCharFormat());
    return fragment;
}

// Reads RTF into a model; `failure` is the message's start, the reader's
// reason follows it.
RtfDocument parseRtf(const QByteArray &rtf, bool lenient, const QString &failure, bool endAtDocumentEnd = false)
{
    RtfReaderOptions options;
    options.lenient = lenient;
    options.endAtDocumentEnd = endAtDocumentEnd;
    RtfReader reader(options);
    RtfDocument doc;
    if (!reader.Read(rtf, &doc))
        throw WordEngineError(failure + reader.ErrorString());
    return doc;
}

RtfDocument parseRtf(const QByteArray &rtf, const QString &path, bool lenient)
{
    // A file is read to its document's end; what follows is not its text.
    return parseRtf(rtf, lenient, QStringLiteral("The document '%1' is damaged and cannot be read: ").arg(native(path)), true);
}

std::shared_ptr<LibreOfficeConverter> sharedConverter()
{
    static const std::shared_ptr<LibreOfficeConverter> converter = std::make_shared<LibreOfficeConverter>();
    return converter;
}

} // namespace

RtfWordEngine::RtfWordEngine(Opener opener)
    : m_opener(std::move(opener))
{
    if (!m_opener)
        m_opener = [](const QUrl &url) {
            // A local file is handed over so that a desktop without a program for it is noticed.
            return url.isLocalFile() ? DesktopOpener::OpenFile(url.toLocalFile()).Ok() : QDesktopServices::openUrl(url);
        };
}

RtfWordEngine::~RtfWordEngine() = default;

void RtfWordEngine::InstallAsDefault(Opener opener)
{
    WordEngine::InstallFactory([opener]() -> std::unique_ptr<WordEngine> {
        return std::make_unique<RtfWordEngine>(opener);
    });
}

const RtfDocument &RtfWordEngine::Document() const
{
    requireRunning();
    if (!m_document)
        throw WordEngineError(QStringLiteral("No document is open in the word processor."));
    return *m_document;
}

RtfDocument &RtfWordEngine::document()
{
    Document();
    return *m_document;
}

void RtfWordEngine::requireRunning() const
{
    if (m_exited)
        throw WordEngineError(QStringLiteral("The word processor has already been closed."));
}

LibreOfficeConverter *RtfWordEngine::converter()
{
    if (!m_converter)
        m_converter = sharedConverter();
    return m_converter.get();
}

void RtfWordEngine::clampSelection()
{
    const int length = m_document ? this->length() : 0;
    m_selStart = std::clamp(m_selStart, 0, length);
    m_selEnd = std::clamp(m_selEnd, m_selStart, length);
}

int RtfWordEngine::length()
{
    return m_positions.Length(*m_document);
}

RtfWordEngine::Span RtfWordEngine::spanAt(int position)
{
    const RtfDocument &doc = *m_document;
    Span span;
    if (doc.paragraphs.empty())
        return span;
    span.index = m_positions.IndexAt(doc, position);
    span.start = m_positions.Start(doc, span.index);
    span.length = doc.paragraphs[size_t(span.index)].Length();
    return span;
}

// Removing a paragraph mark joins the paragraph's remaining text to what
// follows the range, in the paragraph of the mark that remains. The
// document's last mark is never removed: a range that takes it in leaves a
// plain empty paragraph at the end instead.
void RtfWordEngine::deleteRange(int start, int end)
{
    RtfDocument &doc = *m_document;
    if (doc.paragraphs.empty()) {
        ensureParagraph(doc);
        m_positions.Reset();
    }
    start = std::max(start, 0);
    if (end <= start)
        return;
    if (end >= length()) {
        appendEmptyParagraph(doc);
        m_positions.Changed(int(doc.paragraphs.size()) - 1, 1);
    }
    const Span a = spanAt(start);
    const Span c = spanAt(end);
    if (start == a.start && end == c.start) {
        doc.paragraphs.erase(doc.paragraphs.begin() + a.index, doc.paragraphs.begin() + c.index);
        m_positions.Changed(a.index, -(c.start - a.start));
        return;
    }
    std::vector<RtfInline> head;
    std::vector<RtfInline> tail;
    splitItems(doc.paragraphs[a.index].items, start - a.start, &head, nullptr);
    splitItems(doc.paragraphs[c.index].items, end - c.start, nullptr, &tail);
    RtfParagraph joined = doc.paragraphs[c.index];
    if (a.index != c.index && start > a.start)
        joined.format = doc.paragraphs[a.index].format; // the text stays in the first paragraph's layout
    joined.items = std::move(head);
    joined.items.insert(joined.items.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    doc.paragraphs.erase(doc.paragraphs.begin() + a.index + 1, doc.paragraphs.begin() + c.index + 1);
    doc.paragraphs[a.index] = std::move(joined);
    // The rest of the document is normal already: every edit leaves it so.
    doc.Normalize(a.index, 1);
    ensureParagraph(doc);
    if (a.index + 1 >= int(doc.paragraphs.size())) {
        m_positions.ChangedLength(a.index); // the end of the document changed shape
        return;
    }
    const int removed = c.start + c.length - a.start;
    m_positions.Changed(a.index, doc.paragraphs[a.index].Length() - removed);
}

int RtfWordEngine::TextWidth(const RtfDocument &document)
{
    int paper = 12240, left = 1440, right = 1440;
    int sectionPaper = -1, sectionLeft = -1, sectionRight = -1;
    RtfTokenizer tokens(document.headerExtra);
    for (RtfToken t = tokens.Next(); t.type != RtfToken::End && t.type != RtfToken::Error; t = tokens.Next()) {
        if (t.type != RtfToken::ControlWord || !t.hasParam)
            continue;
        if (t.data == "paperw") paper = t.param;
        else if (t.data == "margl") left = t.param;
        else if (t.data == "margr") right = t.param;
        else if (t.data == "pgwsxn") sectionPaper = t.param;
        else if (t.data == "marglsxn") sectionLeft = t.param;
        else if (t.data == "margrsxn") sectionRight = t.param;
    }
    // The section's page wins over the document's, as in a word processor.
    const qint64 width = qint64(sectionPaper >= 0 ? sectionPaper : paper) - (sectionLeft >= 0 ? sectionLeft : left)
        - (sectionRight >= 0 ? sectionRight : right);
    if (width < 720 || width > 31680) // less than half an inch or more than 22 in: not believable
        return DefaultTextWidth;
    return int(width);
}

void RtfWordEngine::FileOpen(const QString &path)
{
    requireRunning();
    const DocumentSource source = DocumentSource::Read(path, converter());
    RtfDocument doc;
    Origin origin = Origin::Rtf;
    if (source.isText()) {
        doc = blankDocument();
        doc.InsertDocument(0, textFragment(source.text));
        origin = Origin::Text;
    } else {
        doc = parseRtf(source.rtf, path, false);
        ensureParagraph(doc);
        if (DocumentKind::NeedsConversion(source.kind))
            origin = Origin::Converted;
    }
    adopt(std::move(doc), path, origin);
}

void RtfWordEngine::OpenDocument(RtfDocument document, const QString &path)
{
    requireRunning();
    ensureParagraph(document);
    adopt(std::move(document), path, Origin::Rtf);
}

void RtfWordEngine::adopt(RtfDocument document, const QString &path, Origin origin)
{
    m_document = std::move(document);
    m_positions.Reset();
    m_path = QFileInfo(path).absoluteFilePath();
    m_origin = origin;
    m_modified = false;
    m_selStart = m_selEnd = 0;
    m_found = false;
    m_pastedEnd = -1;
}

void RtfWordEngine::FileNew()
{
    requireRunning();
    m_document = blankDocument();
    m_positions.Reset();
    m_path.clear();
    m_origin = Origin::New;
    m_modified = false;
    m_selStart = m_selEnd = 0;
    m_found = false;
    m_pastedEnd = -1;
}

void RtfWordEngine::FileSave()
{
    const RtfDocument &doc = Document();
    switch (m_origin) {
    case Origin::New:
        throw WordEngineError(QStringLiteral("The new document has no file name yet: it must be saved under a name first."));
    case Origin::Converted:
        throw WordEngineError(QStringLiteral("'%1' was converted when it was opened and is not written over: "
                                             "save the document under a new name (it is saved as RTF).")
                                  .arg(native(m_path)));
    case Origin::Text:
        throw WordEngineError(QStringLiteral("'%1' is a plain text file and is not written over with a formatted "
                                             "document: save the document under a new name (it is saved as RTF).")
                                  .arg(native(m_path)));
    case Origin::Rtf:
        break;
    }
    AtomicFile::WriteOrThrow(m_path, RtfWriter::Write(doc, documentForm()));
    m_modified = false;
}

void RtfWordEngine::FileSaveAs(const QString &path)
{
    const RtfDocument &doc = Document();
    if (path.trimmed().isEmpty())
        throw WordEngineError(QStringLiteral("The document cannot be saved: no file name was given."));
    if (QDir::isRelativePath(path))
        throw WordEngineError(QStringLiteral("The document cannot be saved as '%1': the name is not a full path.").arg(path));
    AtomicFile::WriteOrThrow(path, RtfWriter::Write(doc, documentForm()));
    m_path = QFileInfo(path).absoluteFilePath();
    m_origin = Origin::Rtf;
    m_modified = false;
}

void RtfWordEngine::FileExit(int)
{
    // Whatever the option, nothing is saved: the callers save before they
    // quit and send 2 ("do not save") only.
    m_document.reset();
    m_positions.Reset();
    m_path.clear();
    m_exited = true;
}

void RtfWordEngine::AppShow()
{
    const RtfDocument &doc = Document();
    QString file = m_path;
    if (file.isEmpty() || m_modified) {
        // What the user is shown must be what the engine holds; the
        // document's own file is not written behind the caller's back.
        QTemporaryFile temp(QDir::temp().filePath(QStringLiteral("reportdesk-XXXXXX.rtf")));
        temp.setAutoRemove(false); // the application that shows it reads it later
        const QByteArray rtf = RtfWriter::Write(doc, documentForm());
        if (!temp.open() || temp.write(rtf) != rtf.size() || !temp.flush())
            throw WordEngineError(QStringLiteral("The document could not be shown: no temporary copy could be written (%1).")
                                      .arg(temp.errorString()));
        file = temp.fileName();
        temp.close();
    }
    if (!m_opener(QUrl::fromLocalFile(file)))
        throw WordEngineError(QStringLiteral("The document '%1' could not be shown: no application opened it.").arg(native(file)));
}

void RtfWordEngine::StartOfDocument()
{
    Document();
    m_selStart = m_selEnd = 0;
}

void RtfWordEngine::EndOfLine()
{
    Document();
    clampSelection();
    const Span span = spanAt(m_selStart);
    m_selStart = m_selEnd = span.start + span.length - 1;
}

void RtfWordEngine::LineDown()
{
    RtfDocument &doc = document();
    clampSelection();
    // From the insertion point, or from the last selected character.
    const int from = m_selEnd > m_selStart ? m_selEnd - 1 : m_selStart;
    const Span span = spanAt(from);
    if (span.index + 1 >= int(doc.paragraphs.size())) {
        appendEmptyParagraph(doc);
        m_positions.Changed(int(doc.paragraphs.size()) - 1, 1);
        m_modified = true;
    }
    m_selStart = m_selEnd = span.start + span.length;
}

void RtfWordEngine::EditFindClearFormatting()
{
    requireRunning();
    m_findStyle.clear();
}

void RtfWordEngine::EditFindStyle(const QString &styleName)
{
    const RtfDocument &doc = Document();
    if (styleName.trimmed().isEmpty() || !doc.FindStyleByName(styleName))
        throw WordEngineError(QStringLiteral("The document has no paragraph style named '%1'.").arg(styleName));
    m_findStyle = styleName;
}

void RtfWordEngine::EditFind()
{
    const RtfDocument &doc = Document();
    if (m_findStyle.isEmpty())
        throw WordEngineError(QStringLiteral("Nothing to find: no paragraph style was given to look for."));
    m_found = false;
    const RtfStyle *style = doc.FindStyleByName(m_findStyle);
    if (!style)
        return; // another document is open now, without the style
    clampSelection();
    // The first paragraph that starts at or after the selection's end.
    const int count = int(doc.paragraphs.size());
    int i = m_positions.IndexAt(doc, m_selEnd);
    if (i < count && m_positions.Start(doc, i) < m_selEnd)
        ++i;
    for (; i < count; ++i) {
        const RtfParagraph &p = doc.paragraphs[size_t(i)];
        if (styleOf(p) == style->number) {
            m_selStart = m_positions.Start(doc, i);
            m_selEnd = m_selStart + p.Length();
            m_found = true;
            return;
        }
    }
}

int RtfWordEngine::EditFindFound()
{
    requireRunning();
    return m_found ? -1 : 0; // WordBasic's true
}

int RtfWordEngine::GetSelStartPos()
{
    Document();
    clampSelection();
    return m_selStart;
}

int RtfWordEngine::GetSelEndPos()
{
    Document();
    clampSelection();
    return m_selEnd;
}

QString RtfWordEngine::GetText(int start, int end)
{
    const RtfDocument &doc = Document();
    const int length = this->length();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    if (end <= start || doc.paragraphs.empty())
        return QString();
    const Span from = spanAt(start);
    return doc.TextBetween(start, end, from.index, from.start);
}

void RtfWordEngine::EditCopy()
{
    const RtfDocument &doc = Document();
    clampSelection();
    if (m_selStart >= m_selEnd)
        throw WordEngineError(QStringLiteral("Nothing is selected to copy."));
    const Span from = spanAt(m_selStart);
    RtfDocument copy = doc.CopyRange(m_selStart, m_selEnd, from.index, from.start);
    // Bookmarks, list texts and other kept groups stay behind: the copy's
    // first group after \pard is then its text.
    for (RtfParagraph &p : copy.paragraphs)
        std::erase_if(p.items, [](const RtfInline &i) { return i.kind == RtfInline::Raw; });
    RtfWriterOptions options;
    options.runs = RtfWriterOptions::GroupedRuns;
    SetClipboardRtf(RtfWriter::Write(copy, options));
}

void RtfWordEngine::deleteSelection()
{
    m_pastedEnd = -1;
    clampSelection();
    if (m_selEnd > m_selStart) {
        deleteRange(m_selStart, m_selEnd);
        m_modified = true;
    }
    m_selEnd = m_selStart;
}

void RtfWordEngine::insertFragment(RtfDocument fragment)
{
    RtfDocument &doc = document();
    deleteSelection();
    if (doc.paragraphs.empty()) {
        ensureParagraph(doc);
        m_positions.Reset();
    }
    Span at = spanAt(m_selStart);
    if (doc.paragraphs[size_t(at.index)].end == RtfParagraph::Row && m_selStart == at.start) {
        // At a row's end mark: the insertion goes after the row.
        if (at.index + 1 >= int(doc.paragraphs.size())) {
            appendEmptyParagraph(doc);
            m_positions.Changed(int(doc.paragraphs.size()) - 1, 1);
        }
        m_selStart = m_selEnd = at.start + at.length;
        at = spanAt(m_selStart);
    }
    fitToPlace(fragment, doc.paragraphs[size_t(at.index)]);
    const int added = fragmentLength(fragment);
    // Whole paragraphs put in at a paragraph's start go before what that
    // paragraph starts with out of sight (its bookmark, its list number, a
    // frame anchored to it): those stay with it, not with the new text.
    const bool wholeParagraphs = !fragment.paragraphs.empty() && fragment.paragraphs.front().end != RtfParagraph::None;
    const int made = doc.InsertDocumentInParagraph(at.index, m_selStart - at.start, std::move(fragment), wholeParagraphs);
    ensureParagraph(doc);
    if (at.index + made >= int(doc.paragraphs.size())) {
        m_positions.ChangedLength(at.index); // the end of the document changed shape
    } else {
        int now = 0;
        for (int i = at.index; i < at.index + made; ++i)
            now += doc.paragraphs[size_t(i)].Length();
        m_positions.Changed(at.index, now - at.length);
    }
    m_selStart = m_selEnd = std::min(m_selStart + added, length());
    m_modified = true;
}

void RtfWordEngine::pasteSlot(const char *command)
{
    Document();
    // A fragment the caller already read goes in as it stands.
    if (const std::shared_ptr<const RtfDocument> held = ClipboardFragment()) {
        pasteFragment(*held);
        return;
    }
    pasteFragment(ReadClipboardRtf(ClipboardRtf(), command));
}

RtfDocument RtfWordEngine::ReadClipboardRtf(QByteArray rtf, const char *command)
{
    // Clipboard data may carry its terminating zero.
    const qsizetype zero = rtf.indexOf('\0');
    if (zero >= 0)
        rtf.truncate(zero);
    if (rtf.trimmed().isEmpty())
        throw WordEngineError(QStringLiteral("%1: the clipboard holds no rich text to paste.").arg(QLatin1String(command)));
    if (!RtfText::IsRtf(rtf))
        throw WordEngineError(QStringLiteral("%1: the clipboard's rich text is not RTF.").arg(QLatin1String(command)));
    // Rewritten clipboard texts may carry stray braces: read leniently, but
    // never past the fragment's own end (what follows a cut is not text).
    return parseRtf(rtf, true, QStringLiteral("%1: the clipboard's rich text cannot be read: ").arg(QLatin1String(command)),
                    true);
}

void RtfWordEngine::pasteFragment(RtfDocument fragment)
{
    const bool endsParagraph = !fragment.paragraphs.empty() && fragment.paragraphs.back().end != RtfParagraph::None;
    insertFragment(std::move(fragment));
    const RtfDocument &doc = *m_document;
    const Span at = spanAt(m_selStart);
    if (endsParagraph && m_selStart == at.start && at.index > 0) {
        m_pastedEnd = m_selStart;
        m_pastedEmptyLine = doc.paragraphs[size_t(at.index - 1)].items.empty();
    }
}

bool RtfWordEngine::afterPastedText()
{
    clampSelection();
    return m_pastedEnd >= 0 && m_selStart == m_pastedEnd && m_selEnd == m_selStart && m_selStart > 0;
}

// The line the paste ended is the picture's: an empty one (the marker's own
// line) takes it; otherwise it gets a new line in the pasted text's layout.
// Either way the paragraph after keeps its own line, and the insertion
// point stays at its start for the next attachment.
void RtfWordEngine::insertPictureOnOwnLine(RtfDocument fragment)
{
    const bool fill = m_pastedEmptyLine;
    if (fill) {
        m_selStart = m_selEnd = m_selStart - 1; // before the empty line's mark
    } else {
        const RtfParagraph &before = m_document->paragraphs[size_t(spanAt(m_selStart - 1).index)];
        RtfParaFormat format = before.format;
        // Its alignment and indents, not what makes a paragraph a list
        // item, a frame or a table cell.
        format.extra.clear();
        format.inTable = false;
        format.set &= ~unsigned(RtfParaFormat::InTableBit);
        if (inTable(before))
            format = RtfParaFormat();
        fragment.paragraphs.back().format = format;
        fragment.paragraphs.back().end = RtfParagraph::Par;
    }
    insertFragment(std::move(fragment));
    if (fill)
        m_selStart = m_selEnd = m_selStart + 1; // past the line's mark
    m_pastedEnd = m_selStart;
    m_pastedEmptyLine = false;
}

// A file comes in as whole paragraphs anyway; the empty line a marker left
// goes, the file's text takes its place.
void RtfWordEngine::insertFileOnOwnLine(RtfDocument file)
{
    if (m_pastedEmptyLine) {
        deleteRange(m_selStart - 1, m_selStart);
        m_selStart = m_selEnd = m_selStart - 1;
    }
    insertFragment(std::move(file));
    m_pastedEnd = m_selStart;
    m_pastedEmptyLine = false;
}

void RtfWordEngine::EditPaste()
{
    pasteSlot("EditPaste");
}

void RtfWordEngine::EditPasteSpecial()
{
    pasteSlot("EditPasteSpecial");
}

void RtfWordEngine::InsertPicture(const QString &path)
{
    const RtfDocument &doc = Document();
    const PictureSource source = PictureSource::Read(path);
    RtfInline item;
    item.kind = RtfInline::Picture;
    RtfPicture &picture = item.Object().picture;
    picture.format = source.format == QLatin1String("png") ? RtfPicture::Png : RtfPicture::Jpeg;
    picture.data = source.data;
    picture.width = source.size.width();
    picture.height = source.size.height();
    qint64 goalWidth = qint64(picture.width) * TwipsPerPixel;
    qint64 goalHeight = qint64(picture.height) * TwipsPerPixel;
    const int textWidth = TextWidth(doc);
    if (goalWidth > textWidth) {
        goalHeight = std::max<qint64>(1, goalHeight * textWidth / goalWidth);
        goalWidth = textWidth;
    }
    picture.goalWidth = int(std::min<qint64>(goalWidth, INT_MAX));
    picture.goalHeight = int(std::min<qint64>(goalHeight, INT_MAX));
    RtfDocument fragment;
    RtfParagraph paragraph;
    paragraph.end = RtfParagraph::None;
    paragraph.items.push_back(std::move(item));
    fragment.paragraphs.push_back(std::move(paragraph));
    if (afterPastedText())
        insertPictureOnOwnLine(std::move(fragment));
    else
        insertFragment(std::move(fragment));
}

void RtfWordEngine::InsertFile(const QString &path)
{
    Document();
    const DocumentSource source = DocumentSource::Read(path, converter());
    RtfDocument fragment;
    if (source.isText()) {
        fragment = textFragment(source.text);
    } else {
        fragment = parseRtf(source.rtf, path, false);
        // Before fields go: a text box may be a field's result.
        RtfShapeText::Carry(document(), fragment, removeFieldsAndObjects);
        removeFieldsAndObjects(fragment);
        RtfListTables::Carry(document(), fragment);
    }
    // A file's last paragraph has its mark too: the file comes in as whole
    // paragraphs and never runs into the paragraph after the insertion
    // point (a heading, in a report).
    if (!fragment.paragraphs.empty() && fragment.paragraphs.back().end == RtfParagraph::None)
        fragment.paragraphs.back().end = RtfParagraph::Par;
    if (afterPastedText())
        insertFileOnOwnLine(std::move(fragment));
    else
        insertFragment(std::move(fragment));
}

void RtfWordEngine::FormShading()
{
    RtfDocument &doc = document();
    const QByteArray word = "\\formshade";
    for (qsizetype at = doc.headerExtra.indexOf(word); at >= 0; at = doc.headerExtra.indexOf(word, at + 1)) {
        const qsizetype after = at + word.size();
        if (after >= doc.headerExtra.size() || !QChar::isLetter(uchar(doc.headerExtra[after])))
            return; // already on
    }
    doc.headerExtra.append(word);
    m_modified = true;
}

void RtfWordEngine::CheckBoxFormField()
{
    Document();
    RtfInline item;
    item.kind = RtfInline::CheckBox;
    RtfDocument fragment;
    RtfParagraph paragraph;
    paragraph.end = RtfParagraph::None;
    paragraph.items.push_back(std::move(item));
    fragment.paragraphs.push_back(std::move(paragraph));
    insertFragment(std::move(fragment));
}
