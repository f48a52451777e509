/*
 * Opens the help file beside the program through a replaceable opener: an installed function if
 * one is set, otherwise QDesktopServices. Every entry point opens the same file; a topic request
 * is only logged first.
 */
#include "HelpSystem.h"

#include "platform/AppLog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>

const QString HelpSystem::FileName = QStringLiteral("Sitelark.chm");

namespace {
HelpSystem::Opener &installedOpener()
{
    // Empty until InstallOpener sets it, and while empty OpenHelpFile uses the desktop.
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
    // Handed over whether or not the file is there: a missing file is the
    // help viewer's to report, and the program shows nothing of its own.
    const QUrl url = QUrl::fromLocalFile(HelpFilePath());
    const HelpSystem::Opener &opener = installedOpener();
    const bool accepted = opener ? opener(url) : QDesktopServices::openUrl(url);
    // Failed() carries no message, so the caller has nothing to show.
    return accepted ? Outcome() : Outcome::Failed();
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
    // The moved-from slot is overwritten at once. An empty opener passed here brings back the
    // desktop one.
    Opener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}
