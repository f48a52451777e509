#pragma once

#include <QString>
#include <QtGlobal>

// One survey listed on the handheld.
struct tagPOCKET_RESPONSE_INFO
{
    QString DevicePath;     // the survey file on the handheld
    QString Questionnaire;  // the matching stored questionnaire, "Error" when none
    QString Standard;
    QString ReportTemplate; // "Error" when no questionnaire matches
    QString SurveyName;     // from the handheld's survey list
    qint32 nQuestions = 0;  // from the survey file's header
    qint32 SurveyID = 0;    // given by the open project when imported
    bool HeaderRead = false;

    bool operator==(const tagPOCKET_RESPONSE_INFO &) const = default;
};

// The same record as a job holds it.
using tagPOCKET_RESPONSE_INFO_ = tagPOCKET_RESPONSE_INFO;
