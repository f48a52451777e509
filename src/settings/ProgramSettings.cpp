/*
 * Loads and saves the user's settings through a RegIniFile store, one section per group, taking
 * fallbacks from a default-constructed ProgramSettings and from SettingsDefaults. Read overwrites
 * every member, passing each member's default to the store read. The resource and storage tank
 * lists are sized from a stored count clamped to 0..MaxListEntries. Write stores each list's
 * entries before its count. The interval helpers translate between the dialog's four choices and a
 * day count.
 */
#include "ProgramSettings.h"

#include "platform/RegIniFile.h"
#include "SettingsDefaults.h"

#include <algorithm>

const QString ProgramSettings::DirectoriesSection = QStringLiteral("Directories");
const QString ProgramSettings::UpgradesSection = QStringLiteral("Upgrades");
const QString ProgramSettings::ResourcesSection = QStringLiteral("Resources");
const QString ProgramSettings::StorageTankSection = QStringLiteral("Storage Tank Contents");

namespace {
const QString QuestionDirectoryIdent = QStringLiteral("Question Directory");
const QString MainDatabaseDirectoryIdent = QStringLiteral("Main Database Directory");
const QString ProjectDirectoryIdent = QStringLiteral("Project Directory");
const QString ReportDirectoryIdent = QStringLiteral("Report Directory");
const QString PocketPCDirectoryIdent = QStringLiteral("Pocket PC Directory");
const QString SectionHeaderNameIdent = QStringLiteral("Section Header Name");
const QString OnIdent = QStringLiteral("On");
const QString IntervalIdent = QStringLiteral("Interval");
const QString NumberIdent = QStringLiteral("Number");
const QString NameIdent = QStringLiteral("Name");
const QString UrlIdent = QStringLiteral("URL");
const QString CountIdent = QStringLiteral("Count");

// A negative stored count reads as no entries and a huge one, such as 50000, reads only
// MaxListEntries (1000) entries.
int boundedCount(qint32 stored)
{
    return std::clamp(stored, 0, SettingsDefaults::MaxListEntries);
}

// Days of the first interval items; any other value is the last item, a month.
constexpr qint32 IntervalItemDays[] = {3, 7, 14};
// Days given for the last interval item and for any item index outside 0..2.
constexpr qint32 MonthDays = 30;
// Index of the "1 Month" item; it is also the number of entries in IntervalItemDays, so it bounds
// both lookups below.
constexpr int MonthItem = 3;
} // namespace

// Index 2 gives "Resource 2"; Read and Write number resources from 0.
QString ProgramSettings::ResourceSection(int index)
{
    return QStringLiteral("Resource ") + QString::number(index);
}

// The question, main database and project folders share one default; the handheld folder starts
// empty.
ProgramSettings::ProgramSettings()
    : QuestionDirectory(SettingsDefaults::DatabaseDirectory()),
      MainDatabaseDirectory(SettingsDefaults::DatabaseDirectory()),
      ProjectDirectory(SettingsDefaults::DatabaseDirectory()),
      ReportDirectory(SettingsDefaults::ReportDirectory()),
      PocketPCDirectory(), // no handheld chosen: exports must not land in the data folder
      SectionHeaderName(QString::fromLatin1(SettingsDefaults::SectionHeaderName)),
      UpgradesOn(SettingsDefaults::UpgradesOn),
      UpgradeIntervalDays(SettingsDefaults::UpgradeIntervalDays)
{
    // Starts with the built-in web resources, so an object that is never read still offers them.
    BuiltInResources(&ResourceNames, &ResourceURLs);
}

void ProgramSettings::BuiltInResources(QStringList *names, QStringList *urls)
{
    // Both lists are emptied first, so calling this on filled lists replaces their contents
    // instead of appending to them.
    names->clear();
    urls->clear();
    for (const SettingsDefaults::WebResource &resource : SettingsDefaults::BuiltInResources()) {
        names->append(QString::fromUtf8(resource.name));
        urls->append(QString::fromUtf8(resource.url));
    }
}

// An empty stored value falls back to the default database directory. Then at most one trailing
// slash or backslash is removed, so "/data/q//" becomes "/data/q/".
QString ProgramSettings::CleanQuestionDirectory(const QString &stored)
{
    QString directory = stored.isEmpty() ? SettingsDefaults::DatabaseDirectory() : stored;
    if (directory.endsWith(QLatin1Char('/')) || directory.endsWith(QLatin1Char('\\')))
        directory.chop(1);
    return directory;
}

QStringList ProgramSettings::IntervalItems()
{
    return {QStringLiteral("3 Days"), QStringLiteral("1 Week"), QStringLiteral("2 Weeks"),
            QStringLiteral("1 Month")};
}

// 3, 7 and 14 days give items 0, 1 and 2; any other count, such as 30 or 10, gives the month item
// 3.
int ProgramSettings::IntervalItem(qint32 days)
{
    for (int item = 0; item < MonthItem; ++item)
        if (IntervalItemDays[item] == days)
            return item;
    return MonthItem;
}

