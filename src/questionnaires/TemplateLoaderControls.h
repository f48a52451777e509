#pragma once

#include "LoadProgress.h"

#include <QString>

// What the questionnaire loader reports while it works: its progress, a
// status text, and that it is done. The loader only calls it, on the
// caller's thread, in load order; what is loaded goes into the document.
class TemplateLoaderControls : public LoadProgress
{
public:
    virtual void SetStatusText(const QString &) {}
    virtual void RepaintToolBar() {}
    // The load is over.
    virtual void LoadFinished() {}
};
