#include "RtfTokenizer.h"

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
constexpr int kMaxWordLength = 32;
// Bounds the digits read for a parameter, so the value in readWord stays far from quint64
// overflow.
constexpr int kMaxParamDigits = 10;
constexpr int kMaxUnicodeSkip = 16;

// Byte classes, looked up once per byte: what ends a text run, and letters.
enum : unsigned char { Plain = 0, Stop = 1, Letter = 2 };
// Stop and Letter are separate bits, so readRaw tests Stop with & while isLetter compares for
// Letter; every other byte, including all above 0x7F, stays Plain.
constexpr std::array<unsigned char, 256> makeClasses()
{
    std::array<unsigned char, 256> c{};
    for (unsigned char x : {'\\', '{', '}', '\r', '\n', '\0'})
        c[x] = Stop;
    for (int x = 'a'; x <= 'z'; ++x)
        c[size_t(x)] = Letter;
    for (int x = 'A'; x <= 'Z'; ++x)
        c[size_t(x)] = Letter;
    return c;
}
constexpr std::array<unsigned char, 256> kClass = makeClasses();

inline bool isLetter(char c) { return kClass[static_cast<unsigned char>(c)] == Letter; }
inline bool is2(std::string_view w, char a, char b) { return w.size() == 2 && w[0] == a && w[1] == b; }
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
    m_uc.push_back(1);
}

// p is the first letter after the backslash, which readRaw has already checked. This reads the
// name and its optional parameter, moves m_pos past the delimiting blank, and for \bin also takes
// the payload; t.offset is the backslash, set by readRaw.
void RtfTokenizer::readWord(RtfToken &t, qsizetype p)
{
    const char *d = m_data;
    // The letters, at most 32 of them.
    const unsigned char *u = reinterpret_cast<const unsigned char *>(d);
    qsizetype w = p + 1;
    bool prefixDone = false;
#if defined(__SSE2__) && defined(__x86_64__)
    if (m_size - p >= 16) {
        // Sixteen bytes at once: letters are those that, lower-cased and
        // moved down by 'a', fall below 26.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + p));
        // Example: 'B' (0x42) | 0x20 = 0x62, plus 0x1F gives 0x81, which is -127 as a signed byte
        // and below -102, so it is a letter. '@' and '[' land just outside the range, and bytes
        // above 0x7F never reach it, so only the 52 ASCII letters pass.
        const __m128i shifted = _mm_add_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(char(0x80 - 'a')));
        const __m128i letters = _mm_cmplt_epi8(shifted, _mm_set1_epi8(char(-128 + 26)));
        const unsigned others = ~unsigned(_mm_movemask_epi8(letters)) & 0xFFFFu;
        // others has a bit for each non-letter among the 16 bytes, and its lowest set bit gives
        // the word's length. A word of 1 to 8 letters fits in the low 64 bits already loaded, so
        // the prefix is taken from them.
        if (others && __builtin_ctz(others) <= 8) {
            // The common case: a word of at most eight letters, all in hand.
            const int n = __builtin_ctz(others);
            w = p + n;
            // Keeps the low n bytes: for n = 3 the mask is ~0 >> 40, which leaves the low 24 bits.
            t.prefix = quint64(_mm_cvtsi128_si64(v)) & (~quint64(0) >> (64 - 8 * n));
            prefixDone = true;
        } else {
            // A length of 9 to 15 is exact here; 16 means the word may go on past the loaded
            // block.
            w = others ? p + __builtin_ctz(others) : p + 16;
        }
    }
