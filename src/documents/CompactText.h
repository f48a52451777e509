#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <atomic>
#include <string_view>
#include <utility>

// The characters of a document run, held in as little memory as they need:
// one byte a character when every character is Latin-1 (most document
// text), UTF-16 otherwise; the empty text holds no storage. A copy shares the
// characters; a change makes new storage of the exact size, so texts built
// up piece by piece are better collected in a QString first. Converts to and
// from QString; readers that care for speed look at the compact form
// directly (Latin1() or Utf16()).
class CompactText
{
public:
    CompactText() noexcept = default;
    CompactText(QStringView text);
    CompactText(const QString &text) : CompactText(QStringView(text)) {}
    // Bytes that are Latin-1 characters, each one character.
    static CompactText FromLatin1(std::string_view latin1);

    CompactText(const CompactText &other) noexcept : m_d(other.m_d) { ref(); }
    CompactText(CompactText &&other) noexcept : m_d(std::exchange(other.m_d, nullptr)) {}
    CompactText &operator=(const CompactText &other) noexcept
    {
        CompactText(other).swap(*this);
        return *this;
    }
    CompactText &operator=(CompactText &&other) noexcept
    {
        CompactText(std::move(other)).swap(*this);
        return *this;
    }
    CompactText &operator=(QStringView text) { return *this = CompactText(text); }
    CompactText &operator=(const QString &text) { return *this = CompactText(text); }
    ~CompactText() { deref(); }
    void swap(CompactText &other) noexcept { std::swap(m_d, other.m_d); }

    qsizetype size() const { return m_d ? qsizetype(m_d->bits >> 1) : 0; }
    bool isEmpty() const { return !m_d; }
    // Every character fits a byte: Latin1() holds them; otherwise Utf16().
    bool IsLatin1() const { return !m_d || !(m_d->bits & 1); }
    // Whether every character of `text` fits a byte, as a text made of it
    // would hold them.
    static bool FitsLatin1(QStringView text) noexcept;
    QLatin1StringView Latin1() const;
    QStringView Utf16() const;
    QChar at(qsizetype i) const;
    QChar operator[](qsizetype i) const { return at(i); }

    QString toString() const;
    operator QString() const { return toString(); }
    // Appends `n` characters from `from` (all to the end when n < 0) to `out`.
    void AppendTo(QString &out, qsizetype from = 0, qsizetype n = -1) const;
    // The characters from `from`, `n` of them (all to the end when n < 0).
    CompactText Mid(qsizetype from, qsizetype n = -1) const;
    CompactText Left(qsizetype n) const { return Mid(0, n); }
    void truncate(qsizetype n);
    void clear() { CompactText().swap(*this); }
    CompactText &append(const CompactText &more);
    CompactText &append(QStringView more);
    CompactText &operator+=(const CompactText &more) { return append(more); }
    CompactText &operator+=(QStringView more) { return append(more); }
    CompactText &operator+=(const QString &more) { return append(QStringView(more)); }

    friend bool operator==(const CompactText &a, const CompactText &b) noexcept;
    friend bool operator==(const CompactText &a, QStringView b) noexcept;
    friend bool operator==(const CompactText &a, const QString &b) noexcept { return a == QStringView(b); }

private:
    struct Block {
        std::atomic<int> ref;
        quint32 bits; // size << 1 | wide
        char *data() { return reinterpret_cast<char *>(this + 1); }
        const char *data() const { return reinterpret_cast<const char *>(this + 1); }
    };
    static Block *allocate(qsizetype size, bool wide);
    void ref() const noexcept
    {
        if (m_d)
            m_d->ref.fetch_add(1, std::memory_order_relaxed);
    }
    void deref() noexcept;

    Block *m_d = nullptr; // null when empty
};
