#include "HelpSystem.h"

#include "platform/AppLog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>

const QString HelpSystem::FileName = QStringLiteral("Sitelark.chm");

namespace {
HelpSystem::Opener &installedOpener()
{
    static HelpSystem::Opener opener;
    return opener;
}

bool openHelpFile()
{
    const QUrl url = QUrl::fromLocalFile(HelpSystem::HelpFilePath());
    const HelpSystem::Opener &opener = installedOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}
} // namespace

QString HelpSystem::HelpFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(FileName);
}

bool HelpSystem::ShowContents()
{
    return openHelpFile();
}

bool HelpSystem::ShowIndex()
{
    return openHelpFile();
}

bool HelpSystem::ShowTopic(int context)
{
    AppLog().WriteLogLine(QStringLiteral(__FILE__), QStringLiteral("ShowTopic()"),
                          QStringLiteral("Help context %1").arg(context), __LINE__);
    return openHelpFile();
}

HelpSystem::Opener HelpSystem::InstallOpener(Opener opener)
{
    Opener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}
