#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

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
    // Open, showing "Cannot open default mail client." on failure.
    static bool OpenMailClient(const QString &link, QWidget *owner = nullptr);
    // Open, showing "Cannot open default browser." on failure.
    static bool OpenBrowser(const QString &link, QWidget *owner = nullptr);

    // Replaces the desktop opener (tests); an empty one restores it. Returns the previous one.
    static Opener InstallOpener(Opener opener);
};
