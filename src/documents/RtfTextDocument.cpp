/*
 * Converts between the RTF paragraph model and a QTextDocument in both directions. Load and Insert
 * turn each paragraph into a block whose format keeps the RtfParagraph, and each item into text
 * runs (CharFormat) or one object character (ObjectFormat). Extract walks blocks and fragments
 * back, and Paragraph and RunFormat compare what the kept RTF would show with what Qt shows now,
 * writing only the differences. Fonts and colours the user picked are appended to the output
 * tables by fontNumberFor and colorNumberFor.
 */
#include "RtfTextDocument.h"

#include "RtfObjectHandler.h"
#include "RtfTokenizer.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace {
// Twips per document pixel (1440 twips, 96 pixels an inch).
constexpr double kTwipsPerPixel = 15.0;

// Characters a QTextDocument takes for paragraph breaks when they are
// inserted as text; inside a run they travel as object characters.
bool breaksBlock(QChar c)
{
    const char16_t u = c.unicode();
    // U+FFFC is also the object replacement character, so a literal one in RTF text would be taken
    // for an object by Extract unless it is wrapped like a break.
    return u == u'\r' || u == u'\n' || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC;
}

// What a Qt character format shows, compared attribute by attribute.
struct Shown {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString family;
    int halfPoints = 0;
    QColor color; // invalid: automatic
    RtfTextDocument::Vertical vertical = RtfTextDocument::Normal;
};

Shown shownBy(const QTextCharFormat &f)
{
    Shown s;
    // Any weight above Medium counts as bold, so a demibold run reads as bold.
    s.bold = f.fontWeight() > QFont::Medium;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    s.family = f.fontFamilies().toStringList().value(0);
    // Points are rounded to whole half points: 10.5 pt gives 21, the unit of RTF's \fs.
    s.halfPoints = int(std::lround(f.fontPointSize() * 2));
    // The colour counts only when a foreground brush is set; otherwise it stays invalid
    // (automatic), so Qt's default text colour is never taken for an explicit black.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        s.color = f.foreground().color();
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript: s.vertical = RtfTextDocument::Super; break;
    case QTextCharFormat::AlignSubScript: s.vertical = RtfTextDocument::Sub; break;
    default: break;
    }
    return s;
}

int fontNumberFor(RtfDocument &doc, const QString &family)
{
    // An entry with the exact name is reused first, then whatever FontNumberByName finds. Only
    // when neither matches is a font appended, numbered one above the highest number in the table:
    // fonts 0 and 5 give 6, so numbers never collide even with gaps.
    for (const RtfFont &f : doc.fonts) {
        if (f.name == family)
            return f.number;
    }
    const int n = doc.FontNumberByName(family);
    if (n >= 0)
        return n;
    RtfFont font;
    for (const RtfFont &f : doc.fonts)
        font.number = std::max(font.number, f.number + 1);
    font.family = "fnil";
    font.charset = 0;
    font.name = family;
    doc.fonts.push_back(font);
    return font.number;
}

int colorNumberFor(RtfDocument &doc, const QColor &color)
{
    // The search starts at 1 because entry 0 is the automatic colour; an explicit entry with the
    // same red, green and blue is reused.
    for (size_t i = 1; i < doc.colors.size(); ++i) {
        const RtfColor &c = doc.colors[i];
        if (!c.isAuto && c.red == color.red() && c.green == color.green() && c.blue == color.blue())
            return int(i);
    }
    // An empty table first gets its automatic entry, so the first colour added is number 1.
    if (doc.colors.empty())
        doc.colors.push_back(RtfColor()); // entry 0 is the automatic colour
    RtfColor c;
    c.isAuto = false;
    c.red = color.red();
    c.green = color.green();
    c.blue = color.blue();
    doc.colors.push_back(c);
    doc.hasColorTable = true;
    return int(doc.colors.size() - 1);
}

Qt::Alignment qtAlignment(const RtfParaFormat &f)
{
    // A paragraph with no alignment set shows left aligned.
    if (!(f.set & RtfParaFormat::AlignBit))
        return Qt::AlignLeft;
    switch (f.align) {
    case RtfParaFormat::Center: return Qt::AlignHCenter;
    case RtfParaFormat::Right: return Qt::AlignRight;
    // Distribute has no Qt counterpart and shows as justify; Paragraph rewrites alignment only
    // when the user changed it, so an untouched distributed paragraph keeps Distribute.
    case RtfParaFormat::Justify:
    case RtfParaFormat::Distribute: return Qt::AlignJustify;
    case RtfParaFormat::Left: break;
    }
    return Qt::AlignLeft;
}

