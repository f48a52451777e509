#include "RtfWriter.h"

#include "RtfCodePage.h"
#include "RtfEmitter.h"
#include "RtfFontIndex.h"

namespace {
// Character properties that some readers do not end at the next \plain:
// LibreOffice carries an ungrouped \super to the end of the paragraph,
// dropping the text after it. A run with one of them is written as a group,
// which every reader ends.
bool needsGroup(const RtfCharFormat &format)
{
    if (format.extra.isEmpty())
        return false;
    static const char *const words[] = {"super", "sub", "up", "dn", "v", "caps", "scaps", "strike", "striked"};
    const QByteArray &x = format.extra;
    for (const char *w : words) {
        const QByteArray key = QByteArray("\\") + w;
        qsizetype at = 0;
        while ((at = x.indexOf(key, at)) >= 0) {
            const qsizetype e = at + key.size();
            const char c = e < x.size() ? x[e] : ' ';
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                return true;
            at = e;
        }
    }
    return false;
}

// Text in a font with a charset of its own is read in that charset's code
// page; bytes are written only where they mean the same there. Font names
// in a symbol font's entry are read in the document's code page.
void setFontCodePage(RtfEmitter &out, const RtfFont *font, bool fontEntry = false)
{
    const int codePage = font ? RtfCodePage::FromCharset(font->charset) : 1252;
    if (!font || font->charset < 0 || codePage == 1252 || (fontEntry && codePage == RtfCodePage::Symbol)) {
        out.SetCodePage(nullptr);
        return;
    }
    const RtfCodePage *page = codePage == 0 ? nullptr
        : RtfCodePage::Get(codePage, font->name.compare(u"Symbol", Qt::CaseInsensitive) == 0);
    out.SetCodePage(page, page == nullptr);
}

void setRunCodePage(RtfEmitter &out, const RtfDocument &doc, RtfFontIndex &fonts, const RtfInline &item)
{
    if (doc.fonts.empty()) {
        out.SetCodePage(nullptr);
        return;
    }
    const RtfFont *font = fonts.Find((item.format.set & RtfCharFormat::FontBit) ? item.format.font : doc.defaultFont);
    if (item.kind == RtfInline::Field || item.kind == RtfInline::CheckBox) {
        // Field texts are read in the document's code page whatever the
        // font: outside ASCII they are written \uN unless the font is ANSI.
        const bool ansi = !font || font->charset < 0 || RtfCodePage::FromCharset(font->charset) == 1252;
        out.SetCodePage(nullptr, !ansi);
        return;
    }
    setFontCodePage(out, font);
}

// A switch as its bare word when on and, when off, as `off` or else as the
// word with 0. The report output's scanners compare the bare words whole.
void writeSwitch(RtfEmitter &out, bool on, std::string_view word, std::string_view off = {})
{
    if (on)
        out.Word(word);
    else if (!off.empty())
        out.Word(off);
    else
        out.Word(word, 0);
}
} // namespace

void RtfWriter::WriteCharFormat(RtfEmitter &out, const RtfCharFormat &f)
{
    if (f.set & RtfCharFormat::FontBit)
        out.Word("f", f.font);
    if (f.set & RtfCharFormat::SizeBit)
        out.Word("fs", f.size);
    if (f.set & RtfCharFormat::ColorBit)
        out.Word("cf", f.color);
    if (f.set & RtfCharFormat::BoldBit)
        writeSwitch(out, f.bold, "b");
    if (f.set & RtfCharFormat::ItalicBit)
        writeSwitch(out, f.italic, "i");
    if (f.set & RtfCharFormat::UnderlineBit)
        writeSwitch(out, f.underline, "ul", "ulnone");
    out.Raw(f.extra);
}

void RtfWriter::WriteParaFormat(RtfEmitter &out, const RtfParaFormat &f)
{
    if (f.set & RtfParaFormat::StyleBit)
        out.Word("s", f.style);
    if (f.set & RtfParaFormat::AlignBit) {
        static const char *const words[] = {"ql", "qc", "qr", "qj", "qd"};
        out.Word(words[f.align]);
    }
    if (f.set & RtfParaFormat::LeftIndentBit)
        out.Word("li", f.leftIndent);
    if (f.set & RtfParaFormat::RightIndentBit)
        out.Word("ri", f.rightIndent);
    if (f.set & RtfParaFormat::FirstIndentBit)
        out.Word("fi", f.firstIndent);
    if (f.set & RtfParaFormat::SpaceBeforeBit)
        out.Word("sb", f.spaceBefore);
    if (f.set & RtfParaFormat::SpaceAfterBit)
        out.Word("sa", f.spaceAfter);
    if (f.set & RtfParaFormat::InTableBit)
        writeSwitch(out, f.inTable, "intbl");
    out.Raw(f.extra);
}

