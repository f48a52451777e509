#pragma once

#include "DeviceNameList.h"

// The survey list of handheld project P: the survey count M, then per
// survey its name and its number S.
class DeviceSurveyList
{
public:
    // "\Program Files\Velmora\Sitelark\Projects\prj<P>\prj<P>.prj"
    static QString Path(qint32 project);
    // The survey file of survey S: "...\prj<P>\prj<P>Survey<S>.esa"
    static QString SurveyPath(qint32 project, qint32 survey);
    // More surveys in one project than a handheld can hold: the list is damaged.
    static constexpr qint32 MaxSurveys = 5000;
    static DeviceNameListRead Read(const QByteArray &bytes) { return DeviceNameList::Read(bytes, MaxSurveys); }
};
