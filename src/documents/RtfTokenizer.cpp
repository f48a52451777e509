#include "RtfTokenizer.h"

namespace {
constexpr int kMaxWordLength = 32;
constexpr int kMaxParamDigits = 10;
constexpr int kMaxUnicodeSkip = 16;

inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
inline bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
} // namespace

RtfTokenizer::RtfTokenizer(QByteArrayView input, const RtfLimits &limits)
    : m_data(input.data()), m_size(input.size()), m_limits(limits)
{
    m_uc.reserve(64);
    m_uc.push_back(1);
}

RtfToken RtfTokenizer::fail(const QString &message, qsizetype offset)
{
    if (!m_failed) {
        m_failed = true;
        m_error = message;
        m_errorOffset = offset;
    }
    RtfToken t;
    t.type = RtfToken::Error;
    t.offset = t.end = offset;
    return t;
}

RtfToken RtfTokenizer::Next()
{
    for (;;) {
        RtfToken t;
        if (!m_queue.empty()) {
            t = m_queue.front();
            m_queue.pop_front();
        } else {
            t = nextUnpaired();
        }
        if (m_hasHigh) {
            // Writers change \uc between the two halves of a pair (LibreOffice
            // writes "\uc0 \u55357\uc1 \u56832\'3f"); the count is already
            // applied, so the word waits until the pair is whole.
            if (t.type == RtfToken::ControlWord && t.data == "uc" && m_deferred.size() < 8) {
                m_deferred.push_back(t);
                continue;
            }
            m_hasHigh = false;
            if (t.type == RtfToken::Unicode && isLowSurrogate(t.codePoint)) {
                t.codePoint = 0x10000 + ((m_high.codePoint - 0xD800) << 10) + (t.codePoint - 0xDC00);
                t.offset = m_high.offset;
                for (auto it = m_deferred.rbegin(); it != m_deferred.rend(); ++it)
                    m_queue.push_front(*it);
                m_deferred.clear();
                return t;
            }
            // A high surrogate without its partner stands for nothing valid.
            m_queue.push_front(t);
            for (auto it = m_deferred.rbegin(); it != m_deferred.rend(); ++it)
                m_queue.push_front(*it);
            m_deferred.clear();
            m_high.codePoint = 0xFFFD;
            return m_high;
        }
        if (t.type == RtfToken::Unicode) {
            if (isHighSurrogate(t.codePoint)) {
                m_high = t;
                m_hasHigh = true;
                continue;
            }
            if (isLowSurrogate(t.codePoint))
                t.codePoint = 0xFFFD;
        }
        return t;
    }
}

RtfToken RtfTokenizer::nextUnpaired()
{
    for (;;) {
        RtfToken t = readRaw(m_skip > 0 ? m_skip : m_size);
        switch (t.type) {
        case RtfToken::End:
        case RtfToken::Error:
            return t;
        case RtfToken::GroupStart:
        case RtfToken::GroupEnd:
            m_skip = 0; // a fallback never runs past its group
            return t;
        default:
            break;
        }
        if (m_skip > 0) {
            if (t.type == RtfToken::Text)
                m_skip -= int(t.data.size());
            else
                --m_skip;
            continue;
        }
        if (t.type == RtfToken::ControlWord) {
            if (t.data == "uc" && t.hasParam) {
                m_uc.back() = t.param < 0 ? 0 : (t.param > kMaxUnicodeSkip ? kMaxUnicodeSkip : t.param);
            } else if (t.data == "u" && t.hasParam) {
                // A signed 16-bit value; negative ones stand for 65536 more.
                qint32 v = t.param;
                const bool valid = v >= -32768 && v <= 65535;
                if (v < 0)
                    v += 65536;
                t.type = RtfToken::Unicode;
                t.codePoint = valid ? char32_t(v) : 0xFFFD;
                m_skip = m_uc.back();
            }
        }
        return t;
    }
}

