#pragma once

#include "CompactText.h"
#include "GapVector.h"

#include <QByteArray>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Character properties of a run. Only the properties whose bit is set in
// `set` were given explicitly; the writer writes exactly those, so a text
// keeps its form, and a style's properties fill in the others when a copy
// flattens the style.
struct RtfCharFormat {
    enum Bit : unsigned {
        BoldBit = 1, ItalicBit = 2, UnderlineBit = 4, FontBit = 8, SizeBit = 16, ColorBit = 32,
    };
    unsigned set = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int font = 0;
    int size = 24; // half-points
    int color = 0;
    // Other character-level control words, in canonical RTF (\strike, \lang...).
    QByteArray extra;

    void SetBold(bool on) { bold = on; set |= BoldBit; }
    void SetItalic(bool on) { italic = on; set |= ItalicBit; }
    void SetUnderline(bool on) { underline = on; set |= UnderlineBit; }
    void SetFont(int f) { font = f; set |= FontBit; }
    void SetSize(int halfPoints) { size = halfPoints; set |= SizeBit; }
    void SetColor(int c) { color = c; set |= ColorBit; }
    // Fills in every property this format leaves unset from `under`.
    void Inherit(const RtfCharFormat &under);
    bool operator==(const RtfCharFormat &o) const = default;
};

struct RtfParaFormat {
    enum Alignment { Left, Center, Right, Justify, Distribute };
    enum Bit : unsigned {
        StyleBit = 1, AlignBit = 2, LeftIndentBit = 4, RightIndentBit = 8, FirstIndentBit = 16,
        SpaceBeforeBit = 32, SpaceAfterBit = 64, InTableBit = 128,
    };
    unsigned set = 0;
    int style = 0;
    Alignment align = Left;
    int leftIndent = 0;  // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool inTable = false;
    // Other paragraph-level control words, in canonical RTF.
    QByteArray extra;

    void SetStyle(int s) { style = s; set |= StyleBit; }
    void SetAlign(Alignment a) { align = a; set |= AlignBit; }
    void SetLeftIndent(int v) { leftIndent = v; set |= LeftIndentBit; }
    void SetRightIndent(int v) { rightIndent = v; set |= RightIndentBit; }
    void SetFirstIndent(int v) { firstIndent = v; set |= FirstIndentBit; }
    void SetSpaceBefore(int v) { spaceBefore = v; set |= SpaceBeforeBit; }
    void SetSpaceAfter(int v) { spaceAfter = v; set |= SpaceAfterBit; }
    void SetInTable(bool on) { inTable = on; set |= InTableBit; }
    void Inherit(const RtfParaFormat &under);
    bool operator==(const RtfParaFormat &o) const = default;
};

struct RtfFont {
    int number = 0;
    QByteArray family;  // "fswiss", "froman", ... or empty
    int charset = -1;   // \fcharset, -1 when not given
    int pitch = -1;     // \fprq, -1 when not given
    QString name;
    QByteArray extra;   // other words and groups (\panose, \falt ...)
    bool operator==(const RtfFont &o) const = default;
};

struct RtfColor {
    bool isAuto = true; // the entry without components
    int red = 0, green = 0, blue = 0;
    QByteArray extra;
    bool operator==(const RtfColor &o) const = default;
};

struct RtfStyle {
    enum Kind { Paragraph, Character, Table, Section };
    Kind kind = Paragraph;
    int number = 0;
    bool numberGiven = false; // "Normal" is often written without \s0
    int basedOn = -1;
    int next = -1;
    QString name;             // as stored: the name and its aliases, comma-separated
    RtfParaFormat para;
    RtfCharFormat chr;
    QByteArray extra;

    // The name and every alias, trimmed.
    QStringList Names() const;
    bool HasName(const QString &nameOrAlias) const;
    bool operator==(const RtfStyle &o) const = default;
};

struct RtfPicture {
    enum Format { Png, Jpeg, Emf, Wmf, Dib, Bitmap, Other };
    Format format = Other;
    int formatParam = 0; // \wmetafileN mapping mode, \dibitmapN ...
    int width = 0, height = 0;         // \picw \pich
    int goalWidth = 0, goalHeight = 0; // \picwgoal \pichgoal (twips)
    int scaleX = 100, scaleY = 100;
    QByteArray data;
    QByteArray extra;
    bool operator==(const RtfPicture &o) const = default;
};

