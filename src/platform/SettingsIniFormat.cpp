/*
 * Registers with QSettings a custom ini format that keeps every value as a single text, and
 * converts between the map and file text. Read splits the file into lines, tracks the current
 * [section], and decodes keys with ReadKey and values with ReadValue. Write groups the map's paths
 * by their first level and encodes them with WriteKey and WriteValue. Each Write* encoding is
 * undone by the matching Read*, so a value read back equals the value written. A section literally
 * named General is written as "[%General]", because "[General]" holds the top-level keys.
 */
#include "SettingsIniFormat.h"

#include <QIODevice>
#include <QMap>
#include <QStringList>

namespace {
// Section of the keys that sit at the top level, as QSettings names it.
const QString GeneralSection = QStringLiteral("General");

bool isBlank(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QLatin1Char('\t');
}

// Only spaces and tabs are trimmed, never other whitespace.
QStringView trimmedBlanks(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

int hexValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool isOctal(QChar ch)
{
    return ch.unicode() >= u'0' && ch.unicode() <= u'7';
}

// Index of the quote that closes the one at 0, escapes skipped; -1 if none.
qsizetype closingQuote(QStringView text)
{
    // For `"a\"b"` the backslash at 2 skips the quote at 3, and 5 is returned.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == QLatin1Char('"'))
            return i;
    }
    return -1;
}

QString unescaped(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A backslash that ends the text is kept as it is.
        if (ch != QLatin1Char('\\') || i + 1 == text.size()) {
            result += ch;
            continue;
        }
        const QChar next = text.at(i + 1);
        char16_t simple = 0;
        switch (next.unicode()) {
        case u'\\': simple = u'\\'; break;
        case u'"': simple = u'"'; break;
        case u'a': simple = u'\a'; break;
        case u'b': simple = u'\b'; break;
        case u'f': simple = u'\f'; break;
        case u'n': simple = u'\n'; break;
        case u'r': simple = u'\r'; break;
        case u't': simple = u'\t'; break;
        case u'v': simple = u'\v'; break;
        default: break;
        }
        if (simple) {
            result += QChar(simple);
            ++i;
            continue;
        }
        // Takes every hex digit that follows and keeps the low 16 bits. WriteValue escapes a hex
        // digit that comes straight after such an escape, so that digit is not absorbed here.
        if (next == QLatin1Char('x') && i + 2 < text.size() && hexValue(text.at(i + 2)) >= 0) {
            uint code = 0;
            qsizetype j = i + 2;
            for (; j < text.size() && hexValue(text.at(j)) >= 0; ++j)
                code = (code << 4) | uint(hexValue(text.at(j)));
            result += QChar(char16_t(code & 0xFFFF));
            i = j - 1;
            continue;
        }
        // The '0' itself is the first octal digit: "\012" reads 0, 1, 2 and yields code 10.
        if (next == QLatin1Char('0')) {
            uint code = 0;
            qsizetype j = i + 1;
            for (; j < text.size() && isOctal(text.at(j)); ++j)
                code = (code << 3) | uint(text.at(j).unicode() - u'0');
            result += QChar(char16_t(code & 0xFFFF));
            i = j - 1;
            continue;
        }
        // Not an escape the program writes: a backslash typed in a path.
        result += ch;
    }
    return result;
}

bool isPlainKeyCharacter(char16_t ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_'
        || ch == u'-' || ch == u'.';
}

bool isHexDigit(char16_t ch)
{
    return hexValue(QChar(ch)) >= 0;
}
} // namespace

QSettings::Format SettingsIniFormat::Format()
{
    // The function-local static registers the format once, on the first call, so every caller gets
    // the same format id.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), &SettingsIniFormat::Read, &SettingsIniFormat::Write);
    return format;
}

QString SettingsIniFormat::ReadValue(QStringView stored)
{
    QStringView text = trimmedBlanks(stored);
    // Quotes are stripped only when the closing quote ends the text. `"a;b"` gives a;b, while `"a"
    // b` keeps both quotes and is only unescaped.
    if (text.size() >= 2 && text.front() == QLatin1Char('"') && closingQuote(text) == text.size() - 1)
        text = text.mid(1, text.size() - 2);
    QString value = unescaped(text);
    // Undoes the doubled '@' that WriteValue adds, so "@@x" reads as "@x". A single leading '@' is
    // left as it is.
    if (value.startsWith(QStringLiteral("@@")))
        value.remove(0, 1);
    return value;
}

QString SettingsIniFormat::WriteValue(const QString &value)
{
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QString result;
    result.reserve(text.size() + 2);
    bool needsQuotes = false;
    bool escapeHexDigits = false; // after \x.., a hex digit must not join the escape
    for (const QChar qch : text) {
        const char16_t ch = qch.unicode();
        // These force quotes anywhere in the value. A leading or trailing space forces them as
        // well, because ReadValue would otherwise trim it off.
        if (ch == u';' || ch == u',' || ch == u'=')
            needsQuotes = true;
        // Character 0x01 followed by 'a' becomes "\x1\x61". Reading "\x1" then stops at the
        // backslash, so the 'a' stays separate. The flag stays set for a whole run of hex digits.
        if (escapeHexDigits && isHexDigit(ch)) {
            result += QStringLiteral("\\x") + QString::number(ch, 16);
            continue;
        }
        escapeHexDigits = false;
        switch (ch) {
        case u'\0':
            result += QStringLiteral("\\0");
            escapeHexDigits = true;
            break;
        case u'\a': result += QStringLiteral("\\a"); break;
        case u'\b': result += QStringLiteral("\\b"); break;
        case u'\f': result += QStringLiteral("\\f"); break;
        case u'\n': result += QStringLiteral("\\n"); break;
        case u'\r': result += QStringLiteral("\\r"); break;
        case u'\t': result += QStringLiteral("\\t"); break;
        case u'\v': result += QStringLiteral("\\v"); break;
        case u'"':
        case u'\\':
            result += QLatin1Char('\\');
            result += qch;
            break;
        default:
            // Other control characters below 0x20 are written as hex escapes.
            if (ch <= 0x1F) {
                result += QStringLiteral("\\x") + QString::number(ch, 16);
                escapeHexDigits = true;
            } else {
                result += qch;
            }
        }
    }
    if (needsQuotes || result.startsWith(QLatin1Char(' ')) || result.endsWith(QLatin1Char(' ')))
        result = QLatin1Char('"') + result + QLatin1Char('"');
    return result;
}