void RtfWriter::WriteInline(RtfEmitter &out, const RtfInline &item)
{
    switch (item.kind) {
    case RtfInline::Text:
        out.Text(item.text);
        return;
    case RtfInline::Raw:
        out.Raw(item.RawRtf());
        return;
    case RtfInline::Field:
        // {\field{\*\fldinst{MERGEFIELD Name }}#display} - the stored form;
        // no line break inside the group, braces and backslashes in the texts
        // as \'hh so that brace-counting scanners stay in step. A control
        // word before it gets its blank, so a value put in the field's place
        // never runs into the word.
        out.Delimit();
        out.Open();
        out.Word("field");
        out.Raw(item.Object().fieldExtra);
        out.Open();
        out.Symbol('*');
        out.Word("fldinst");
        out.Open();
        out.ScannerSafeText(item.Object().instruction, false, false);
        out.Close();
        out.Close();
        if (item.Object().markerForm) {
            out.ScannerSafeText(item.Object().marker, false);
            out.ScannerSafeText(item.text);
        } else {
            out.Open();
            out.Word("fldrslt");
            out.Open();
            out.ScannerSafeText(item.text);
            out.Close();
            out.Close();
        }
        out.Close();
        return;
    case RtfInline::CheckBox: {
        const RtfCheckBox &b = item.Object().box;
        out.Open();
        out.Word("field");
        out.Raw(item.Object().fieldExtra);
        out.Open();
        out.Symbol('*');
        out.Word("fldinst");
        out.Open();
        out.Text(u" FORMCHECKBOX ");
        out.Open();
        out.Symbol('*');
        out.Word("formfield");
        out.Open();
        out.Word("fftype", 1);
        out.Word("ffres", b.result);
        out.Word("ffhps", b.halfPoints);
        out.Word("ffdefres", b.defaultChecked ? 1 : 0);
        out.Raw(b.extra);
        if (!b.name.isEmpty()) {
            out.Open();
            out.Symbol('*');
            out.Word("ffname");
            out.ScannerSafeText(b.name, true, false);
            out.Close();
        }
        out.Close();
        out.Close();
        out.Close();
        out.Close();
        out.Open();
        out.Word("fldrslt");
        out.Close();
        out.Close();
        return;
    }
    case RtfInline::Picture: {
        const RtfPicture &p = item.Object().picture;
        out.Open();
        out.Word("pict");
        switch (p.format) {
        case RtfPicture::Png: out.Word("pngblip"); break;
        case RtfPicture::Jpeg: out.Word("jpegblip"); break;
        case RtfPicture::Emf: out.Word("emfblip"); break;
        case RtfPicture::Wmf: out.Word("wmetafile", p.formatParam); break;
        case RtfPicture::Dib: out.Word("dibitmap", p.formatParam); break;
        case RtfPicture::Bitmap: out.Word("wbitmap", p.formatParam); break;
        case RtfPicture::Other: break;
        }
        out.Word("picw", p.width);
        out.Word("pich", p.height);
        out.Word("picwgoal", p.goalWidth);
        out.Word("pichgoal", p.goalHeight);
        out.Word("picscalex", p.scaleX);
        out.Word("picscaley", p.scaleY);
        out.Raw(p.extra);
        if (!p.data.isEmpty())
            out.Bytes(p.data.toHex().toStdString());
        out.Close();
        return;
    }
    }
}