struct RtfCheckBox {
    QString name;
    bool defaultChecked = false; // \ffdefres
    int result = 25;             // \ffres; 25 = as the default says
    int halfPoints = 20;         // \ffhps
    QByteArray extra;
    bool Checked() const { return result == 25 ? defaultChecked : result == 1; }
    bool operator==(const RtfCheckBox &o) const = default;
};

// What a field, check box, picture or kept group carries besides its text;
// shared between copies of an item until one of them changes it.
struct RtfObjectData : public QSharedData {
    QByteArray raw; // kept groups and complex fields: canonical RTF kept as it was
    QString instruction;
    bool markerForm = false; // display text inside the field group after a marker, no \fldrslt
    QString marker;          // "#" in the stored merge fields
    QByteArray fieldExtra;   // \flddirty, \fldlock, \*\datafield ...
    RtfCheckBox box;
    RtfPicture picture;
    bool operator==(const RtfObjectData &o) const
    {
        return raw == o.raw && instruction == o.instruction && markerForm == o.markerForm && marker == o.marker
            && fieldExtra == o.fieldExtra && box == o.box && picture == o.picture;
    }
};

// One item of a paragraph's content.
struct RtfInline {
    enum Kind { Text, Field, CheckBox, Picture, Raw };
    Kind kind = Text;
    RtfCharFormat format;
    // Text: the text. Field: its display text (the result). Raw: the text it
    // shows to a reader that does not know it (\pntext), else empty.
    CompactText text;

    // Field, check box, picture and kept group data (empty for text).
    const RtfObjectData &Object() const;
    RtfObjectData &Object();
    // Raw: canonical RTF kept as it was (also a field's, kept whole).
    const QByteArray &RawRtf() const { return Object().raw; }
    void SetRawRtf(const QByteArray &raw) { Object().raw = raw; }

    // Length in document positions: text and display texts count their
    // characters (a field kept whole its result's), check boxes and
    // pictures one, other kept groups nothing.
    int Length() const;
    bool IsMergeField() const;
    QString MergeFieldName() const;
    bool operator==(const RtfInline &o) const
    {
        return kind == o.kind && format == o.format && text == o.text && Object() == o.Object();
    }

private:
    QSharedDataPointer<RtfObjectData> m_object;
};

struct RtfParagraph {
    enum End { Par, Cell, Row, None };
    RtfParaFormat format;
    std::vector<RtfInline> items;
    End end = Par;
    QByteArray rowDefinition; // \trowd ... of a table paragraph
    // The older numbering group it starts with ({\*\pn ...}) came before
    // its \ls, as Word 97 writes it; readers number the item differently
    // in the other order, so the writer keeps it.
    bool numberingBeforeList = false;

    // Whether a kept group is an older numbering group ({\*\pn ...}).
    static bool IsNumberingGroup(const QByteArray &raw);
    // Whether a paragraph's kept words name its list (\lsN).
    static bool HasListWord(const QByteArray &extra);

    int Length() const; // content plus one for the paragraph mark
    QString Text() const;
    bool operator==(const RtfParagraph &o) const = default;
};

// A rich-text document: the tables of its header and its paragraphs. Text is
// held as Unicode; what the reader does not understand is kept as canonical
// RTF so that a document read, written and read again is equal.
class RtfDocument
{
public:
    QByteArray charset = QByteArrayLiteral("ansi"); // static data: a document made allocates nothing for it
    int defaultFont = 0;
    bool defaultFontGiven = true;
    QByteArray headerExtra; // other header words and groups, canonical, in order
    std::vector<RtfFont> fonts;
    bool hasFontTable = false;
    std::vector<RtfColor> colors;
    bool hasColorTable = false;
    std::vector<RtfStyle> styles;
    bool hasStyleSheet = false;
    GapVector<RtfParagraph> paragraphs;

    bool operator==(const RtfDocument &o) const = default;

    const RtfFont *FindFont(int number) const;
    int FontNumberByName(const QString &name) const; // -1 when none
    const RtfStyle *FindStyle(int number, RtfStyle::Kind kind = RtfStyle::Paragraph) const;
    // A paragraph style by its name or one of its aliases (case-insensitive).
    const RtfStyle *FindStyleByName(const QString &nameOrAlias) const;
    // The style's formats with its \sbasedon chain resolved.
    RtfParaFormat ResolvedParaFormat(int styleNumber) const;
    RtfCharFormat ResolvedCharFormat(int styleNumber) const;

