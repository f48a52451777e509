/*
 * Checks a link against the accepted schemes, then hands it to an opener. The opener is the one
 * installed through InstallOpener, or QDesktopServices when the slot is empty. OpenMailClient and
 * OpenBrowser wrap Open into an Outcome that carries a fixed message. Open and InstallOpener share
 * one process-wide opener slot.
 */
#include "ShellLinks.h"

#include <QDesktopServices>

namespace {
// A function-local static, so the slot is created on first use; while it holds an empty function,
// Open goes to the desktop.
ShellLinks::Opener &installedOpener()
{
    static ShellLinks::Opener opener;
    return opener;
}

bool openWithDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

Outcome openOrFail(const QString &link, const QString &message)
{
    if (ShellLinks::Open(link))
        return Outcome();
    return Outcome::Failed(message, QStringLiteral("Error"), Outcome::ErrorIcon);
}
} // namespace

QUrl ShellLinks::Accepted(const QString &link)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return QUrl();
    QUrl url(text, QUrl::TolerantMode);
    if (url.scheme().isEmpty()) {
        // Stored web addresses are often written without their scheme.
        url = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    }
    if (!url.isValid())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? QUrl() : url;
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? QUrl() : url;
    return QUrl();
}

bool ShellLinks::Open(const QString &link)
{
    const QUrl url = Accepted(link);
    if (!url.isValid())
        return false;
    const Opener &opener = installedOpener();
    return opener ? opener(url) : openWithDesktop(url);
}

Outcome ShellLinks::OpenMailClient(const QString &link)
{
    return openOrFail(link, QStringLiteral("Cannot open default mail client."));
}

Outcome ShellLinks::OpenBrowser(const QString &link)
{
    return openOrFail(link, QStringLiteral("Cannot open default browser."));
}

ShellLinks::Opener ShellLinks::InstallOpener(Opener opener)
{
    // The slot is assigned straight after, so whatever the move leaves in it is never read.
    Opener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}
