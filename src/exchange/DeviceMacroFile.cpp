/*
 * Names and writes a handheld macro section file. Path joins the macro folder, the section name
 * and the macro extension, and Write serializes the texts into an in-memory buffer with the shared
 * WriteInt and WriteWideString helpers.
 */
#include "DeviceMacroFile.h"

#include "questionnaires/HandheldFileName.h"
#include "questionnaires/Pocketfuncs.h"

#include <QBuffer>

QString DeviceMacroFile::FolderPath()
{
    return HandheldFileName::MacroFolder();
}

QString DeviceMacroFile::Path(const QString &section)
{
    return FolderPath() + section + HandheldFileName::MacroExtension;
}

QByteArray DeviceMacroFile::Write(const QStringList &texts)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The count comes first, as a 32-bit integer, so a reader knows how many strings follow.
    WriteInt(buffer, qint32(texts.size()));
    for (const QString &text : texts)
        WriteWideString(buffer, text);
    return out;
}
