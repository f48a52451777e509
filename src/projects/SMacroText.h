#pragma once

#include <QString>
#include <QStringList>

// One macro section of the text-macro library: its name and its macros in
// list order.
struct SMacroText
{
    QString SectionName;
    QStringList Texts;

    bool operator==(const SMacroText &) const = default;
};