RtfToken RtfTokenizer::readRaw(qsizetype maxText)
{
    if (m_failed)
        return fail(m_error, m_errorOffset);
    const char *d = m_data;
    for (;;) {
        if (m_pos >= m_size) {
            RtfToken t;
            t.type = RtfToken::End;
            t.offset = t.end = m_size;
            return t;
        }
        const char c = d[m_pos];
        if (c == '\r' || c == '\n' || c == '\0') {
            ++m_pos;
            continue;
        }
        RtfToken t;
        t.offset = m_pos;
        if (c == '{') {
            if (m_depth >= m_limits.maxDepth)
                return fail(QStringLiteral("The groups are nested too deeply."), m_pos);
            ++m_pos;
            ++m_depth;
            m_uc.push_back(m_uc.back());
            t.type = RtfToken::GroupStart;
            t.end = m_pos;
            return t;
        }
        if (c == '}') {
            ++m_pos;
            if (m_depth > 0) {
                --m_depth;
                m_uc.pop_back();
            }
            t.type = RtfToken::GroupEnd;
            t.end = m_pos;
            return t;
        }
        if (c != '\\') {
            qsizetype e = m_pos;
            const qsizetype limit = m_size - m_pos > maxText ? m_pos + maxText : m_size;
            while (e < limit) {
                const char x = d[e];
                if (x == '\\' || x == '{' || x == '}' || x == '\r' || x == '\n' || x == '\0')
                    break;
                ++e;
            }
            t.type = RtfToken::Text;
            t.data = std::string_view(d + m_pos, size_t(e - m_pos));
            m_pos = e;
            t.end = e;
            return t;
        }
        // Backslash: control word or control symbol.
        qsizetype p = m_pos + 1;
        if (p >= m_size)
            return fail(QStringLiteral("The text ends inside a control word."), m_pos);
        const char n = d[p];
        if (!isLetter(n)) {
            if (n == '\'') {
                if (p + 1 >= m_size)
                    return fail(QStringLiteral("The text ends inside a \\' escape."), m_pos);
                const int h1 = hexValue(d[p + 1]);
                if (h1 < 0) {
                    // Not an escape after all; keep the symbol so nothing is lost.
                    t.type = RtfToken::ControlSymbol;
                    t.symbol = n;
                    m_pos = p + 1;
                    t.end = m_pos;
                    return t;
                }
                if (p + 2 >= m_size)
                    return fail(QStringLiteral("The text ends inside a \\' escape."), m_pos);
                const int h2 = hexValue(d[p + 2]);
                t.type = RtfToken::HexByte;
                if (h2 < 0) {
                    t.byte = (unsigned char)h1;
                    m_pos = p + 2;
                } else {
                    t.byte = (unsigned char)(h1 * 16 + h2);
                    m_pos = p + 3;
                }
                t.end = m_pos;
                return t;
            }
            if (n == '\r' || n == '\n') {
                // A backslash before a line end is a paragraph mark.
                t.type = RtfToken::ControlWord;
                t.data = "par";
                m_pos = p + 1;
                t.end = m_pos;
                return t;
            }
            t.type = RtfToken::ControlSymbol;
            t.symbol = n;
            m_pos = p + 1;
            t.end = m_pos;
            return t;
        }
        qsizetype w = p;
        while (w < m_size && isLetter(d[w])) {
            if (w - p >= kMaxWordLength)
                return fail(QStringLiteral("A control word is longer than 32 letters."), m_pos);
            ++w;
        }
        t.type = RtfToken::ControlWord;
        t.data = std::string_view(d + p, size_t(w - p));
        qsizetype q = w;
        bool negative = false;
        if (q < m_size && d[q] == '-' && q + 1 < m_size && isDigit(d[q + 1])) {
            negative = true;
            ++q;
        }
        if (q < m_size && isDigit(d[q])) {
            qint64 value = 0;
            int digits = 0;
            while (q < m_size && isDigit(d[q])) {
                if (++digits > kMaxParamDigits)
                    return fail(QStringLiteral("A control word's parameter is too large."), m_pos);
                value = value * 10 + (d[q] - '0');
                ++q;
            }
            if (negative)
                value = -value;
            if (value > 2147483647LL || value < -2147483648LL)
                return fail(QStringLiteral("A control word's parameter is too large."), m_pos);
            t.hasParam = true;
            t.param = qint32(value);
        } else if (negative) {
            q = w;
        }
        if (q < m_size && d[q] == ' ')
            ++q;
        m_pos = q;
        if (t.data == "bin") {
            if (t.hasParam && t.param < 0)
                return fail(QStringLiteral("A \\bin length is negative."), t.offset);
            const qint64 len = t.hasParam ? t.param : 0;
            if (len > m_limits.maxBinary)
                return fail(QStringLiteral("A \\bin block is too large."), t.offset);
            if (len > m_size - m_pos)
                return fail(QStringLiteral("The text ends inside a \\bin block."), t.offset);
            t.type = RtfToken::Binary;
            t.data = std::string_view(d + m_pos, size_t(len));
            m_pos += len;
        }
        t.end = m_pos;
        return t;
    }
}