#endif
    if (!prefixDone) {
        // Either the vector scan found 16 letters or it never ran (w is still p + 1); the scalar
        // loop then continues up to 32 letters.
        if (w - p == 16 || w == p + 1) {
            const qsizetype lettersEnd = m_size - p > kMaxWordLength ? p + kMaxWordLength : m_size;
            while (w < lettersEnd && kClass[u[w]] == Letter)
                ++w;
            // Only a letter right after the 32nd is an error; a word of exactly 32 letters is
            // accepted.
            if (w < m_size && w - p == kMaxWordLength && kClass[u[w]] == Letter)
                return fail(t, QStringLiteral("A control word is longer than 32 letters."), m_pos);
        }
        // t.prefix is zero here because readRaw reset the token, so OR-ing in the first eight
        // bytes or fewer builds the key.
        for (qsizetype i = 0; i < w - p && i < 8; ++i)
            t.prefix |= quint64(u[p + i]) << (8 * i);
    }
    t.type = RtfToken::ControlWord;
    t.data = std::string_view(d + p, size_t(w - p));
    // The parameter: an optional minus and at most ten digits.
    qsizetype q = w;
    if (q < m_size) {
        bool negative = false;
        // A minus counts only when a digit follows it; otherwise it is left for the next token as
        // text.
        if (u[q] == '-' && q + 1 < m_size && isDigit(d[q + 1])) {
            negative = true;
            ++q;
        }
        if (isDigit(d[q])) {
            const qsizetype digitsEnd = m_size - q > kMaxParamDigits ? q + kMaxParamDigits : m_size;
            quint64 value = 0;
            while (q < digitsEnd && isDigit(d[q])) {
                value = value * 10 + quint64(u[q] - '0');
                ++q;
            }
            // An eleventh digit, or a value outside qint32, fails. The negative bound is one
            // larger, so -2147483648 is accepted and stored as the minimum.
            if ((q < m_size && q == digitsEnd && isDigit(d[q]))
                || value > (negative ? 2147483648ULL : 2147483647ULL))
                return fail(t, QStringLiteral("A control word's parameter is too large."), m_pos);
            t.hasParam = true;
            t.param = negative ? qint32(-qint64(value)) : qint32(value);
        }
    }
    // Exactly one blank ends the word and belongs to it; a second blank is text.
    if (q < m_size && d[q] == ' ')
        ++q;
    m_pos = q;
    // The payload is taken here, so its bytes are never read as RTF. \bin without a parameter
    // gives an empty block, and its errors point at the backslash.
    if (t.data.size() == 3 && t.data == "bin") {
        if (t.hasParam && t.param < 0)
            return fail(t, QStringLiteral("A \\bin length is negative."), t.offset);
        const qint64 len = t.hasParam ? t.param : 0;
        if (len > m_limits.maxBinary)
            return fail(t, QStringLiteral("A \\bin block is too large."), t.offset);
        // The length is checked against the bytes left after the delimiter: \bin5 followed by 3
        // bytes fails.
        if (len > m_size - m_pos)
            return fail(t, QStringLiteral("The text ends inside a \\bin block."), t.offset);
        t.type = RtfToken::Binary;
        t.data = std::string_view(d + m_pos, size_t(len));
        m_pos += len;
    }
    t.end = m_pos;
}

// Only the first failure's message and offset are kept. The token always becomes an Error at the
// given offset with its other fields cleared.
void RtfTokenizer::fail(RtfToken &t, const QString &message, qsizetype offset)
{
    if (!m_failed) {
        m_failed = true;
        m_error = message;
        m_errorOffset = offset;
    }
    t = RtfToken();
    t.type = RtfToken::Error;
    t.offset = t.end = offset;
}

// A lone low half becomes U+FFFD at once, while a high half is held in m_high until nextPaired
// finds its partner. Once tokens are queued or a half waits, every call goes through nextPaired so
// that the order is kept.
void RtfTokenizer::Next(RtfToken &t)
{
    if (m_queue.empty() && !m_hasHigh) {
        // The common case: nothing read ahead, no pair waiting.
        nextUnpaired(t);
        if (t.type != RtfToken::Unicode)
            return;
        if (isHighSurrogate(t.codePoint)) {
            m_high = t;
            m_hasHigh = true;
            nextPaired(t);
        } else if (isLowSurrogate(t.codePoint)) {
            t.codePoint = 0xFFFD;
        }
        return;
    }
    nextPaired(t);
}

