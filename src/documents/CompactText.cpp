/*
 * Implements the shared storage: a non-empty text points to one heap Block, a header with an
 * atomic count and the size shifted left one bit, its low bit set for UTF-16, followed directly by
 * the characters. Constructors use the one-byte form whenever FitsLatin1 allows, so the form
 * follows from the contents alone. Each change allocates a new block of exact size and drops the
 * old reference through deref; a shared block is never written to.
 */
#include "CompactText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Keeps only the low byte of each unit; it is called only after FitsLatin1 has shown every unit is
// at most 0xFF.
void narrow(const char16_t *in, qsizetype n, char *out)
{
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(static_cast<unsigned char>(in[i]));
}

} // namespace

bool CompactText::FitsLatin1(QStringView text) noexcept
{
    // Four characters at a time: a character past Latin-1 sets a bit of the
    // upper byte of its 16 (in either byte order).
    constexpr quint64 upperBytes = 0xFF00FF00FF00FF00ull;
    const char16_t *p = text.utf16();
    qsizetype n = text.size();
    for (; n >= 4; p += 4, n -= 4) {
        quint64 four;
        memcpy(&four, p, sizeof four);
        // For "Aé€x" the four lanes are 0x0041, 0x00E9, 0x20AC and 0x0078; only 0x20AC has a bit
        // under the mask, so the text is not Latin-1. memcpy avoids an unaligned 64-bit read.
        if (four & upperBytes)
            return false;
    }
    // The last one to three characters are checked singly.
    for (; n > 0; ++p, --n) {
        if (*p > 0xFF)
            return false;
    }
    return true;
}

CompactText::Block *CompactText::allocate(qsizetype size, bool wide)
{
    // No block for zero characters: the empty text is always a null pointer, which isEmpty and
    // IsLatin1 rely on.
    if (size <= 0)
        return nullptr;
    // The size must fit 31 bits, since it is shifted left one place in the 32-bit field.
    if (size > qsizetype(0x7FFFFFFF))
        throw std::length_error("CompactText: text too long");
    void *mem = ::operator new(sizeof(Block) + size_t(size) * (wide ? 2 : 1));
    Block *b = new (mem) Block;
    b->ref.store(1, std::memory_order_relaxed);
    // Five UTF-16 characters give bits = 5 << 1 | 1 = 11, and size() reads 11 >> 1 = 5.
    b->bits = quint32(size) << 1 | (wide ? 1u : 0u);
    return b;
}

void CompactText::deref() noexcept
{
    // The last owner destroys and frees the block; acq_rel makes the other owners' earlier
    // accesses happen before the free.
    if (m_d && m_d->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_d->~Block();
        ::operator delete(m_d);
    }
    // Left empty, so callers such as append can then set the new block.
    m_d = nullptr;
}

CompactText::CompactText(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return;
    const bool wide = !FitsLatin1(text);
    m_d = allocate(n, wide);
    if (wide)
        memcpy(m_d->data(), text.utf16(), size_t(n) * 2);
    else
        narrow(text.utf16(), n, m_d->data());
}

CompactText CompactText::FromLatin1(std::string_view latin1)
{
    CompactText t;
    // An empty view gets no block, hence the check; no Latin-1 test is needed because every byte
    // is a Latin-1 character.
    t.m_d = allocate(qsizetype(latin1.size()), false);
    if (t.m_d)
        memcpy(t.m_d->data(), latin1.data(), latin1.size());
    return t;
}

QLatin1StringView CompactText::Latin1() const
{
    // A wide text gives an empty view here, so callers check IsLatin1 first.
    if (!m_d || (m_d->bits & 1))
        return QLatin1StringView();
    return QLatin1StringView(m_d->data(), size());
}

QStringView CompactText::Utf16() const
{
    if (!m_d || !(m_d->bits & 1))
        return QStringView();
    return QStringView(reinterpret_cast<const char16_t *>(m_d->data()), size());
}

QChar CompactText::at(qsizetype i) const
{
    // No bounds check: i must lie in [0, size()), and the text must not be empty.
    if (IsLatin1())
        return QChar(static_cast<unsigned char>(m_d->data()[i]));
    return QChar(reinterpret_cast<const char16_t *>(m_d->data())[i]);
}

