#include "DesktopServices.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

DesktopServices::DesktopServices(const QString &helpFilePath)
    : m_helpFilePath(helpFilePath)
{
}

void DesktopServices::openHelp()
{
    // A missing help file is the viewer's business on Windows; here there is
    // no viewer to say so, and the program itself shows nothing.
    if (QFileInfo(m_helpFilePath).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFilePath));
}

void DesktopServices::OpenHelpContents()
{
    openHelp();
}

void DesktopServices::OpenHelpIndex()
{
    openHelp();
}

void DesktopServices::OpenHelpTopic(int)
{
    openHelp();
}

bool DesktopServices::OpenMail(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return QDesktopServices::openUrl(url);
}

bool DesktopServices::OpenWeb(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}
