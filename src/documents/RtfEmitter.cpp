#include "RtfEmitter.h"

#include "CompactText.h"
#include "RtfTokenizer.h"

#include "platform/Cp1252.h"
#include "RtfCodePage.h"

#include <charconv>
#include <type_traits>

namespace {
const char kHex[] = "0123456789abcdef";

char16_t unitAt(QStringView s, qsizetype i) { return s[i].unicode(); }
char16_t unitAt(QLatin1StringView s, qsizetype i) { return static_cast<unsigned char>(s.data()[i]); }
} // namespace

void RtfEmitter::Word(std::string_view name)
{
    m_out->append('\\');
    m_out->append(name.data(), qsizetype(name.size()));
    m_afterWord = true;
}

void RtfEmitter::Word(std::string_view name, qint64 param)
{
    Word(name);
    // Written in place: a number in a buffer of its own for every word
    // costs more than the rest of writing it.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, param);
    m_out->append(digits, qsizetype(written.ptr - digits));
    if (name == "uc")
        m_uc = param < 0 ? 0 : (param > 16 ? 16 : int(param));
}

void RtfEmitter::Symbol(char symbol)
{
    if (symbol < 0x20 || symbol > 0x7E || symbol == '\'')
        return; // not a control symbol of RTF (a broken \' escape); nothing to keep
    m_out->append('\\');
    m_out->append(symbol);
    m_afterWord = false;
}

void RtfEmitter::Byte(unsigned char byte)
{
    const char buf[4] = {'\\', '\'', kHex[byte >> 4], kHex[byte & 15]};
    m_out->append(buf, 4);
    m_afterWord = false;
}

void RtfEmitter::Unicode(char32_t codePoint)
{
    const int fallbacks = m_uc;
    auto unit = [&](char16_t u) {
        Word("u", u > 32767 ? qint64(u) - 65536 : qint64(u));
        if (fallbacks > 0) {
            m_out->append(QByteArray(fallbacks, '?'));
            m_afterWord = false;
        }
    };
    if (codePoint > 0xFFFF) {
        const char32_t v = codePoint - 0x10000;
        unit(char16_t(0xD800 + (v >> 10)));
        unit(char16_t(0xDC00 + (v & 0x3FF)));
    } else {
        unit(char16_t(codePoint));
    }
}

void RtfEmitter::Bytes(std::string_view bytes)
{
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '{' || c == '}') {
            m_out->append('\\');
            m_out->append(char(c));
            m_afterWord = false;
        } else if (c >= 0x20 && c < 0x7F) {
            beforeText(); // only literal text needs the blank after a word
            m_out->append(char(c));
        } else {
            Byte(c);
        }
    }
}

void RtfEmitter::Binary(std::string_view data)
{
    Word("bin", qint64(data.size()));
    m_out->append(' ');
    m_out->append(data.data(), qsizetype(data.size()));
    m_afterWord = false;
}

void RtfEmitter::Raw(const QByteArray &canonical)
{
    if (canonical.isEmpty())
        return;
    // Canonical fragments start with a backslash or a brace, never with text.
    m_out->append(canonical);
    const char last = canonical.back();
    m_afterWord = (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z') || (last >= '0' && last <= '9');
    if (m_afterWord) {
        // A trailing digit or letter may belong to text ("\'e9a" ends in text,
        // "\b" in a word); only a control word needs the blank before text.
        qsizetype i = canonical.size() - 1;
        while (i >= 0) {
            const char c = canonical[i];
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
                --i;
            else
                break;
        }
        // The run is a word when an odd number of backslashes precede it:
        // "\\b" is an escaped backslash and the text "b", "\\\b" the
        // same backslash and then the word \b.
        qsizetype slashes = 0;
        while (i - slashes >= 0 && canonical[i - slashes] == '\\')
            ++slashes;
        m_afterWord = slashes % 2 == 1;
    }
}

void RtfEmitter::Text(QStringView text) { this->text(text, false, true); }
void RtfEmitter::ScannerSafeText(QStringView text, bool guard, bool words) { this->text(text, true, guard, words); }

void RtfEmitter::Text(const CompactText &text)
{
    if (text.IsLatin1())
        this->text(text.Latin1(), false, true);
    else
        this->text(text.Utf16(), false, true);
}

void RtfEmitter::ScannerSafeText(const CompactText &text, bool guard, bool words)
{
    if (text.IsLatin1())
        this->text(text.Latin1(), true, guard, words);
    else
        this->text(text.Utf16(), true, guard, words);
}

void RtfEmitter::NameText(QStringView text) { this->text(text, false, false, false); }

template <typename Chars>
void RtfEmitter::text(Chars text, bool scannerSafe, bool guard, bool words)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = unitAt(text, i);
        if (c >= 0x20 && c < 0x7F) {
            if (m_page && m_page->Encode(c) != int(c)) {
                Unicode(c); // a symbol font shows another character for the byte
                continue;
            }
            if (c == '\\' || c == '{' || c == '}') {
                if (scannerSafe) {
                    Byte(static_cast<unsigned char>(c));
                } else {
                    m_out->append('\\');
                    m_out->append(char(c));
                    m_afterWord = false;
                }
                continue;
            }
            // "MERGEFIELD" in ordinary text would be taken for a field by the
            // report output's string scanners; its first letter as \'4d is the
            // same text to every RTF reader.
            if (guard && c == 'M' && text.sliced(i).startsWith(u"MERGEFIELD")) {
                Byte('M');
                continue;
            }
            beforeText();
            if constexpr (std::is_same_v<Chars, QLatin1StringView>) {
                // The plain characters that follow go in with this one.
                qsizetype j = i + 1;
                if (!m_page) {
                    while (j < n) {
                        const char d = text.data()[j];
                        if (d < 0x20 || d >= 0x7F || d == '\\' || d == '{' || d == '}' || (guard && d == 'M'))
                            break;
                        ++j;
                    }
                }
                m_out->append(text.data() + i, j - i);
                i = j - 1;
            } else {
                m_out->append(char(c));
            }
            continue;
        }
        switch (words ? c : 0) {
        case u'\t': Word("tab"); continue;
        case 0x2028: Word("line"); continue;
        case 0x000C: Word("page"); continue;
        case 0x00A0: Symbol('~'); continue;
        case 0x00AD: Symbol('-'); continue;
        case 0x2011: Symbol('_'); continue;
        default: break;
        }
        const int b = m_unicodeOnly ? -1 : m_page ? m_page->Encode(c) : Cp1252::Encode(c);
        if (b >= 0) {
            Byte(static_cast<unsigned char>(b));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(unitAt(text, i + 1))) {
            Unicode(QChar::surrogateToUcs4(c, unitAt(text, i + 1)));
            ++i;
            continue;
        }
        Unicode(c);
    }
}

void RtfEmitter::Token(const RtfToken &t)
{
    switch (t.type) {
    case RtfToken::GroupStart: Open(); break;
    case RtfToken::GroupEnd: Close(); break;
    case RtfToken::ControlWord:
        if (t.hasParam)
            Word(t.data, t.param);
        else
            Word(t.data);
        break;
    case RtfToken::ControlSymbol: Symbol(t.symbol); break;
    case RtfToken::Text: Bytes(t.data); break;
    case RtfToken::HexByte: Byte(t.byte); break;
    case RtfToken::Unicode: Unicode(t.codePoint); break;
    case RtfToken::Binary: Binary(t.data); break;
    default: break;
    }
}
