#include "HelpSystem.h"

#include "platform/AppLog.h"
#include "platform/DesktopOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

const QString HelpSystem::FileName = QStringLiteral("Sitelark.chm");

namespace {
HelpSystem::Opener &installedOpener()
{
    static HelpSystem::Opener opener;
    return opener;
}

bool openHelpFile()
{
    return HelpSystem::OpenHelpFile().Ok();
}
} // namespace

Outcome HelpSystem::OpenHelpFile()
{
    const QString path = HelpFilePath();
    const QString shown = QDir::toNativeSeparators(path);
    const HelpSystem::Opener &opener = installedOpener();
    if (opener) {
        if (opener(QUrl::fromLocalFile(path)))
            return Outcome();
        return Outcome::Failed(QStringLiteral("The help file '%1' could not be opened.").arg(shown),
                               QStringLiteral("Error"), Outcome::ErrorIcon);
    }
    if (!QFileInfo(path).isFile())
        return Outcome::Failed(QStringLiteral("The help file '%1' cannot be found.").arg(shown), QStringLiteral("Error"),
                               Outcome::ErrorIcon);
    return DesktopOpener::OpenFile(path);
}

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
    return OpenTopic(context).Ok();
}

Outcome HelpSystem::OpenTopic(int context)
{
    AppLog().WriteLogLine(QStringLiteral(__FILE__), QStringLiteral("ShowTopic()"),
                          QStringLiteral("Help context %1").arg(context), __LINE__);
    return OpenHelpFile();
}

HelpSystem::Opener HelpSystem::InstallOpener(Opener opener)
{
    Opener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}
