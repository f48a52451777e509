#pragma once

#include <QtGlobal>
#include <string_view>

// What the reader knows about one control word, found with a single lookup
// instead of chains of string comparisons.
struct alignas(8) RtfControlWord { // eight bytes: passed and returned in one register
    // Words the reader interprets in body text.
    enum Id : unsigned char {
        Unknown, Plain, Bold, Italic, Underline, UnderlineNone, Font, FontSize, Color,
        Pard, Style, AlignLeft, AlignCenter, AlignRight, AlignJustify, AlignDistribute,
        LeftIndent, RightIndent, FirstIndent, SpaceBefore, SpaceAfter, InTable, TableDepth,
        UnicodeSkip, Unicode, Par, NestCell, NestRow, Cell, Row, Sect, RowDefaults,
        // Words that open a destination or are told apart by name elsewhere.
        FontTable, ColorTable, StyleSheet, FieldGroup, FieldInstruction, FieldResult, Picture, ShapePicture,
        NonShapePicture, Object, Shape, NestTableProps, NoNestTables, CharBorder,
    };
    enum Flag : unsigned char {
        KeptChar = 1,        // a character property kept as it stands
        KeptPara = 2,        // a paragraph property (frame, border, tabs...) kept as it stands
        KeptDestination = 4, // a destination kept whole even without \*
        Orphan = 8,          // means something only inside a picture, shape or field
        RowWord = 16,        // part of a table row's definition
        BorderPrefix = 32,   // begins with "brdr"
        BorderLine = 64,     // a border's line style, width or colour (\brdrs, \brdrw, \brdrcf...)
    };
    Id id = Unknown;
    unsigned char flags = 0;
    char16_t special = 0; // the character a symbol word stands for (\tab, \emdash...)
    // A number of its own for each word in the table (0 for any other
    // word), so that a word can be told apart without its letters.
    unsigned short number = 0;
};

// The table of control words, built once: an open-addressing hash over
// every word the reader treats specially.
class RtfControlWords
{
public:
    static RtfControlWord Find(std::string_view word);
    // The same with the word's first eight letters already packed (as the
    // tokenizer gives them, RtfToken::prefix).
    static RtfControlWord Find(std::string_view word, quint64 prefix);
    static quint64 Prefix(std::string_view word);
    // Whether a group that begins with the word (without \\*) holds none of
    // the body's text, as the reader reads it: the header's tables, a
    // picture, the destinations it keeps whole or passes over, and the
    // words that mean something only inside a picture, shape or field.
    static bool OpensDestination(const RtfControlWord &word);
    // The character a control symbol stands for in text (\\ \{ \} \~ \-
    // \_); 0 for any other symbol.
    static char16_t SymbolCharacter(char symbol);
};
