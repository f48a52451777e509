#include "SurveyFileHeader.h"

#include "DeviceByteReader.h"
#include "platform/Cp1252.h"

std::optional<SurveyFileHeader> SurveyFileHeader::Read(const QByteArray &bytes)
{
    DeviceByteReader in(bytes);
    qint32 length = 0;
    QByteArray path;
    SurveyFileHeader header;
    if (!in.ReadInt32(length) || length < 0 || length > MaxPathBytes || !in.ReadBytes(length, path)
        || !in.ReadInt32(header.QuestionCount))
        return std::nullopt;
    header.Path.reserve(path.size());
    for (char byte : path)
        header.Path.append(QChar(Cp1252::Decode(static_cast<unsigned char>(byte))));
    return header;
}

QString SurveyFileHeader::QuestionnaireName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'\\');
    if (slash < 0)
        return QString();
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= slash)
        return QString();
    return path.mid(slash + 1, dot - slash - 1);
}
