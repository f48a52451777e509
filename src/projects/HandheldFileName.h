#pragma once

#include <QString>

// Names that become file names on the handheld (a macro section is sent as
// "<name>.mcr", a project is a folder of its own) must be names the device's
// file system takes. Every check here refuses a name before anything changes.
class HandheldFileName
{
public:
    enum Problem {
        None,
        Empty,
        ForbiddenCharacter, // one of \ ? # : * / " < > |
        ControlCharacter,
        DotName,            // "." or ".."
        TrailingBlankOrDot, // the file system would drop it silently
    };

    static const QString Caption;             // "Name"
    static const QString ForbiddenCharacters; // the characters, separated by single blanks

    static Problem Check(const QString &name);
    static bool IsValid(const QString &name) { return Check(name) == None; }
    // The box text for a problem: "A filename cannot contain: " and the
    // character list on the next line for a forbidden character.
    static QString Message(Problem problem);
};
