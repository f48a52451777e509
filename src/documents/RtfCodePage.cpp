/*
 * Maps RTF charsets to code pages and builds a 256-entry byte table for each code page.
 * FromCharset turns a \fcharset value into a code page number. Get returns a cached table,
 * building it once under a mutex through make, which fills it from a Qt decoder or from the Symbol
 * table. Decode and Encode use that table, except on multi-byte pages, which decode through a
 * per-thread QStringDecoder and encode only ASCII that maps to itself. Tables are kept in a static
 * map and never removed, and failed builds are remembered so that they are not retried.
 */
#include "RtfCodePage.h"

#include "platform/Cp1252.h"

#include <QList>
#include <algorithm>
#include <iterator>
#include <QStringDecoder>
#include <map>
#include <memory>
#include <mutex>

namespace {

// The Symbol font's characters from 0x20 on (Adobe's Symbol encoding);
// glyph pieces without a character of their own stay in the private area.
const char16_t kSymbolFont[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0xF07F,
    0xF080, 0xF081, 0xF082, 0xF083, 0xF084, 0xF085, 0xF086, 0xF087, 0xF088, 0xF089, 0xF08A, 0xF08B,
    0xF08C, 0xF08D, 0xF08E, 0xF08F, 0xF090, 0xF091, 0xF092, 0xF093, 0xF094, 0xF095, 0xF096, 0xF097,
    0xF098, 0xF099, 0xF09A, 0xF09B, 0xF09C, 0xF09D, 0xF09E, 0xF09F, 0x20AC, 0x03D2, 0x2032, 0x2264,
    0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0xF8E6, 0xF8E7, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9,
    0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0xF8EB, 0xF8EC, 0xF8ED, 0xF8EE, 0xF8EF, 0xF8F0,
    0xF8F1, 0xF8F2, 0xF8F3, 0xF8F4, 0xF0F0, 0x232A, 0x222B, 0x2320, 0xF8F5, 0x2321, 0xF8F6, 0xF8F7,
    0xF8F8, 0xF8F9, 0xF8FA, 0xF8FB, 0xF8FC, 0xF8FD, 0xF8FE, 0xF0FF,
};

// Tries "windows-N", then "cpN", then the extra names in the order listed, and returns the first
// decoder Qt accepts. For 932 that is windows-932, cp932, then Shift_JIS. It returns an invalid
// decoder when no name works.
QStringDecoder decoderFor(int codePage)
{
    const QByteArray n = QByteArray::number(codePage);
    QList<QByteArray> names{"windows-" + n, "cp" + n};
    switch (codePage) {
    case 932: names << "Shift_JIS"; break;
    case 936: names << "GBK"; break;
    case 949: names << "EUC-KR"; break;
    case 950: names << "Big5"; break;
    case 1361: names << "johab"; break;
    case 10000: names << "macintosh"; break;
    case 10001: names << "x-mac-japanese" << "Shift_JIS"; break;
    case 10002: names << "x-mac-trad-chinese" << "Big5"; break;
    case 10003: names << "x-mac-korean" << "EUC-KR"; break;
    case 10008: names << "x-mac-simp-chinese" << "GB2312"; break;
    case 65001: names << "UTF-8"; break;
    case 437: names << "IBM437"; break;
    default: break;
    }
    for (const QByteArray &name : names) {
        QStringDecoder d(name.constData());
        if (d.isValid())
            return d;
    }
    return QStringDecoder();
}

} // namespace

int RtfCodePage::FromCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return Symbol;
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    // Unlisted charsets give 0, which Get answers with nullptr, as it does for any code page at or
    // below zero.
    default: return 0;
    }
}

