#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <array>
#include <span>

// The code page a font's bytes are in. A font's \fcharset names it; text in
// a font with a charset is decoded in that charset's code page, as word
// processors read it, and the writer writes a byte only where it means the
// same character in the run's font.
class RtfCodePage
{
public:
    // The code page of a \fcharset value; 0 when the charset names none of
    // its own (none given, DEFAULT_CHARSET or unknown values: the document's
    // code page applies), Symbol for the symbol charset.
    static constexpr int Symbol = 2;
    static int FromCharset(int charset);

    // The code page's table; nullptr for code page 1252 (the writer's own)
    // and for code pages this platform cannot decode. `symbolFont` picks the
    // Symbol font's Greek and mathematical characters for the symbol code page.
    static const RtfCodePage *Get(int codePage, bool symbolFont = false);

    // A decoder for the code page (invalid when this platform has none).
    static QStringDecoder Decoder(int codePage);

    // Every code page a document may name (\ansicpg, \cpg, a charset's),
    // whether this platform decodes it or not.
    static std::span<const int> Known();

    bool MultiByte() const { return m_multiByte; }
    // A single-byte code page's character for a byte.
    char16_t DecodeByte(unsigned char byte) const { return m_decode[byte]; }
    // Bytes in this code page (multi-byte sequences included).
    QString Decode(QByteArrayView bytes) const;
    // The byte that reads back as exactly this character, or -1 (always -1
    // outside ASCII for multi-byte code pages).
    int Encode(char16_t ch) const;

private:
    RtfCodePage() = default;
    static RtfCodePage *make(int codePage, bool symbolFont);

    int m_codePage = 0;
    bool m_multiByte = false;
    bool m_symbol = false;
    std::array<char16_t, 256> m_decode{};
};
