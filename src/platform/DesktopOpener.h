#pragma once

#include "Outcome.h"

#include <QString>

// Opens a local file with the program the desktop has for its kind. On a
// freedesktop system the hand-over goes through xdg-open, which tells a
// failure (no program for the kind, the program would not start) only by
// its exit status and on its error output: both are read, so a failure is
// told to the user instead of passing unseen. A hand-over still running
// after a short wait is taken as done.
class DesktopOpener
{
public:
    // How long the hand-over may take before it counts as done.
    static constexpr int WaitMilliseconds = 5000;

    // Success, or a failure whose message names the file.
    static Outcome OpenFile(const QString &path);
};