RtfParaFormat::Alignment rtfAlignment(Qt::Alignment a)
{
    // Vertical alignment bits are masked off so only the horizontal choice decides.
    switch (a & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter: return RtfParaFormat::Center;
    case Qt::AlignRight: return RtfParaFormat::Right;
    case Qt::AlignJustify: return RtfParaFormat::Justify;
    default: return RtfParaFormat::Left;
    }
}

int twips(double pixels)
{
    // Example: a 20-pixel margin gives 300 twips. Rounding keeps the round trip stable: \li720
    // shows as 48 pixels and comes back as 720.
    return int(std::lround(pixels * kTwipsPerPixel));
}

bool isObject(const QTextCharFormat &f)
{
    // Both the object type and the item property are needed; an object Qt made itself has no item
    // and is not counted.
    return f.objectType() == RtfTextDocument::ObjectType && f.hasProperty(RtfTextDocument::ItemProperty);
}

void ensureHandler(QTextDocument *doc)
{
    // The handler is installed once per layout, before any object character is inserted.
    if (!doc->documentLayout()->handlerForObject(RtfTextDocument::ObjectType))
        RtfObjectHandler::Install(doc);
}

void insertItems(QTextCursor &cursor, const RtfDocument &doc, const RtfParagraph &para)
{
    for (const RtfInline &item : para.items) {
        if (item.kind != RtfInline::Text) {
            // Every item that is not plain text becomes exactly one object character holding the
            // whole item.
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), RtfTextDocument::ObjectFormat(doc, item));
            continue;
        }
        const QTextCharFormat format = RtfTextDocument::CharFormat(doc, item.format);
        const QString text = item.text;
        qsizetype from = 0;
        // The loop runs to i == text.size() so the last stretch after the final break goes through
        // the same insert path.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !breaksBlock(text[i]))
                continue;
            if (i > from)
                cursor.insertText(text.sliced(from, i - from), format);
            if (i < text.size()) {
                // A character Qt would take for a paragraph break: keep it
                // as an object of its own that shows nothing.
                RtfInline ch = item;
                ch.text = QString(text[i]);
                cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                                  RtfTextDocument::ObjectFormat(doc, ch));
            }
            // from skips the break character just wrapped as an object.
            from = i + 1;
        }
    }
}
} // namespace

RtfTextDocument::Vertical RtfTextDocument::VerticalOf(const RtfCharFormat &format)
{
    Vertical v = Normal;
    RtfTokenizer tok(format.extra);
    // The last of \super, \sub and \nosupersub wins: "\super\nosupersub" gives Normal. A tokenizer
    // error stops with what was read so far.
    for (RtfToken t = tok.Next(); t.type != RtfToken::End && t.type != RtfToken::Error; t = tok.Next()) {
        if (t.type != RtfToken::ControlWord)
            continue;
        if (t.data == "super")
            v = Super;
        else if (t.data == "sub")
            v = Sub;
        else if (t.data == "nosupersub")
            v = Normal;
    }
    return v;
}

void RtfTextDocument::SetVertical(RtfCharFormat &format, Vertical vertical)
{
    QByteArray kept;
    const QByteArray extra = format.extra;
    RtfTokenizer tok(extra);
    // Every token except the three vertical words is copied by its byte range, then the new word
    // is appended; Normal appends none, and \nosupersub is dropped either way.
    for (RtfToken t = tok.Next(); t.type != RtfToken::End; t = tok.Next()) {
        if (t.type == RtfToken::Error) {
            // Extra bytes that cannot be tokenized are kept whole, with the new word added after
            // them.
            kept = extra;
            break;
        }
        if (t.type == RtfToken::ControlWord && (t.data == "super" || t.data == "sub" || t.data == "nosupersub"))
            continue;
        kept.append(extra.sliced(t.offset, t.end - t.offset));
    }
    if (vertical == Super)
        kept.append("\\super");
    else if (vertical == Sub)
        kept.append("\\sub");
    format.extra = kept;
}

