#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringView>
#include <string_view>
#include <vector>

struct RtfToken;

// Writes RTF syntax in one canonical 7-bit form: a control word is followed
// by a blank only when text follows it, bytes outside printable ASCII are
// written \'hh, characters the code page lacks \uN with one "?" fallback.
// The writer and the reader's copy of groups it keeps use the same form, so
// a kept group survives any number of round trips unchanged.
class RtfEmitter
{
public:
    explicit RtfEmitter(QByteArray *out) : m_out(out) {}

    void Open()
    {
        m_out->append('{');
        m_afterWord = false;
        m_ucSaved.push_back(m_uc);
    }
    void Close()
    {
        m_out->append('}');
        m_afterWord = false;
        if (!m_ucSaved.empty()) {
            m_uc = m_ucSaved.back();
            m_ucSaved.pop_back();
        }
    }
    // A token as the tokenizer read it (End and Error write nothing).
    void Token(const RtfToken &token);
    void Word(std::string_view name);
    void Word(std::string_view name, qint64 param);
    void Symbol(char symbol);
    void Byte(unsigned char byte);
    // A \u character followed by as many "?" as the \uc this emitter wrote
    // last in the group says (1 by default), so the text reads back the same
    // wherever it is put.
    void Unicode(char32_t codePoint);
    // Literal bytes of a text token, escaped as needed.
    void Bytes(std::string_view bytes);
    void Binary(std::string_view data);
    // Document text: tabs, line breaks and the special characters as control
    // words, cp1252 characters as themselves or \'hh, others as \uN?.
    void Text(QStringView text);
    void Text(const class CompactText &text);
    void Text(const QString &text) { Text(QStringView(text)); }
    // Like Text, but "{", "}" and "\" are written as \'7b, \'7d and \'5c, so
    // that scanners that count braces never see them. `guardFieldWord` off
    // writes "MERGEFIELD" as it stands (in a field instruction).
    void ScannerSafeText(QStringView text, bool guardFieldWord = true, bool specialWords = true);
    void ScannerSafeText(const class CompactText &text, bool guardFieldWord = true, bool specialWords = true);
    void ScannerSafeText(const QString &text, bool guardFieldWord = true, bool specialWords = true)
    {
        ScannerSafeText(QStringView(text), guardFieldWord, specialWords);
    }
    // Text inside a table entry (a font or style name): special characters as
    // \'hh or \uN, never as control words, which a table would take for
    // properties.
    void NameText(QStringView text);
    // The blank that ends a control word, when one was written last: what
    // follows may then be replaced by text without joining the word.
    void Delimit() { beforeText(); }
    void Newline() { m_out->append("\r\n"); m_afterWord = false; }
    // Already canonical RTF.
    void Raw(const QByteArray &canonical);
    // The code page of the font the following text is in: a byte is written
    // only where it reads back as the same character in that font (nullptr:
    // code page 1252); `unicodeOnly` writes everything outside ASCII as \uN.
    void SetCodePage(const class RtfCodePage *page, bool unicodeOnly = false)
    {
        m_page = page;
        m_unicodeOnly = unicodeOnly;
    }

private:
    void beforeText()
    {
        if (m_afterWord) {
            m_out->append(' ');
            m_afterWord = false;
        }
    }
    // `Chars` is QStringView or QLatin1StringView.
    template <typename Chars>
    void text(Chars text, bool scannerSafe, bool guard, bool words = true);

    QByteArray *m_out;
    bool m_afterWord = false;
    int m_uc = 1;
    const class RtfCodePage *m_page = nullptr;
    bool m_unicodeOnly = false;
    std::vector<int> m_ucSaved;
};
