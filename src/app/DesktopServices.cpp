#include "DesktopServices.h"

#include "WebAddress.h"
#include "platform/HelpSystem.h"
#include "platform/ShellLinks.h"

#include <QUrl>

void DesktopServices::OpenHelpContents()
{
    HelpSystem::ShowContents();
}

void DesktopServices::OpenHelpIndex()
{
    HelpSystem::ShowIndex();
}

void DesktopServices::OpenHelpTopic(int context)
{
    HelpSystem::ShowTopic(context);
}

bool DesktopServices::OpenMail(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return ShellLinks::Open(url.toString());
}

bool DesktopServices::OpenWeb(const QString &url)
{
    const QString address = WebAddress::Browsable(url);
    return !address.isEmpty() && ShellLinks::Open(address);
}
