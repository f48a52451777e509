/*
 * Implements the desktop services by forwarding help requests to HelpSystem and links to
 * ShellLinks; the index request opens the same help file as the contents request.
 */
#include "DesktopServices.h"

#include "WebAddress.h"
#include "platform/HelpSystem.h"
#include "platform/ShellLinks.h"

#include <QUrl>

Outcome DesktopServices::OpenHelpContents()
{
    return HelpSystem::OpenHelpFile();
}

Outcome DesktopServices::OpenHelpIndex()
{
    // No viewer can be told to show the index: the help file opens.
    return HelpSystem::OpenHelpFile();
}

Outcome DesktopServices::OpenHelpTopic(int context)
{
    return HelpSystem::OpenTopic(context);
}

bool DesktopServices::OpenMail(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // The address becomes the path of a mailto URL, which QUrl turns into the text handed to the
    // shell.
    url.setPath(address);
    return ShellLinks::Open(url.toString());
}

bool DesktopServices::OpenWeb(const QString &url)
{
    const QString address = WebAddress::Browsable(url);
    // When Browsable yields an empty address, false is returned without calling ShellLinks.
    return !address.isEmpty() && ShellLinks::Open(address);
}
