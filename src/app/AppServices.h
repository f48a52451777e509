#pragma once

#include "platform/Outcome.h"

#include <QString>

// The services the main window and its dialogs ask of the desktop: the help
// file (contents, index, a topic by its context number) and links handed to
// the default mail client and browser. The program installs the real ones at
// start; tests install a recording double. Until one is installed every call
// does nothing and reports failure.
class AppServices
{
public:
    virtual ~AppServices() = default;

    // The help file; a failure carries the message naming the file.
    virtual Outcome OpenHelpContents() = 0;
    virtual Outcome OpenHelpIndex() = 0;
    // A topic by its context number (HelpSystem::Context).
    virtual Outcome OpenHelpTopic(int context) = 0;
    // Hands a new message to the given address to the default mail client;
    // false when none could be started.
    virtual bool OpenMail(const QString &address) = 0;
    // Opens a web address in the default browser; false when it could not.
    virtual bool OpenWeb(const QString &url) = 0;

    static AppServices &Current();
    // Installs a service (not owned); returns the previous one.
    static AppServices *Install(AppServices *services);
};
