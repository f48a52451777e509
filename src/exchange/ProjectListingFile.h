#pragma once

#include "DeviceNameList.h"

// The handheld's project listing "ZizudOESA.main": the project count N, then
// per project its name and its number P.
class ProjectListingFile
{
public:
    static QString Path(); // "\Program Files\Velmora\Sitelark\Projects\ZizudOESA.main"
    // More projects than a handheld can hold: the listing is damaged.
    static constexpr qint32 MaxProjects = 5000;
    static DeviceNameListRead Read(const QByteArray &bytes) { return DeviceNameList::Read(bytes, MaxProjects); }
};
