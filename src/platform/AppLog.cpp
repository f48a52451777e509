/*
 * Formats trace lines and appends each one to the log file in the current directory, opening and
 * closing the file for every line.
 */
#include "AppLog.h"

#include <QFile>

const char *const AppLog::FileName = "ReportdeskLog.log";

QByteArray AppLog::FormatLine(const QString &sourcePath, const QString &label, const QString &text, qint32 lineNumber)
{
    // The last part of the caller's path, whichever separator it uses.
    const qsizetype cut = qMax(sourcePath.lastIndexOf(QLatin1Char('\\')), sourcePath.lastIndexOf(QLatin1Char('/')));
    QString line;
    // With no separator in the path no file part is written: "src/x/Database.cpp", "Open", "start"
    // and 42 give "\Database.cpp [Open:42] start", while "main" gives " [Open:42] start".
    if (cut >= 0)
        line = QLatin1Char('\\') + sourcePath.mid(cut + 1);
    line += QStringLiteral(" [") + label + QLatin1Char(':') + QString::number(lineNumber) + QStringLiteral("] ") + text;
    return line.toUtf8();
}

void AppLog::WriteLogLine(const QString &sourcePath, const QString &label, const QString &text, qint32 lineNumber) const
{
    QFile file(QString::fromLatin1(FileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(FormatLine(sourcePath, label, text, lineNumber) + '\n');
    file.close();
}

void AppLog::DeleteLogFile() const
{
    QFile::remove(QString::fromLatin1(FileName));
}