    // Positions count the body's characters: every character of a text or a
    // field's display text, 1 per check box or picture, 1 per paragraph mark.
    int Length() const;
    // Plain text as a rich-text editor saves it as ANSI text: every ended
    // paragraph followed by CR LF, tabs kept, fields as their display text.
    QString PlainText() const;

    // Paragraph search (a word processor's find by paragraph style): the first
    // paragraph at or after `from` whose style is the named one; its start and
    // end (end includes the paragraph mark). False when none.
    bool FindParagraphWithStyle(const QString &nameOrAlias, int from, int *start, int *end) const;
    // The text between two positions; a paragraph mark reads "\r", a check
    // box or picture U+FFFC.
    QString TextBetween(int start, int end) const;
    // The same, scanning from a paragraph whose start is known (a caller
    // that keeps paragraph positions saves the scan from the beginning).
    QString TextBetween(int start, int end, int fromParagraph, int fromPosition) const;
    // The range as a standalone document with its own font and colour
    // tables and no stylesheet: each paragraph's style is flattened into
    // direct paragraph and character formatting (a field or check box is
    // taken whole when the range touches it).
    RtfDocument CopyRange(int start, int end) const;
    RtfDocument CopyRange(int start, int end, int fromParagraph, int fromPosition) const;
    // Inserts another document's content at a position; its fonts, colours and
    // styles are mapped onto this document's tables (added when missing). The
    // fragment's last paragraph joins the text that follows the position.
    void InsertDocument(int position, const RtfDocument &fragment);
    // The same at an offset into one paragraph's content, normalizing only
    // the paragraphs it makes; returns how many paragraphs now stand where
    // that paragraph stood. At offset 0 the fragment goes after the items of
    // no length the paragraph starts with, unless `beforeLeadingItems`: then
    // those (bookmark starts, its list number, anchored shapes, empty
    // placeholder fields) stay at the start of their paragraph, after the
    // fragment; only bookmark ends stay before it.
    int InsertDocumentInParagraph(int paragraph, int offset, const RtfDocument &fragment,
                                  bool beforeLeadingItems = false);
    // The same for a fragment that is not needed afterwards: its paragraphs
    // move in instead of being copied.
    int InsertDocumentInParagraph(int paragraph, int offset, RtfDocument &&fragment,
                                  bool beforeLeadingItems = false);

    // Every merge field's name, in document order.
    QStringList MergeFieldNames() const;
    // Asks `value` for each merge field's text and shows it as the field's
    // display text (the field stays).
    void FillMergeFields(const std::function<QString(const QString &name)> &value);
    // Replaces each merge field by its value as plain text in the field's format.
    void ReplaceMergeFields(const std::function<QString(const QString &name)> &value);

    // Appends text at the end in the given format; CR, LF and CR LF start new
    // paragraphs (like typing it at the end of the text).
    void AppendText(const QString &text, const RtfCharFormat &format);
    // The character format at the end of the document (what typing there gets).
    RtfCharFormat FormatAtEnd() const;
    // Joins adjacent text items of equal format and drops empty ones.
    void Normalize();
    // The same for `count` paragraphs from `first` (and empty unended
    // paragraphs at the end), for edits that touched only those.
    void Normalize(int first, int count);

private:
    struct Place { int paragraph; int item; int offset; };
    Place locate(int position) const;
    Place locateIn(int paragraph, int offset) const;
    void splitAt(int position, int *paragraphIndex, int *itemIndex);
    void splitAt(Place at, int *paragraphIndex, int *itemIndex);
    // Maps the fragment's paragraphs (`frag`, the fragment's own or a copy)
    // onto this document's tables and puts them in at a place; returns the
    // number of paragraphs made there.
    int insertAt(Place at, const RtfDocument &fragment, std::vector<RtfParagraph> frag);
    int insertInParagraph(int paragraph, int offset, const RtfDocument &fragment, std::vector<RtfParagraph> frag,
                          bool beforeLeadingItems);
    class FontMap;
    int mapColor(const RtfDocument &from, int color);
    // The document's number for a fragment's paragraph style (added when
    // new), nullopt when the fragment does not define the number.
    std::optional<int> mapStyle(const RtfDocument &from, FontMap &fontMap, int style);
};
