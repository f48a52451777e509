/*
 * Reads a small INI file at construction into a list of section, key and value entries, then
 * answers lookups from that list. A file that cannot be opened leaves the reader empty and marked
 * as not existing. At most 1 MiB is read, and a leading UTF-8 byte order mark is dropped.
 */
#include "IniFileReader.h"

#include <QFile>

namespace {
// program.ini is a handful of lines; anything much larger is not one.
constexpr qint64 MaxIniSize = 1024 * 1024;
} // namespace

IniFileReader::IniFileReader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    QByteArray bytes = file.read(MaxIniSize);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    parse(QString::fromUtf8(bytes));
}

void IniFileReader::parse(const QString &text)
{
    QString section;
    bool inSection = false;
    // Splitting on line feeds and then trimming each line also removes the carriage return left by
    // CRLF endings.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without a closing bracket takes the rest of the line as its name.
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            inSection = true;
            continue;
        }
        // Keys before the first header belong to no section and are skipped.
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=', or one that starts with '=', has no key.
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // One pair of matching quotes is stripped: Name = "a b" gives a b.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        m_entries.append({section, line.left(eq).trimmed(), value});
    }
}

QString IniFileReader::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    // The first entry whose section and key match, ignoring case, wins. An empty value yields the
    // default.
    for (const Entry &entry : m_entries) {
        if (entry.section.compare(section, Qt::CaseInsensitive) == 0
            && entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value.isEmpty() ? defaultValue : entry.value;
    }
    return defaultValue;
}
