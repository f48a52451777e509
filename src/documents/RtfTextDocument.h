#pragma once

#include "RtfDocument.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextFormat>
#include <optional>

class QTextDocument;

// Moves rich texts between the RTF document model and a QTextDocument, the
// model of the visible editor. What Qt cannot show rides along in format
// properties: every text run keeps its RtfCharFormat, every block its
// paragraph (format, end and row definition), and everything that is not
// plain text (merge fields, pictures, check boxes, kept groups) is one object
// character holding its RtfInline. Reading a document in and taking it out
// again gives an equal document; an edited run keeps all it had and takes
// over only what the user changed.
class RtfTextDocument
{
public:
    enum Property {
        RunProperty = QTextFormat::UserProperty + 0x5200, // RtfCharFormat of a text run
        ItemProperty,                                     // RtfInline of an object character
        ParagraphProperty,                                // RtfParagraph (no items) of a block
    };
    static constexpr int ObjectType = QTextFormat::UserObject + 0x52;

    // Replaces the whole content of `target` with the document's paragraphs;
    // the formats refer to `document`'s tables. Registers the object handler
    // when the target's layout has none yet.
    static void Load(QTextDocument *target, const RtfDocument &document);
    // Inserts the paragraphs at the cursor (a paste); the first paragraph
    // joins the text before the cursor, the last the text after it.
    static void Insert(QTextCursor &cursor, const RtfDocument &document);
    // The text between two positions (the whole text when `to` is -1) as a
    // document with `header`'s tables, extended by the fonts and colours the
    // user picked that they lack.
    static RtfDocument Extract(const QTextDocument &source, const RtfDocument &header, int from = 0, int to = -1);

    // The Qt format that shows a run, and the run's format taken back from
    // a Qt format: the kept RtfCharFormat (else `fallback`) with whatever the
    // Qt format shows differently put in. Fonts and colours missing from
    // `doc`'s tables are added.
    static QTextCharFormat CharFormat(const RtfDocument &doc, const RtfCharFormat &format);
    static RtfCharFormat RunFormat(RtfDocument &doc, const QTextCharFormat &format, const RtfCharFormat &fallback);
    static QTextBlockFormat BlockFormat(const RtfParagraph &paragraph);
    static RtfParagraph Paragraph(const QTextBlockFormat &format);
    // The object character's format for an item, and the item it holds.
    static QTextCharFormat ObjectFormat(const RtfDocument &doc, const RtfInline &item);
    static std::optional<RtfInline> Item(const QTextFormat &format);
    // A copy of a Qt format without object data: what text typed next to an
    // object gets.
    static QTextCharFormat TextFormat(const QTextCharFormat &format);

    // Superscript and subscript live among a run's other control words.
    enum Vertical { Normal, Super, Sub };
    static Vertical VerticalOf(const RtfCharFormat &format);
    static void SetVertical(RtfCharFormat &format, Vertical vertical);
};
