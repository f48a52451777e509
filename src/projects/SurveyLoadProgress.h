#pragma once

#include "questionnaires/LoadProgress.h"

#include <QString>

// Progress of a survey load: the progress bar of LoadProgress, plus the
// status text the survey window shows above it.
class SurveyLoadProgress : public LoadProgress
{
public:
    virtual void SetStatusText(const QString &) {}
};
