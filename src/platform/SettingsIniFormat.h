#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringView>

class QIODevice;

// The settings file's format: ini text as QSettings' own ini format writes
// it (files written before stay readable, and Qt reads the files written
// here), but every value reads back as the one text it was written as.
// Qt's ini reader turns an unquoted comma into a list separator, cuts a
// value at a semicolon and lets a stray quote run over the following lines,
// so a value edited by hand ("/data/a,b") would come back as another text.
//
// A value line is "key=value". The value is the text after the first "=",
// blanks around it removed; when it is enclosed in double quotes as a
// whole, the quotes are dropped. Inside, the escapes Qt writes are read
// (\\ \" \a \b \f \n \r \t \v, \x followed by hex digits, \0 followed by
// octal digits); any other backslash, quote, comma or semicolon is taken as
// it stands. A value written as "@@..." reads as "@...", as Qt writes a
// text that begins with "@".
class SettingsIniFormat
{
public:
    // The format, registered with QSettings on first use (extension "ini").
    static QSettings::Format Format();

    // The reader and writer QSettings calls for the format.
    static bool Read(QIODevice &device, QSettings::SettingsMap &map);
    static bool Write(QIODevice &device, const QSettings::SettingsMap &map);

    // The text of a stored value (what follows "=" on its line).
    static QString ReadValue(QStringView stored);
    // A value as it is stored: escaped, and quoted when it holds a comma,
    // semicolon or equals sign or begins or ends with a blank.
    static QString WriteValue(const QString &value);
    // Section and key names: "%XX" and "%UXXXX" escapes, "\" for "/".
    static QString ReadKey(QStringView stored);
    static QString WriteKey(const QString &key);
};