QTextCharFormat RtfTextDocument::CharFormat(const RtfDocument &doc, const RtfCharFormat &format)
{
    QTextCharFormat f;
    // The full RTF run rides in the format, so RunFormat can start from it and keep what Qt cannot
    // show.
    f.setProperty(RunProperty, QVariant::fromValue(format));
    f.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(format.italic);
    f.setFontUnderline(format.underline);
    // Without its own font the run shows the document's default font; an unknown number or an
    // empty name leaves the family unset.
    const int fontNumber = (format.set & RtfCharFormat::FontBit) ? format.font : doc.defaultFont;
    if (const RtfFont *font = doc.FindFont(fontNumber); font && !font->name.isEmpty())
        f.setFontFamilies({font->name});
    // A run without a size shows 24 half points, that is 12 pt.
    const int halfPoints = (format.set & RtfCharFormat::SizeBit) ? format.size : 24;
    // A size no font can have shows in the default size.
    f.setFontPointSize(halfPoints > 0 && halfPoints <= 3276 ? halfPoints / 2.0 : 12.0);
    // Colour 0, an index outside the table and an automatic entry all leave the foreground unset,
    // which RunFormat reads back as automatic.
    if ((format.set & RtfCharFormat::ColorBit) && format.color > 0 && size_t(format.color) < doc.colors.size()) {
        const RtfColor &c = doc.colors[size_t(format.color)];
        if (!c.isAuto)
            f.setForeground(QColor(c.red, c.green, c.blue));
    }
    switch (VerticalOf(format)) {
    case Super: f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); break;
    case Sub: f.setVerticalAlignment(QTextCharFormat::AlignSubScript); break;
    case Normal: break;
    }
    return f;
}

RtfCharFormat RtfTextDocument::RunFormat(RtfDocument &doc, const QTextCharFormat &format, const RtfCharFormat &fallback)
{
    // The starting point is the object's item format, else the kept run, else the fallback.
    RtfCharFormat run = fallback;
    if (isObject(format))
        run = Item(format)->format;
    else if (format.hasProperty(RunProperty))
        run = format.property(RunProperty).value<RtfCharFormat>();
    // What the kept format shows against what the user sees now: only the
    // differences are written into the run.
    const Shown was = shownBy(CharFormat(doc, run));
    const Shown now = shownBy(format);
    // Example: a kept bold run the user un-bolds gets SetBold(false) and then loses BoldBit; a run
    // whose look did not change keeps its bits untouched.
    if (now.bold != was.bold) {
        run.SetBold(now.bold);
        if (!now.bold)
            run.set &= ~unsigned(RtfCharFormat::BoldBit); // \plain already means not bold
    }
    if (now.italic != was.italic) {
        run.SetItalic(now.italic);
        if (!now.italic)
            run.set &= ~unsigned(RtfCharFormat::ItalicBit);
    }
    if (now.underline != was.underline) {
        run.SetUnderline(now.underline);
        if (!now.underline)
            run.set &= ~unsigned(RtfCharFormat::UnderlineBit);
    }
    // An empty family or a size of zero from Qt means nothing shown, and is not written into the
    // run.
    if (!now.family.isEmpty() && now.family != was.family)
        run.SetFont(fontNumberFor(doc, now.family));
    if (now.halfPoints > 0 && now.halfPoints != was.halfPoints)
        run.SetSize(now.halfPoints);
    // A colour Qt now shows as invalid means the user removed it: the run drops its colour bit and
    // index and becomes automatic.
    if (now.color != was.color) {
        if (now.color.isValid()) {
            run.SetColor(colorNumberFor(doc, now.color));
        } else {
            run.set &= ~unsigned(RtfCharFormat::ColorBit);
            run.color = 0;
        }
    }
    if (now.vertical != was.vertical)
        SetVertical(run, now.vertical);
    return run;
}

