#pragma once

#include "platform/forms/MdiChild.h"

// A survey window as the main window sees it (Save stores its answers).
class SurveyChild : public MdiChild
{
    Q_OBJECT

public:
    using MdiChild::MdiChild;
};