// A backslash becomes '/'. "%XX" and "%UXXXX" become the character with that code. A '%' without
// enough valid hex digits after it is kept as it is, along with what follows it.
QString SettingsIniFormat::ReadKey(QStringView stored)
{
    QString key;
    key.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar ch = stored.at(i);
        if (ch == QLatin1Char('\\')) {
            key += QLatin1Char('/');
            continue;
        }
        if (ch == QLatin1Char('%')) {
            const bool wide = i + 1 < stored.size() && stored.at(i + 1) == QLatin1Char('U');
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype from = i + 1 + (wide ? 1 : 0);
            if (from + digits <= stored.size()) {
                uint code = 0;
                bool ok = true;
                for (qsizetype j = from; j < from + digits && ok; ++j) {
                    const int v = hexValue(stored.at(j));
                    ok = v >= 0;
                    code = (code << 4) | uint(v);
                }
                if (ok) {
                    key += QChar(char16_t(code));
                    i = from + digits - 1;
                    continue;
                }
            }
        }
        key += ch;
    }
    return key;
}

// '/' becomes a backslash. Letters, digits, '_', '-' and '.' stay as they are. Any other character
// up to 0xFF becomes two upper-case hex digits after '%', and higher ones four after "%U": "a b"
// gives "a%20b".
QString SettingsIniFormat::WriteKey(const QString &key)
{
    QString result;
    result.reserve(key.size() * 3 / 2);
    for (const QChar qch : key) {
        const char16_t ch = qch.unicode();
        if (ch == u'/')
            result += QLatin1Char('\\');
        else if (isPlainKeyCharacter(ch))
            result += qch;
        else if (ch <= 0xFF)
            result += QLatin1Char('%') + QStringLiteral("%1").arg(uint(ch), 2, 16, QLatin1Char('0')).toUpper();
        else
            result += QStringLiteral("%U") + QStringLiteral("%1").arg(uint(ch), 4, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}

bool SettingsIniFormat::Read(QIODevice &device, QSettings::SettingsMap &map)
{
    QByteArray bytes = device.readAll();
    // A UTF-8 byte-order mark is dropped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);

    QString section;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        // A line ends at either '\n' or '\r'. A "\r\n" pair therefore leaves an empty line between
        // them, which is skipped.
        while (end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        const QStringView line = trimmedBlanks(QStringView(text).mid(start, end - start));
        start = end + 1;
        // Only a ';' at the start of a line marks a comment.
        if (line.isEmpty() || line.front() == QLatin1Char(';'))
            continue;
        if (line.front() == QLatin1Char('[')) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Without a closing ']', the rest of the line is taken as the name: "[ Recent" gives
            // Recent.
            const QStringView name = trimmedBlanks(close < 0 ? line.mid(1) : line.mid(1, close - 1));
            // "[General]" holds the top-level keys; "[%General]" a section of that name.
            if (name.compare(GeneralSection, Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.mid(1).compare(GeneralSection, Qt::CaseInsensitive) == 0 && name.front() == QLatin1Char('%'))
                section = name.mid(1).toString();
            else
                section = ReadKey(name);
            continue;
        }
        // Splits at the first '=', so a value may contain further '=' signs. A line without '=' is
        // ignored.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = ReadKey(trimmedBlanks(line.left(equals)));
        if (key.isEmpty())
            continue;
        // If a path appears twice, the later line replaces the earlier one in the map.
        map.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key, ReadValue(line.mid(equals + 1)));
    }
    // Always succeeds: lines that do not fit are skipped, not reported.
    return true;
}

bool SettingsIniFormat::Write(QIODevice &device, const QSettings::SettingsMap &map)
{
    // Keys grouped by their first level, the top-level ones first under
    // "[General]", each section's keys in order, a blank line between sections.
    QMap<QString, QStringList> sections;
    QStringList topLevel;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString &path = it.key();
        // Splits only at the first slash. "Recent/Files/1" is written under [Recent] as
        // "Files\1=…", and ReadKey turns it back into the same path.
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        const QString line =
            WriteKey(slash < 0 ? path : path.mid(slash + 1)) + QLatin1Char('=') + WriteValue(it.value().toString());
        if (slash < 0)
            topLevel.append(line);
        else
            sections[path.left(slash)].append(line);
    }

    QString text;
    auto writeSection = [&text](const QString &header, const QStringList &lines) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + header + QStringLiteral("]\n");
        for (const QString &line : lines)
            text += line + QLatin1Char('\n');
    };
    if (!topLevel.isEmpty())
        writeSection(GeneralSection, topLevel);
    // Sections follow QMap's key order, and each section's lines follow the map's order.
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const QString header = it.key().compare(GeneralSection, Qt::CaseInsensitive) == 0
            ? QLatin1Char('%') + it.key()
            : WriteKey(it.key());
        writeSection(header, it.value());
    }
    const QByteArray bytes = text.toUtf8();
    // Fails only when the device takes fewer bytes than were encoded.
    return device.write(bytes) == bytes.size();
}