void RtfTokenizer::nextPaired(RtfToken &t)
{
    for (;;) {
        if (!m_queue.empty()) {
            // The queue's back is the next token; the input is read only when the queue is empty.
            t = m_queue.back();
            m_queue.pop_back();
        } else {
            nextUnpaired(t);
        }
        if (m_hasHigh) {
            // Writers change \uc between the two halves of a pair (LibreOffice
            // writes "\uc0 \u55357\uc1 \u56832\'3f"); the count is already
            // applied, so the word waits until the pair is whole.
            if (t.type == RtfToken::ControlWord && is2(t.data, 'u', 'c') && m_deferred.size() < 8) {
                m_deferred.push_back(t);
                continue;
            }
            m_hasHigh = false;
            if (t.type == RtfToken::Unicode && isLowSurrogate(t.codePoint)) {
                t.codePoint = 0x10000 + ((m_high.codePoint - 0xD800) << 10) + (t.codePoint - 0xDC00);
                t.offset = m_high.offset;
                // The words are pushed in reverse, so the first deferred word sits at the back and
                // comes out right after the joined character.
                for (auto it = m_deferred.rbegin(); it != m_deferred.rend(); ++it)
                    m_queue.push_back(*it);
                m_deferred.clear();
                return;
            }
            // A high surrogate without its partner stands for nothing valid.
            m_queue.push_back(t);
            for (auto it = m_deferred.rbegin(); it != m_deferred.rend(); ++it)
                m_queue.push_back(*it);
            m_deferred.clear();
            m_high.codePoint = 0xFFFD;
            t = m_high;
            return;
        }
        if (t.type == RtfToken::Unicode) {
            if (isHighSurrogate(t.codePoint)) {
                m_high = t;
                m_hasHigh = true;
                // A high half taken from the queue starts a new wait.
                continue;
            }
            if (isLowSurrogate(t.codePoint))
                t.codePoint = 0xFFFD;
        }
        return;
    }
}

void RtfTokenizer::nextUnpaired(RtfToken &t)
{
    for (;;) {
        readRaw(t, m_skip > 0 ? m_skip : m_size);
        switch (t.type) {
        case RtfToken::End:
        case RtfToken::Error:
            return;
        case RtfToken::GroupStart:
        case RtfToken::GroupEnd:
            m_skip = 0; // a fallback never runs past its group
            return;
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
        if (t.type == RtfToken::ControlWord && t.hasParam && t.data.size() <= 2 && t.data[0] == 'u') {
            if (t.data.size() == 2 && t.data[1] == 'c') {
                m_uc.back() = t.param < 0 ? 0 : (t.param > kMaxUnicodeSkip ? kMaxUnicodeSkip : t.param);
            } else if (t.data.size() == 1) {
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
        return;
    }
}

// maxText bounds the length of a text run; nextUnpaired passes m_size when nothing is being
// skipped.
void RtfTokenizer::readRaw(RtfToken &t, qsizetype maxText)
{
    if (m_failed)
        return fail(t, m_error, m_errorOffset);
    const char *d = m_data;
    t = RtfToken();
    for (;;) {
        if (m_pos >= m_size) {
            t.type = RtfToken::End;
            t.offset = t.end = m_size;
            return;
        }
        const char c = d[m_pos];
        // Line ends and zero bytes between tokens are dropped and never count toward a fallback.
        if (c == '\r' || c == '\n' || c == '\0') {
            ++m_pos;
            continue;
        }
        t.offset = m_pos;
        if (c == '{') {
            // The limit is checked before the push, so m_uc never holds more than maxDepth + 1
            // entries.
            if (m_depth >= m_limits.maxDepth)
                return fail(t, QStringLiteral("The groups are nested too deeply."), m_pos);
            ++m_pos;
            ++m_depth;
            m_uc.push_back(m_uc.back());
            t.type = RtfToken::GroupStart;
            t.end = m_pos;
            return;
        }
        if (c == '}') {
            ++m_pos;
            if (m_depth > 0) {
                --m_depth;
                m_uc.pop_back();
            }
            t.type = RtfToken::GroupEnd;
            t.end = m_pos;
            return;
        }
        if (c != '\\') {
            // A text run: everything up to the next byte that ends one.
            const qsizetype limit = m_size - m_pos > maxText ? m_pos + maxText : m_size;
            const unsigned char *u = reinterpret_cast<const unsigned char *>(d);
            // The run starts one past m_pos because the first byte is already known not to end it.
            qsizetype e = m_pos + 1;
#ifdef __SSE2__
            // Sixteen bytes at a time while none of them ends the run.
            {
                const __m128i backslash = _mm_set1_epi8('\\'), lbrace = _mm_set1_epi8('{'),
                              rbrace = _mm_set1_epi8('}'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'),
                              zero = _mm_setzero_si128();
                while (e + 16 <= limit) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + e));
                    const __m128i stop = _mm_or_si128(
                        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, lbrace)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, rbrace), _mm_cmpeq_epi8(v, cr))),
                        _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, zero)));
                    const int mask = _mm_movemask_epi8(stop);
                    if (mask) {
                        // The lowest set bit of the mask marks the first byte that stops the run
                        // within this block.
                        e += __builtin_ctz(unsigned(mask));
                        break;
                    }
                    e += 16;
                }
            }