QTextBlockFormat RtfTextDocument::BlockFormat(const RtfParagraph &paragraph)
{
    RtfParagraph kept = paragraph;
    // Items are dropped from the kept copy; the block's characters carry them.
    kept.items.clear();
    QTextBlockFormat f;
    f.setProperty(ParagraphProperty, QVariant::fromValue(kept));
    const RtfParaFormat &p = paragraph.format;
    f.setAlignment(qtAlignment(p));
    // Twips become pixels by dividing by 15 (\li720 gives 48 pixels); a value the paragraph does
    // not set shows as 0.
    f.setLeftMargin((p.set & RtfParaFormat::LeftIndentBit) ? p.leftIndent / kTwipsPerPixel : 0);
    f.setRightMargin((p.set & RtfParaFormat::RightIndentBit) ? p.rightIndent / kTwipsPerPixel : 0);
    f.setTextIndent((p.set & RtfParaFormat::FirstIndentBit) ? p.firstIndent / kTwipsPerPixel : 0);
    f.setTopMargin((p.set & RtfParaFormat::SpaceBeforeBit) ? p.spaceBefore / kTwipsPerPixel : 0);
    f.setBottomMargin((p.set & RtfParaFormat::SpaceAfterBit) ? p.spaceAfter / kTwipsPerPixel : 0);
    return f;
}

RtfParagraph RtfTextDocument::Paragraph(const QTextBlockFormat &format)
{
    RtfParagraph p;
    if (format.hasProperty(ParagraphProperty))
        p = format.property(ParagraphProperty).value<RtfParagraph>();
    // was is what the kept paragraph alone would show. Comparing in whole twips, a field is
    // written only when the user changed it, so fields the paragraph never set stay unset; a block
    // without the property starts from a default paragraph.
    const QTextBlockFormat was = BlockFormat(p);
    RtfParaFormat &f = p.format;
    if ((format.alignment() & Qt::AlignHorizontal_Mask) != (was.alignment() & Qt::AlignHorizontal_Mask))
        f.SetAlign(rtfAlignment(format.alignment()));
    if (twips(format.leftMargin()) != twips(was.leftMargin()))
        f.SetLeftIndent(twips(format.leftMargin()));
    if (twips(format.rightMargin()) != twips(was.rightMargin()))
        f.SetRightIndent(twips(format.rightMargin()));
    if (twips(format.textIndent()) != twips(was.textIndent()))
        f.SetFirstIndent(twips(format.textIndent()));
    if (twips(format.topMargin()) != twips(was.topMargin()))
        f.SetSpaceBefore(twips(format.topMargin()));
    if (twips(format.bottomMargin()) != twips(was.bottomMargin()))
        f.SetSpaceAfter(twips(format.bottomMargin()));
    return p;
}

QTextCharFormat RtfTextDocument::ObjectFormat(const RtfDocument &doc, const RtfInline &item)
{
    QTextCharFormat f = CharFormat(doc, item.format);
    // The run format lives in the item instead; TextFormat puts it back from there for text typed
    // next to the object.
    f.clearProperty(RunProperty);
    f.setObjectType(ObjectType);
    f.setProperty(ItemProperty, QVariant::fromValue(item));
    if (item.kind == RtfInline::Field)
        f.setToolTip(item.IsMergeField() ? item.MergeFieldName() : item.Object().instruction.trimmed());
    return f;
}

std::optional<RtfInline> RtfTextDocument::Item(const QTextFormat &format)
{
    if (format.objectType() != ObjectType || !format.hasProperty(ItemProperty))
        return std::nullopt;
    return format.property(ItemProperty).value<RtfInline>();
}

QTextCharFormat RtfTextDocument::TextFormat(const QTextCharFormat &format)
{
    // A format that is not an object is returned unchanged.
    if (format.objectType() != ObjectType)
        return format;
    QTextCharFormat f = format;
    // Text typed beside an object continues with the object's RTF run format; the object type,
    // index and tooltip are removed so it is plain text.
    if (const auto item = Item(format))
        f.setProperty(RunProperty, QVariant::fromValue(item->format));
    f.clearProperty(ItemProperty);
    f.clearProperty(QTextFormat::ObjectType);
    f.clearProperty(QTextFormat::ObjectIndex);
    f.clearProperty(QTextFormat::TextToolTip);
    return f;
}

