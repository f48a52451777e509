#pragma once

#include <QString>
#include <QStringList>

class RegIniFile;

// The user's settings as the program holds them while it runs: the folders
// of the databases and documents, the report section style, the upgrade
// settings, the web resources and the storage tank contents. Read once at
// start, changed and written back by the preferences dialog.
//
// Stored layout (sections and idents of the settings store):
//   Directories: Question Directory, Main Database Directory, Project
//                Directory, Report Directory, Pocket PC Directory,
//                Section Header Name
//   Upgrades: On, Interval
//   Resources: Number; "Resource <i>": Name, URL
//   Storage Tank Contents: Count, "0", "1", ...
class ProgramSettings
{
public:
    // Every member starts at its default (SettingsDefaults).
    ProgramSettings();

    QString QuestionDirectory;
    QString MainDatabaseDirectory;
    QString ProjectDirectory;
    QString ReportDirectory;
    QString PocketPCDirectory;
    QString SectionHeaderName;
    bool UpgradesOn;
    qint32 UpgradeIntervalDays;
    QStringList ResourceNames; // parallel to ResourceURLs
    QStringList ResourceURLs;
    QStringList StorageTankContents;

    // Reads everything; what is missing or malformed keeps its default.
    void Read(const RegIniFile &store);
    // Writes what the preferences dialog changes: directories, style name,
    // upgrade settings, web resources and storage tank contents. Stored
    // entries above the new counts stay; readers never look past a count.
    void Write(RegIniFile &store) const;

    // The stored question directory as the program uses it: one trailing
    // separator removed.
    static QString CleanQuestionDirectory(const QString &stored);
    // The interval choices of the preferences dialog: "3 Days", "1 Week",
    // "2 Weeks", "1 Month".
    static QStringList IntervalItems();
    static int IntervalItem(qint32 days);
    static qint32 IntervalDays(int item);
    static void BuiltInResources(QStringList *names, QStringList *urls);

    bool operator==(const ProgramSettings &other) const = default;

    static const QString DirectoriesSection;
    static const QString UpgradesSection;
    static const QString ResourcesSection;
    static const QString StorageTankSection;
    static QString ResourceSection(int index);
};
