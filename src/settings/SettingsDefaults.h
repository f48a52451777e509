#pragma once

#include <QString>
#include <array>

// Every default of the program's settings, in one place. The Windows program
// kept its databases under "c:\Program Files\Velmora"; here they live in the
// user's data folder (XDG_DATA_HOME, else ~/.local/share), where the set-up
// script creates them.
class SettingsDefaults
{
public:
    struct WebResource {
        const char *name;
        const char *url;
    };

    // Where the settings live: QSettings in ini form for this organisation
    // and application (the old registry key "Software\Velmora\Sitelark").
    static constexpr const char *Organisation = "Velmora";
    static constexpr const char *Application = "Sitelark";

    // "c:\Program Files\Velmora\Database": question, main database and
    // project directories. The handheld folder has no default.
    static QString DatabaseDirectory();
    // "c:\Program Files\Velmora\Report Templates": the report directory.
    static QString ReportDirectory();
    // The folder both of the above are in.
    static QString DataFolder();

    static constexpr const char *SectionHeaderName = "Phase 1 ESA";
    static constexpr bool UpgradesOn = true;
    static constexpr int UpgradeIntervalDays = 7;
    static constexpr int ResourceCount = 0;          // none stored: the built-in ones
    static constexpr const char *StorageTankCount = "0";
    // Stands in the list for a storage tank content missing below its count.
    static constexpr const char *MissingStorageTankContent = "Error!";
    // No stored count may make the program read more entries than this
    // (a damaged count must not stall the start).
    static constexpr int MaxListEntries = 1000;

    static const std::array<WebResource, 10> &BuiltInResources();

    // "program.ini" beside the program: section Preferences, key ProgramName.
    static constexpr const char *ProgramIniFile = "program.ini";
    static constexpr const char *ProgramIniSection = "Preferences";
    static constexpr const char *ProgramIniKey = "ProgramName";
    static constexpr const char *ProgramName = "Sitelark";

    static constexpr const char *HelpFile = "Sitelark.chm";
    // The maker's addresses behind Help > Email Technical Support and
    // Help > Velmora's Web Site.
    static constexpr const char *SupportMailAddress = "support@velmora.com";
    static constexpr const char *WebSite = "http://www.velmora.com/";
};