void RtfTextDocument::Load(QTextDocument *target, const RtfDocument &document)
{
    ensureHandler(target);
    // A cleared QTextDocument still holds one empty block, so the first paragraph sets that
    // block's format and each later one opens a new block.
    target->clear();
    QTextCursor cursor(target);
    // The edit block makes the whole load a single undo step.
    cursor.beginEditBlock();
    for (size_t i = 0; i < document.paragraphs.size(); ++i) {
        const RtfParagraph &para = document.paragraphs[i];
        if (i == 0)
            cursor.setBlockFormat(BlockFormat(para));
        else
            cursor.insertBlock(BlockFormat(para));
        insertItems(cursor, document, para);
    }
    // A text whose last paragraph is ended goes on with an empty one, where
    // typing at the end goes.
    if (!document.paragraphs.empty() && document.paragraphs.back().end != RtfParagraph::None) {
        RtfParagraph open;
        // The open paragraph takes the last paragraph's format, so typing at the end looks the
        // same.
        open.format = document.paragraphs.back().format;
        open.end = RtfParagraph::None;
        cursor.insertBlock(BlockFormat(open));
    }
    cursor.endEditBlock();
}

void RtfTextDocument::Insert(QTextCursor &cursor, const RtfDocument &document)
{
    if (cursor.document())
        ensureHandler(cursor.document());
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // The selection is replaced first; the current block's format is saved so the text after the
    // cursor keeps it.
    const QTextBlockFormat tail = cursor.blockFormat();
    for (size_t i = 0; i < document.paragraphs.size(); ++i) {
        const RtfParagraph &para = document.paragraphs[i];
        // The first pasted paragraph joins the current block without applying its own block
        // format.
        if (i > 0)
            cursor.insertBlock(BlockFormat(para));
        insertItems(cursor, document, para);
    }
    // When the pasted text ends with a paragraph mark, a new block in the saved format takes the
    // text that followed the cursor; otherwise that text joins the last pasted paragraph.
    if (!document.paragraphs.empty() && document.paragraphs.back().end != RtfParagraph::None)
        cursor.insertBlock(tail);
    cursor.endEditBlock();
}

RtfDocument RtfTextDocument::Extract(const QTextDocument &source, const RtfDocument &header, int from, int to)
{
    RtfDocument out = header;
    out.paragraphs.clear();
    const int docEnd = source.characterCount() - 1; // without the final paragraph mark
    // A negative or too large to means the end, and from is clamped into 0..to: for "abc" in one
    // block, docEnd is 3 and from 5 becomes 3.
    if (to < 0 || to > docEnd)
        to = docEnd;
    from = std::clamp(from, 0, to);
    // Text that carries no kept format (typed into an emptied editor with
    // nothing around it) starts from the editor's plain run.
    RtfCharFormat plain;
    plain.SetFont(header.defaultFont);

    for (QTextBlock block = source.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        RtfParagraph para = Paragraph(block.blockFormat());
        para.items.clear();
        const int blockEnd = block.position() + block.length() - 1; // its paragraph mark
        // A block reaching to is the last and ends with no mark, as its mark lies outside the
        // range; every earlier block ends, with \par when its kept end was None.
        const bool last = to <= blockEnd;
        if (last)
            para.end = RtfParagraph::None;
        else if (para.end == RtfParagraph::None)
            para.end = RtfParagraph::Par;

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Each fragment is clipped to from..to; fragments outside the range are skipped.
            const int start = std::max(frag.position(), from);
            const int end = std::min(frag.position() + frag.length(), to);
            if (start >= end)
                continue;
            const QString text = frag.text().mid(start - frag.position(), end - start);
            const QTextCharFormat fmt = frag.charFormat();
            // RunFormat may append fonts and colours to out's tables, which is why out and not
            // header is passed.
            const RtfCharFormat run = RunFormat(out, fmt, plain);
            const std::optional<RtfInline> object = Item(fmt);
            qsizetype runStart = 0;
            auto flush = [&](qsizetype upTo) {
                if (upTo > runStart) {
                    RtfInline item;
                    item.format = run;
                    item.text = text.sliced(runStart, upTo - runStart);
                    para.items.push_back(std::move(item));
                }
            };
            // Each object character splits the fragment: "ab", an object character, "c" with an
            // item gives the runs "ab" and "c" around the item, which takes the run's current
            // format so the user's edits reach it.
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i] != QChar::ObjectReplacementCharacter)
                    continue;
                flush(i);
                runStart = i + 1;
                // Objects Qt made itself (an image pasted from elsewhere) are
                // not part of the stored text.
                if (object) {
                    RtfInline item = *object;
                    item.format = run;
                    para.items.push_back(std::move(item));
                }
            }
            flush(text.size());
        }
        out.paragraphs.push_back(std::move(para));
        if (last)
            break;
    }
    out.Normalize();
    return out;
}
