#pragma once

#include <QString>
#include <memory>

class QSettings;

// The per-user settings store, in place of the registry object TRegIniFile:
// a section holds idents, and every value is kept as text (integers in
// decimal, flags as "1" and "0"). A section below a subkey (the recent
// lists live below "Recent") is named with SubkeySection. The file is ini
// text (SettingsIniFormat): a value reads back as the text it was written
// as, by the program or by hand.
//
// Reading never fails: a missing or empty value yields the caller's default,
// and so does an integer that is not decimal text.
class RegIniFile
{
public:
    static constexpr const char *Organisation = "Velmora";
    static constexpr const char *Application = "Sitelark";

    // The user's own settings of the program (organisation "Velmora",
    // application "Sitelark", ini format).
    RegIniFile();
    // Settings kept in the given ini file (tests, or a portable set-up).
    explicit RegIniFile(const QString &iniPath);
    ~RegIniFile();
    RegIniFile(const RegIniFile &) = delete;
    RegIniFile &operator=(const RegIniFile &) = delete;

    static QString SubkeySection(const QString &subkey, const QString &section);

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    qint32 ReadInteger(const QString &section, const QString &ident, qint32 defaultValue) const;
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue) const;

    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, qint32 value);
    void WriteBool(const QString &section, const QString &ident, bool value);

    // Writes what is pending to the file; false when it could not be written,
    // and SyncError then says why.
    bool Sync();
    QString SyncError() const { return m_syncError; }
    QString FileName() const;

    // Decimal text of a 32-bit integer, blanks around it allowed.
    static bool ParseInteger(const QString &text, qint32 *value);

private:
    static QString key(const QString &section, const QString &ident);
    std::unique_ptr<QSettings> open() const;
    QString failureReason() const;

    QString m_path; // empty: the user's own settings
    std::unique_ptr<QSettings> m_settings;
    QString m_syncError;
};
