#pragma once

#include "AppServices.h"

// The desktop's own handlers, through the platform's help and shell layers:
// the help file opens in whatever viewer the desktop has for it (a topic's
// context number is written to the trace log, as no viewer can be told it),
// links open in the default mail client and browser.
class DesktopServices : public AppServices
{
public:
    DesktopServices() = default;

    Outcome OpenHelpContents() override;
    Outcome OpenHelpIndex() override;
    Outcome OpenHelpTopic(int context) override;
    bool OpenMail(const QString &address) override;
    bool OpenWeb(const QString &url) override;
};
