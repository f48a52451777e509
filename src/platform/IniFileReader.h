#pragma once

#include <QList>
#include <QString>

// Reads a Windows-style ini file as the old profile functions did: section
// and key names compared without regard to case, the first match wins, the
// value taken literally (backslashes and commas kept) with blanks and one
// pair of enclosing quotes removed. Read-only; "program.ini" is never written.
class IniFileReader
{
public:
    // Reads the file at once; a missing or unreadable file reads as empty.
    explicit IniFileReader(const QString &path);

    bool Exists() const { return m_exists; }
    // A missing or empty value yields the default.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    void parse(const QString &text);

    bool m_exists = false;
    QList<Entry> m_entries;
};
