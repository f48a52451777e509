#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>
#include <string_view>
#include <vector>

// Bounds that keep hostile input from exhausting the program.
struct RtfLimits {
    int maxDepth = 512;                       // nested groups
    qint64 maxBinary = 64 * 1024 * 1024;      // one \bin block
    qint64 maxPicture = 64 * 1024 * 1024;     // one picture's data
    qint64 maxFieldText = 1024 * 1024;        // a field instruction or result
};

// One token of an RTF text. Views point into the tokenizer's input.
struct RtfToken {
    enum Type : unsigned char {
        End,           // input exhausted
        Error,         // malformed input; see RtfTokenizer::ErrorString
        GroupStart,
        GroupEnd,
        ControlWord,   // name (letters) in data, optional parameter
        ControlSymbol, // backslash and one non-letter, in symbol
        Text,          // run of literal bytes (code page), without CR/LF
        HexByte,       // \'hh
        Unicode,       // \uN (fallback already skipped), a whole code point
        Binary,        // \binN data
    };
    Type type = End;
    bool hasParam = false;
    char symbol = 0;
    unsigned char byte = 0;
    qint32 param = 0;
    char32_t codePoint = 0;
    std::string_view data;
    // A control word's first eight letters, the first in the lowest byte
    // (zero bytes after a shorter word): a key for a quick lookup.
    quint64 prefix = 0;
    qsizetype offset = 0; // first byte of the token in the input
    qsizetype end = 0;    // one past its last byte
};

// Splits RTF (version 1.9.1 syntax) into tokens, without recursion: control
// words of at most 32 letters with an optional signed 32-bit parameter (the
// delimiting blank consumed), control symbols, \'hh bytes, \u characters with
// their \ucN fallback skipped (the count is kept per group), surrogate pairs
// joined, and \bin data consumed wherever it occurs.
class RtfTokenizer
{
public:
    explicit RtfTokenizer(QByteArrayView input, const RtfLimits &limits = RtfLimits());

    RtfToken Next()
    {
        RtfToken t;
        Next(t);
        return t;
    }
    // The same into a token the caller keeps (no copy per token).
    void Next(RtfToken &t);

    int Depth() const { return m_depth; }
    qsizetype Offset() const { return m_pos; }
    // The fallback count of the current group (\ucN).
    int UnicodeSkip() const { return m_uc.back(); }
    QString ErrorString() const { return m_error; }
    qsizetype ErrorOffset() const { return m_errorOffset; }

private:
    // Inlined into Next: one call per token.
    [[gnu::always_inline]] inline void nextUnpaired(RtfToken &t);
    [[gnu::always_inline]] inline void readRaw(RtfToken &t, qsizetype maxText);
    [[gnu::always_inline]] inline void readWord(RtfToken &t, qsizetype p);
    void fail(RtfToken &t, const QString &message, qsizetype offset);
    void nextPaired(RtfToken &t);

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    RtfLimits m_limits;
    int m_depth = 0;
    QVarLengthArray<int, 32> m_uc; // a \uc count for each open group; deeper nesting goes to the heap
    int m_skip = 0;
    bool m_failed = false;
    QString m_error;
    qsizetype m_errorOffset = -1;
    // Tokens read ahead while a high surrogate waits for its partner, the
    // next at the back (a deque would allocate for every tokenizer made).
    std::vector<RtfToken> m_queue;
    std::vector<RtfToken> m_deferred; // \uc words between the two halves
    bool m_hasHigh = false;
    RtfToken m_high;
};
