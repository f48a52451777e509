#pragma once

#include <QString>
#include <QtGlobal>

// One survey the merge dialog offers: where its answers, template and report
// are.
struct RInfo
{
    QString Questionnaire;
    QString ReportTemplate;
    QString OutputFile;
    QString SurveyName;
    qint32 SurveyID = 0;
    qint32 nQuestions = 0;
};
