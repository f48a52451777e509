#pragma once

#include <QString>

class ProgramSettings;

// Whether the preferences the user confirmed can replace the ones in use.
// Checked before anything is written or applied, so a confirmed dialog
// changes everything or nothing: every directory must be given, a directory
// that changed must exist, a changed main database or question directory
// must hold its database, the style name must be given, and every web
// resource must be a web address.
class SettingsCheck
{
public:
    // An empty text when the change is sound; otherwise the message to show.
    static QString Check(const ProgramSettings &current, const ProgramSettings &proposed);
};
