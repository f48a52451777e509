/*
 * Gives the questionnaire list's location and writes its bytes in the DeviceNameList layout: a
 * count, then each name with a number.
 */
#include "DeviceQuestionnaireList.h"

#include "DeviceNameList.h"
#include "questionnaires/HandheldFileName.h"

QString DeviceQuestionnaireList::FolderPath()
{
    return HandheldFileName::QuestionnaireFolder();
}

QString DeviceQuestionnaireList::Path()
{
    return FolderPath() + QStringLiteral("QuestionnaireList.txt");
}

QByteArray DeviceQuestionnaireList::Write(const QStringList &fileNames)
{
    QByteArray out;
    DeviceNameList::AppendInt32(out, qint32(fileNames.size()));
    for (qsizetype i = 0; i < fileNames.size(); ++i) {
        DeviceNameList::AppendName(out, fileNames.at(i));
        // The number is the name's position, so the order of fileNames fixes it: the third name
        // gets 2.
        DeviceNameList::AppendInt32(out, qint32(i));
    }
    return out;
}
