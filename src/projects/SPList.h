#pragma once

#include <QString>

// One project of the project list.
struct SPList
{
    QString ProjectName;
    QString ProjectFile; // kept for the list's users; nothing reads it
    QString Directory;

    bool operator==(const SPList &) const = default;
};
