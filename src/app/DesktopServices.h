#pragma once

#include "AppServices.h"

// The desktop's own handlers: the help file opens in whatever viewer the
// desktop has for it (which knows no context numbers, so a topic opens the
// file at its start), links open in the default mail client and browser.
class DesktopServices : public AppServices
{
public:
    explicit DesktopServices(const QString &helpFilePath);

    void OpenHelpContents() override;
    void OpenHelpIndex() override;
    void OpenHelpTopic(int context) override;
    bool OpenMail(const QString &address) override;
    bool OpenWeb(const QString &url) override;

private:
    void openHelp();

    QString m_helpFilePath;
};
