#pragma once

#include "DeviceNameList.h"

// The handheld's project listing "ZizudOESA.main": the project count N, then
// per project its name and its number P.
class ProjectListingFile
{
public:
    static QString Path(); // "\Program Files\Velmora\Sitelark\Projects\ZizudOESA.main"
    static DeviceNameListRead Read(const QByteArray &bytes) { return DeviceNameList::Read(bytes); }
};
