#pragma once

#include "Outcome.h"

#include <QString>
#include <QUrl>
#include <functional>

// Hands links to the desktop: web addresses to the default browser and
// "mailto:" links to the default mail client. Only http, https and mailto
// links are ever handed on; anything else (local files, programs, other
// schemes) is refused and counts as a failure.
class ShellLinks
{
public:
    // Opens a URL with the desktop's handler; returns whether it was opened.
    using Opener = std::function<bool(const QUrl &)>;

    // The URL a link stands for, or an invalid URL when the link is refused.
    // A link without a scheme ("www.example.com") is taken as a web address.
    static QUrl Accepted(const QString &link);
    // Opens the link; false when it is refused or the desktop cannot open it.
    static bool Open(const QString &link);
    // Open; a failure carries "Cannot open default mail client." for the
    // window that asked to show.
    static Outcome OpenMailClient(const QString &link);
    // Open; a failure carries "Cannot open default browser.".
    static Outcome OpenBrowser(const QString &link);

    // Replaces the desktop opener (tests); an empty one restores it. Returns the previous one.
    static Opener InstallOpener(Opener opener);
};
