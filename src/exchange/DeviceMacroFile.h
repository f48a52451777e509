#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One macro section on the handheld ("<section>.mcr"): the text count K,
// then K counted wide strings, each with its terminating zero unit.
class DeviceMacroFile
{
public:
    // "\Program Files\Velmora\Sitelark\Questionnaire\Macros\"
    static QString FolderPath();
    static QString Path(const QString &section); // the folder, the name, ".mcr"
    static QByteArray Write(const QStringList &texts);
};
