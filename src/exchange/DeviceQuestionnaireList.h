#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// "QuestionnaireList.txt" on the handheld: the entry count E, then per
// entry the file name as a DeviceNameRecord (".qtn" included, no
// terminator) and the entry's index 0, 1, 2, ...
class DeviceQuestionnaireList
{
public:
    // "\Program Files\Velmora\Sitelark\Questionnaire\"
    static QString FolderPath();
    static QString Path(); // the folder joined with "QuestionnaireList.txt"
    static QByteArray Write(const QStringList &fileNames);
};