// Inverse of IntervalItem for items 0 to 2; item 3, a negative item or any larger one gives 30
// days.
qint32 ProgramSettings::IntervalDays(int item)
{
    return item >= 0 && item < MonthItem ? IntervalItemDays[item] : MonthDays;
}

void ProgramSettings::Read(const RegIniFile &store)
{
    // A fresh object supplies the directory defaults, so the fallbacks match what the constructor
    // sets.
    const ProgramSettings defaults;
    // Only the question directory is cleaned; the other directories are kept exactly as stored.
    QuestionDirectory = CleanQuestionDirectory(
        store.ReadString(DirectoriesSection, QuestionDirectoryIdent, defaults.QuestionDirectory));
    MainDatabaseDirectory = store.ReadString(DirectoriesSection, MainDatabaseDirectoryIdent, defaults.MainDatabaseDirectory);
    ProjectDirectory = store.ReadString(DirectoriesSection, ProjectDirectoryIdent, defaults.ProjectDirectory);
    ReportDirectory = store.ReadString(DirectoriesSection, ReportDirectoryIdent, defaults.ReportDirectory);
    PocketPCDirectory = store.ReadString(DirectoriesSection, PocketPCDirectoryIdent, defaults.PocketPCDirectory);
    SectionHeaderName = store.ReadString(DirectoriesSection, SectionHeaderNameIdent, defaults.SectionHeaderName);

    UpgradesOn = store.ReadBool(UpgradesSection, OnIdent, SettingsDefaults::UpgradesOn);
    UpgradeIntervalDays = store.ReadInteger(UpgradesSection, IntervalIdent, SettingsDefaults::UpgradeIntervalDays);

    // No stored resources (or a count that makes no sense) offers the built-in ones.
    const int resources = boundedCount(store.ReadInteger(ResourcesSection, NumberIdent, SettingsDefaults::ResourceCount));
    if (resources == 0) {
        BuiltInResources(&ResourceNames, &ResourceURLs);
    } else {
        ResourceNames.clear();
        ResourceURLs.clear();
        // Entries missing below the count read as empty names and URLs, so both lists always end
        // up the same length.
        for (int i = 0; i < resources; ++i) {
            ResourceNames.append(store.ReadString(ResourceSection(i), NameIdent, QString()));
            ResourceURLs.append(store.ReadString(ResourceSection(i), UrlIdent, QString()));
        }
    }

    // storedCount starts at 0, so the count stays 0 unless ParseInteger stores a value into it.
    qint32 storedCount = 0;
    RegIniFile::ParseInteger(store.ReadString(StorageTankSection, CountIdent, QString::fromLatin1(SettingsDefaults::StorageTankCount)),
                             &storedCount);
    const int contents = boundedCount(storedCount);
    StorageTankContents.clear();
    // Entries are keyed "0", "1", ... in the same section as the count; a missing entry reads as
    // the MissingStorageTankContent marker.
    for (int k = 0; k < contents; ++k)
        StorageTankContents.append(store.ReadString(StorageTankSection, QString::number(k),
                                                    QString::fromLatin1(SettingsDefaults::MissingStorageTankContent)));
}

void ProgramSettings::Write(RegIniFile &store) const
{
    store.WriteString(DirectoriesSection, MainDatabaseDirectoryIdent, MainDatabaseDirectory);
    store.WriteString(DirectoriesSection, QuestionDirectoryIdent, QuestionDirectory);
    store.WriteString(DirectoriesSection, ReportDirectoryIdent, ReportDirectory);
    store.WriteString(DirectoriesSection, ProjectDirectoryIdent, ProjectDirectory);
    store.WriteString(DirectoriesSection, PocketPCDirectoryIdent, PocketPCDirectory);
    store.WriteString(DirectoriesSection, SectionHeaderNameIdent, SectionHeaderName);
    store.WriteBool(UpgradesSection, OnIdent, UpgradesOn);
    store.WriteInteger(UpgradesSection, IntervalIdent, UpgradeIntervalDays);

    // Only complete name/URL pairs are written: with 5 names and 4 URLs, four resources and a
    // count of 4 are stored.
    const int resources = int(std::min(ResourceNames.size(), ResourceURLs.size()));
    for (int p = 0; p < resources; ++p) {
        store.WriteString(ResourceSection(p), NameIdent, ResourceNames.at(p));
        store.WriteString(ResourceSection(p), UrlIdent, ResourceURLs.at(p));
    }
    // Written after its entries; a count of 0, once read back, brings the built-in resources back.
    store.WriteInteger(ResourcesSection, NumberIdent, resources);

    for (int k = 0; k < StorageTankContents.size(); ++k)
        store.WriteString(StorageTankSection, QString::number(k), StorageTankContents.at(k));
    // Stored as an integer, while Read takes it as text and parses it.
    store.WriteInteger(StorageTankSection, CountIdent, int(StorageTankContents.size()));
}
