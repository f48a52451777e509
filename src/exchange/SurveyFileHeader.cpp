/*
 * Reads the leading length-prefixed path and question count of a survey file, decoding each path
 * byte from Windows-1252, and cuts a questionnaire's name out of such a path.
 */
#include "SurveyFileHeader.h"

#include "questionnaires/Pocketfuncs.h"
#include "platform/Cp1252.h"

#include <QBuffer>

std::optional<SurveyFileHeader> SurveyFileHeader::Read(const QByteArray &bytes)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QByteArray path;
    SurveyFileHeader header;
    try {
        const qint32 length = ReadInt(in);
        // The length is checked against the unread bytes before reading, so a corrupt count never
        // asks for more than is there.
        if (length < 0 || length > MaxPathBytes || length > in.size() - in.pos())
            return std::nullopt;
        path = in.read(length);
        header.QuestionCount = ReadInt(in);
    } catch (const ExchangeFileError &) {
        return std::nullopt;
    }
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
    // "C:\Forms\Site.qst" gives "Site"; "C:\a.b\Site" gives empty, its last dot lying before the
    // last slash.
    if (dot <= slash)
        return QString();
    return path.mid(slash + 1, dot - slash - 1);
}