QString CompactText::toString() const
{
    if (!m_d)
        return QString();
    return IsLatin1() ? QString(Latin1()) : Utf16().toString();
}

void CompactText::AppendTo(QString &out, qsizetype from, qsizetype n) const
{
    const qsizetype size = this->size();
    // With size 5, from 3 and n 10, n becomes 2; a negative from becomes 0.
    from = std::clamp<qsizetype>(from, 0, size);
    if (n < 0 || n > size - from)
        n = size - from;
    if (n == 0)
        return;
    if (IsLatin1())
        out.append(Latin1().sliced(from, n));
    else
        out.append(Utf16().sliced(from, n));
}

CompactText CompactText::Mid(qsizetype from, qsizetype n) const
{
    const qsizetype size = this->size();
    from = std::clamp<qsizetype>(from, 0, size);
    if (n < 0 || n > size - from)
        n = size - from;
    // The whole range shares the existing block without allocating.
    if (from == 0 && n == size)
        return *this;
    if (IsLatin1()) {
        const QLatin1StringView l = Latin1();
        return FromLatin1(std::string_view(l.data() + from, size_t(n)));
    }
    // E.g. "€ab".Mid(1) gives "ab" in one-byte form, which keeps equal texts in the same form for
    // operator==.
    return CompactText(Utf16().sliced(from, n)); // the part may be Latin-1 again
}

void CompactText::truncate(qsizetype n)
{
    // Only shortens: n at or past the size leaves the text as it is.
    if (n < size())
        *this = Mid(0, n);
}

CompactText &CompactText::append(const CompactText &more)
{
    if (more.isEmpty())
        return *this;
    // Takes the other text's block by sharing it.
    if (isEmpty())
        return *this = more;
    const qsizetype a = size(), b = more.size();
    // Both one-byte: bytes are copied straight into a new block, and the old reference is dropped
    // only after its bytes were read.
    if (IsLatin1() && more.IsLatin1()) {
        Block *d = allocate(a + b, false);
        memcpy(d->data(), m_d->data(), size_t(a));
        memcpy(d->data() + a, more.m_d->data(), size_t(b));
        deref();
        m_d = d;
        return *this;
    }
    // Mixed forms are joined in a QString and rebuilt, so the constructor picks the form; one-byte
    // plus wide gives wide.
    QString joined;
    joined.reserve(a + b);
    AppendTo(joined);
    more.AppendTo(joined);
    return *this = CompactText(joined);
}

CompactText &CompactText::append(QStringView more)
{
    if (more.isEmpty())
        return *this;
    if (isEmpty())
        return *this = CompactText(more);
    // Checked because a one-byte text gaining a wider character must switch to UTF-16.
    if (IsLatin1() && FitsLatin1(more)) {
        const qsizetype a = size(), b = more.size();
        Block *d = allocate(a + b, false);
        memcpy(d->data(), m_d->data(), size_t(a));
        narrow(more.utf16(), b, d->data() + a);
        deref();
        m_d = d;
        return *this;
    }
    QString joined;
    joined.reserve(size() + more.size());
    AppendTo(joined);
    joined.append(more);
    return *this = CompactText(joined);
}

bool operator==(const CompactText &a, const CompactText &b) noexcept
{
    // A text is wide only when it must be, so equal texts have the same form.
    if (a.m_d == b.m_d)
        return true;
    // Equal bits mean the same size and the same form; since the form follows from the contents,
    // texts with different bits cannot be equal.
    if (!a.m_d || !b.m_d || a.m_d->bits != b.m_d->bits)
        return false;
    const size_t bytes = size_t(a.size()) * (a.IsLatin1() ? 1 : 2);
    return memcmp(a.m_d->data(), b.m_d->data(), bytes) == 0;
}

bool operator==(const CompactText &a, QStringView b) noexcept
{
    if (a.size() != b.size())
        return false;
    // The sizes match, so each view compares character by character against b.
    if (a.IsLatin1())
        return a.Latin1() == b;
    return a.Utf16() == b;
}