#endif
            while (e + 4 <= limit && !(kClass[u[e]] & Stop) && !(kClass[u[e + 1]] & Stop)
                   && !(kClass[u[e + 2]] & Stop) && !(kClass[u[e + 3]] & Stop))
                e += 4;
            while (e < limit && !(kClass[u[e]] & Stop))
                ++e;
            t.type = RtfToken::Text;
            t.data = std::string_view(d + m_pos, size_t(e - m_pos));
            m_pos = e;
            t.end = e;
            return;
        }
        // Backslash: control word or control symbol.
        qsizetype p = m_pos + 1;
        if (p >= m_size)
            return fail(t, QStringLiteral("The text ends inside a control word."), m_pos);
        const char n = d[p];
        if (!isLetter(n)) {
            // If the first digit is not hex, the token is the symbol ' alone. If a single hex
            // digit is followed by a non-hex byte, that digit is the value: \'4g yields byte 4 and
            // leaves 'g' as text.
            if (n == '\'') {
                if (p + 1 >= m_size)
                    return fail(t, QStringLiteral("The text ends inside a \\' escape."), m_pos);
                const int h1 = hexValue(d[p + 1]);
                if (h1 < 0) {
                    // Not an escape after all; keep the symbol so nothing is lost.
                    t.type = RtfToken::ControlSymbol;
                    t.symbol = n;
                    m_pos = p + 1;
                    t.end = m_pos;
                    return;
                }
                if (p + 2 >= m_size)
                    return fail(t, QStringLiteral("The text ends inside a \\' escape."), m_pos);
                const int h2 = hexValue(d[p + 2]);
                t.type = RtfToken::HexByte;
                if (h2 < 0) {
                    t.byte = static_cast<unsigned char>(h1);
                    m_pos = p + 2;
                } else {
                    t.byte = static_cast<unsigned char>(h1 * 16 + h2);
                    m_pos = p + 3;
                }
                t.end = m_pos;
                return;
            }
            if (n == '\r' || n == '\n') {
                // A backslash before a line end is a paragraph mark.
                t.type = RtfToken::ControlWord;
                t.data = "par";
                t.prefix = quint64('p') | quint64('a') << 8 | quint64('r') << 16;
                m_pos = p + 1;
                t.end = m_pos;
                return;
            }
            // Any other non-letter, such as *, ~ or -, makes a two-byte control symbol.
            t.type = RtfToken::ControlSymbol;
            t.symbol = n;
            m_pos = p + 1;
            t.end = m_pos;
            return;
        }
        readWord(t, p);
        return;
    }
}

