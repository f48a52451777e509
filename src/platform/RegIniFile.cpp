#include "RegIniFile.h"

#include "SettingsIniFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <algorithm>
#include <QVariant>

RegIniFile::RegIniFile()
    : m_settings(open())
{
}

RegIniFile::RegIniFile(const QString &iniPath)
    : m_path(iniPath), m_settings(open())
{
}

std::unique_ptr<QSettings> RegIniFile::open() const
{
    if (m_path.isEmpty())
        return std::make_unique<QSettings>(SettingsIniFormat::Format(), QSettings::UserScope,
                                           QString::fromLatin1(RegIniFile::Organisation),
                                           QString::fromLatin1(RegIniFile::Application));
    return std::make_unique<QSettings>(m_path, SettingsIniFormat::Format());
}

RegIniFile::~RegIniFile() = default;

QString RegIniFile::SubkeySection(const QString &subkey, const QString &section)
{
    return subkey + QLatin1Char('/') + section;
}

QString RegIniFile::key(const QString &section, const QString &ident)
{
    return section + QLatin1Char('/') + ident;
}

QString RegIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
    // The file's format reads every value as one text, exactly as written.
    const QString text = m_settings->value(key(section, ident)).toString();
    return text.isEmpty() ? defaultValue : text;
}

bool RegIniFile::ParseInteger(const QString &text, qint32 *value)
{
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok, 10);
    if (ok && value)
        *value = parsed;
    return ok;
}

qint32 RegIniFile::ReadInteger(const QString &section, const QString &ident, qint32 defaultValue) const
{
    qint32 value = defaultValue;
    if (!ParseInteger(ReadString(section, ident, QString()), &value))
        return defaultValue;
    return value;
}

bool RegIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void RegIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    m_settings->setValue(key(section, ident), value);
}

void RegIniFile::WriteInteger(const QString &section, const QString &ident, qint32 value)
{
    WriteString(section, ident, QString::number(value));
}

void RegIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool RegIniFile::Sync()
{
    // A QSettings object keeps the first error it met for good, so a write
    // that works after one that failed would still read as failed. A new
    // object on the same file shares the pending changes, writes them and
    // tells how this write went.
    std::unique_ptr<QSettings> fresh = open();
    fresh->sync();
    const bool written = fresh->status() == QSettings::NoError;
    m_settings = std::move(fresh);
    m_syncError = written ? QString() : failureReason();
    return written;
}

QString RegIniFile::failureReason() const
{
    // QSettings only tells that the file could not be written; what stands
    // in the way is found by trying what it does: replace the file through
    // a new file beside it.
    const QFileInfo file(FileName());
    if (file.isDir())
        return QStringLiteral("a folder of that name is in the way");
    const QString folder = file.absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder '%1' could not be created").arg(folder);
    if (file.exists()) {
        QFile existing(file.absoluteFilePath());
        if (!existing.open(QIODevice::ReadWrite))
            return existing.errorString();
    }
    QTemporaryFile probe(folder + QStringLiteral("/.settings-XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    const QByteArray filler(int(std::max<qint64>(file.size(), 4096)), ' ');
    if (probe.write(filler) != filler.size() || !probe.flush())
        return probe.errorString();
    return QStringLiteral("the file could not be written");
}

QString RegIniFile::FileName() const
{
    return m_settings->fileName();
}