namespace {

// How many kept groups at the start of a paragraph are written before its
// properties: all of them when one is the older numbering group that came
// before the paragraph's \ls, else none.
size_t leadingGroupsBeforeProperties(const RtfParagraph &para)
{
    if (!para.numberingBeforeList || !RtfParagraph::HasListWord(para.format.extra))
        return 0;
    size_t n = 0;
    bool numbering = false;
    for (; n < para.items.size() && para.items[n].kind == RtfInline::Raw; ++n)
        numbering = numbering || RtfParagraph::IsNumberingGroup(para.items[n].RawRtf());
    return numbering ? n : 0;
}

// A paragraph whose mark is its section's end: the \sect read there is its
// last item and is its mark, written in place of \par. It comes after at
// least one item of its own; a \sect alone in a paragraph was kept where it
// stood, and the paragraph's own end is still written.
bool endsSection(const RtfParagraph &para)
{
    return para.items.size() > 1 && para.items.back().kind == RtfInline::Raw && para.items.back().RawRtf() == "\\sect";
}

void writeParagraphs(RtfEmitter &out, const RtfDocument &doc, const RtfWriterOptions &options)
{
    const bool grouped = options.runs == RtfWriterOptions::GroupedRuns;
    RtfFontIndex fonts(doc.fonts);
    QByteArray rowDef;
    for (const RtfParagraph &para : doc.paragraphs) {
        if (!para.rowDefinition.isEmpty() && para.rowDefinition != rowDef) {
            out.Raw(para.rowDefinition);
            rowDef = para.rowDefinition;
        }
        out.Word("pard");
        if (grouped)
            out.Word("plain");
        // Word 97 writes a list item's older numbering group before its \ls,
        // and LibreOffice numbers the item as the list table says only in
        // that order (after \ls it takes the group's numbering instead): the
        // group keeps its place before the properties.
        const size_t leading = leadingGroupsBeforeProperties(para);
        for (size_t i = 0; i < leading; ++i)
            out.Raw(para.items[i].RawRtf());
        RtfWriter::WriteParaFormat(out, para.format);
        for (size_t at = leading; at < para.items.size(); ++at) {
            const RtfInline &item = para.items[at];
            if (item.kind == RtfInline::Raw) {
                out.Raw(item.RawRtf());
                continue;
            }
            setRunCodePage(out, doc, fonts, item);
            if (grouped) {
                out.Open();
                RtfWriter::WriteCharFormat(out, item.format);
                RtfWriter::WriteInline(out, item);
                out.Close();
                continue;
            }
            // Every run, field, check box and picture starts with \plain and
            // its properties: the report output replaces fields by their
            // values as text and reads runs from \plain to \plain.
            const bool group = options.groupLingeringRuns && needsGroup(item.format);
            if (group)
                out.Open();
            out.Word("plain");
            RtfWriter::WriteCharFormat(out, item.format);
            RtfWriter::WriteInline(out, item);
            if (group)
                out.Close();
        }
        out.SetCodePage(nullptr);
        switch (para.end) {
        case RtfParagraph::Par:
            if (!endsSection(para))
                out.Word("par");
            out.Newline();
            break;
        case RtfParagraph::Cell:
            out.Word("cell");
            break;
        case RtfParagraph::Row:
            out.Word("row");
            out.Newline();
            break;
        case RtfParagraph::None:
            break;
        }
    }
}

} // namespace

QByteArray RtfWriter::WriteParagraphs(const RtfDocument &document, const RtfWriterOptions &options)
{
    QByteArray bytes;
    RtfEmitter out(&bytes);
    writeParagraphs(out, document, options);
    return bytes;
}

QByteArray RtfWriter::Write(const RtfDocument &doc, const RtfWriterOptions &options)
{
    QByteArray bytes;
    // The header and a few paragraphs: a copied selection fits, a whole
    // document grows from there.
    bytes.reserve(1024);
    RtfEmitter out(&bytes);
    out.Open();
    out.Word("rtf", 1);
    if (doc.charset == "mac" || doc.charset == "pc" || doc.charset == "pca")
        out.Word(std::string_view(doc.charset.constData(), size_t(doc.charset.size())));
    else
        out.Word("ansi");
    out.Word("ansicpg", 1252);
    out.Word("uc", 1);
    if (doc.defaultFontGiven)
        out.Word("deff", doc.defaultFont);

    if (doc.hasFontTable || !doc.fonts.empty()) {
        out.Open();
        out.Word("fonttbl");
        for (const RtfFont &f : doc.fonts) {
            out.Open();
            out.Word("f", f.number);
            if (!f.family.isEmpty())
                out.Word(std::string_view(f.family.constData(), size_t(f.family.size())));
            if (f.charset >= 0)
                out.Word("fcharset", f.charset);
            if (f.pitch >= 0)
                out.Word("fprq", f.pitch);
            out.Raw(f.extra);
            setFontCodePage(out, &f, true);
            out.NameText(f.name);
            out.SetCodePage(nullptr);
            out.Text(u";");
            out.Close();
        }
        out.Close();
    }
    if (doc.hasColorTable || !doc.colors.empty()) {
        out.Open();
        out.Word("colortbl");
        for (const RtfColor &c : doc.colors) {
            if (!c.isAuto) {
                out.Word("red", c.red);
                out.Word("green", c.green);
                out.Word("blue", c.blue);
            }
            out.Raw(c.extra);
            out.Text(u";");
        }
        out.Close();
    }
    if (doc.hasStyleSheet || !doc.styles.empty()) {
        out.Open();
        out.Word("stylesheet");
        for (const RtfStyle &s : doc.styles) {
            out.Open();
            switch (s.kind) {
            case RtfStyle::Paragraph:
                if (s.numberGiven)
                    out.Word("s", s.number);
                break;
            case RtfStyle::Character: out.Symbol('*'); out.Word("cs", s.number); break;
            case RtfStyle::Table: out.Symbol('*'); out.Word("ts", s.number); break;
            case RtfStyle::Section: out.Symbol('*'); out.Word("ds", s.number); break;
            }
            WriteParaFormat(out, s.para);
            WriteCharFormat(out, s.chr);
            if (s.basedOn >= 0)
                out.Word("sbasedon", s.basedOn);
            if (s.next >= 0)
                out.Word("snext", s.next);
            out.Raw(s.extra);
            out.NameText(s.name);
            out.Text(u";");
            out.Close();
        }
        out.Close();
    }
    out.Raw(doc.headerExtra);
    out.Newline();

    writeParagraphs(out, doc, options);
    out.Close();
    return bytes;
}
