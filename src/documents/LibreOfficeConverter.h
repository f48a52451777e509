#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Turns documents LibreOffice can read (.doc, .docx, .odt, RTF, ...) into
// another format by running LibreOffice headless:
//   soffice --headless --norestore -env:UserInstallation=<profile>
//           --convert-to <filter> --outdir <temporary folder> <copies>
// The inputs are copied into a private temporary folder first, so nothing
// is ever written beside the user's files (LibreOffice leaves lock files
// next to what it opens), and file names cannot be taken for options.
// A private profile keeps the conversion away from a LibreOffice the user
// has open, which would otherwise take the job over. Failures throw
// WordEngineError with a message for the user.
class LibreOfficeConverter
{
public:
    // profileFolder: LibreOffice's user profile; empty gives a private
    // temporary one that lives as long as the converter.
    explicit LibreOfficeConverter(const QString &profileFolder = QString());
    ~LibreOfficeConverter();
    LibreOfficeConverter(const LibreOfficeConverter &) = delete;
    LibreOfficeConverter &operator=(const LibreOfficeConverter &) = delete;

    // The LibreOffice program found on PATH ("soffice", then "libreoffice");
    // empty when LibreOffice is not installed.
    static QString FindProgram();
    static bool IsAvailable() { return !FindProgram().isEmpty(); }

    // Runs this program instead of the one on PATH (tests).
    void SetProgram(const QString &program) { m_program = program; }
    QString Program() const;
    // How long one LibreOffice run may take; 120 s unless set.
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int Timeout() const { return m_timeoutMs; }
    QString ProfileFolder() const { return m_profile; }

    // The document converted with the filter, which is LibreOffice's
    // --convert-to argument: "rtf", "docx", "odt", "fodt",
    // "txt:Text (encoded):UTF8", ... (the part before the first colon is the
    // extension of the result).
    QByteArray Convert(const QString &path, const QString &filter);
    // Several documents in one LibreOffice run (it starts slowly); results in
    // the order of the paths. One document that cannot be converted fails
    // the whole call, naming that document.
    QList<QByteArray> Convert(const QStringList &paths, const QString &filter);

    // Shorthand for RTF bytes; the filter that gives plain text (UTF-8).
    QByteArray ToRtf(const QString &path) { return Convert(path, QStringLiteral("rtf")); }
    static QString TextFilter() { return QStringLiteral("txt:Text (encoded):UTF8"); }

private:
    QString m_program;
    QString m_profile;
    std::unique_ptr<QTemporaryDir> m_ownProfile;
    int m_timeoutMs = 120000;
};
