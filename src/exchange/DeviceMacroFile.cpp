#include "DeviceMacroFile.h"

#include "DeviceQuestionnaireList.h"
#include "questionnaires/Pocketfuncs.h"

#include <QBuffer>

QString DeviceMacroFile::FolderPath()
{
    return DeviceQuestionnaireList::FolderPath() + QStringLiteral("Macros\\");
}

QString DeviceMacroFile::Path(const QString &section)
{
    return FolderPath() + section + QStringLiteral(".mcr");
}

QByteArray DeviceMacroFile::Write(const QStringList &texts)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    WriteInt(buffer, qint32(texts.size()));
    for (const QString &text : texts)
        WriteWideString(buffer, text);
    return out;
}