RtfCodePage *RtfCodePage::make(int codePage, bool symbolFont)
{
    auto page = std::unique_ptr<RtfCodePage>(new RtfCodePage());
    page->m_codePage = codePage;
    // On the Symbol page, bytes below 0x20 stay themselves. From 0x20 on, a Symbol font maps each
    // byte through kSymbolFont, and otherwise byte b becomes private-use 0xF000 + b, so 0x41
    // becomes 0xF041.
    if (codePage == Symbol) {
        page->m_symbol = true;
        for (int b = 0; b < 256; ++b) {
            if (b < 0x20)
                page->m_decode[size_t(b)] = char16_t(b);
            else
                page->m_decode[size_t(b)] = symbolFont ? kSymbolFont[b - 0x20] : char16_t(0xF000 + b);
        }
        return page.release();
    }
    // A code page without any Qt decoder gives nullptr, which Get records in missing.
    QStringDecoder probe = decoderFor(codePage);
    if (!probe.isValid())
        return nullptr;
    // These pages are decoded as byte sequences. Their table holds real characters only below
    // 0x80.
    static const int multiByte[] = {932, 936, 949, 950, 1361, 10001, 10002, 10003, 10008, 65001};
    page->m_multiByte = std::find(std::begin(multiByte), std::end(multiByte), codePage) != std::end(multiByte);
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        if (page->m_multiByte && b >= 0x80) { // lead bytes mean nothing alone
            page->m_decode[size_t(b)] = 0xFFFD;
            continue;
        }
        // A fresh decoder for each byte keeps state from the previous byte out of the result. A
        // byte that decodes to nothing, or to more than one UTF-16 unit, becomes U+FFFD.
        QStringDecoder d = decoderFor(codePage);
        const QString s = d.decode(QByteArrayView(&byte, 1));
        page->m_decode[size_t(b)] = s.size() == 1 ? s[0].unicode() : char16_t(0xFFFD);
    }
    return page.release();
}

const RtfCodePage *RtfCodePage::Get(int codePage, bool symbolFont)
{
    if (codePage == 1252 || codePage <= 0)
        return nullptr;
    // The flag only matters for the Symbol page, so forcing it false elsewhere keeps a single
    // cache entry per other code page.
    if (codePage != Symbol)
        symbolFont = false;
    static std::mutex mutex;
    static std::map<std::pair<int, bool>, std::unique_ptr<RtfCodePage>> pages;
    // Remembers the code pages make failed for, so that a repeated lookup does not probe the
    // decoder names again.
    static std::map<std::pair<int, bool>, bool> missing;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto key = std::make_pair(codePage, symbolFont);
    if (const auto it = pages.find(key); it != pages.end())
        return it->second.get();
    if (missing.count(key))
        return nullptr;
    RtfCodePage *page = make(codePage, symbolFont);
    if (!page) {
        missing[key] = true;
        return nullptr;
    }
    // Entries are never erased, so the pointer returned here stays valid for later callers.
    pages[key].reset(page);
    return page;
}

QString RtfCodePage::Decode(QByteArrayView bytes) const
{
    if (m_multiByte) {
        // Finding a decoder by its name costs far more than decoding a
        // run: each thread keeps one per code page and starts it afresh for
        // every run, as a new one would start.
        thread_local std::map<int, QStringDecoder> decoders;
        auto it = decoders.find(m_codePage);
        if (it == decoders.end())
            it = decoders.emplace(m_codePage, decoderFor(m_codePage)).first;
        QStringDecoder &decoder = it->second;
        decoder.resetState();
        return decoder.decode(bytes);
    }
    // On a single-byte page each input byte gives exactly one UTF-16 unit from the table, so the
    // output has the input's length.
    QString s(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        s[i] = QChar(m_decode[static_cast<unsigned char>(bytes[i])]);
    return s;
}

int RtfCodePage::Encode(char16_t ch) const
{
    if (m_multiByte) // only ASCII the code page reads as itself (some swap control characters)
        return ch < 0x80 && m_decode[ch] == ch ? int(ch) : -1;
    if (m_symbol) {
        // Only where the byte is the character itself: anything else is
        // written as the character, which every reader shows the same.
        return ch < 0x100 && m_decode[ch] == ch ? int(ch) : -1;
    }
    // A character below 0x100 whose own byte decodes to it is returned at once. Otherwise the
    // first byte from 0x80 to 0xFF that decodes to the character wins, and the result is -1 when
    // none does. A character reachable only from a different byte below 0x80 also gives -1.
    if (ch < 0x100 && m_decode[ch] == ch)
        return int(ch);
    for (int b = 0x80; b < 256; ++b) {
        if (m_decode[size_t(b)] == ch)
            return b;
    }
    return -1;
}

QStringDecoder RtfCodePage::Decoder(int codePage)
{
    return decoderFor(codePage);
}

std::span<const int> RtfCodePage::Known()
{
    // The array is static, so the returned span stays valid for every caller.
    static const int pages[] = {
        Symbol, 437,   708,   720,   737,   775,   850,   852,   855,   857,   858,   860,   861,   862,   863,
        864,    865,   866,   869,   874,   932,   936,   949,   950,   1250,  1251,  1252,  1253,  1254,  1255,
        1256,   1257,  1258,  1361,  10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10029,
        10079,  10081, 20127, 20866, 21866, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599,
        28603,  28605, 57002, 57003, 57004, 57005, 57006, 57007, 57008, 57009, 57010, 57011, 65001,
    };
    return pages;
}
