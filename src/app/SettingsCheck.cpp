#include "SettingsCheck.h"

#include "projects/DatabaseLocations.h"
#include "WebAddress.h"
#include "platform/Database.h"
#include "settings/ProgramSettings.h"

#include <QFileInfo>

namespace {
struct DirectoryField {
    const char *label;
    QString ProgramSettings::*member;
};

const DirectoryField directoryFields[] = {
    {"Main Database Directory", &ProgramSettings::MainDatabaseDirectory},
    {"Questionnaire Directory", &ProgramSettings::QuestionDirectory},
    {"Report Template Directory", &ProgramSettings::ReportDirectory},
    {"Default Project Directory", &ProgramSettings::ProjectDirectory},
};
} // namespace

QString SettingsCheck::Check(const ProgramSettings &current, const ProgramSettings &proposed)
{
    for (const DirectoryField &field : directoryFields) {
        const QString &directory = proposed.*field.member;
        if (directory.trimmed().isEmpty())
            return QStringLiteral("%1 can not be blank.").arg(QString::fromLatin1(field.label));
        if (directory != current.*field.member && !QFileInfo(directory).isDir())
            return QStringLiteral("The directory '%1' does not exist.").arg(directory);
    }
    // A blank style name would match no heading of any report template, and
    // a blank stored value reads back as the default name.
    if (proposed.SectionHeaderName.trimmed().isEmpty())
        return QStringLiteral("Style Name can not be blank.");
    if (proposed.MainDatabaseDirectory != current.MainDatabaseDirectory) {
        const QString file = DatabaseLocations::MainDatabaseFile(proposed);
        if (!Database::IsDatabaseFile(file))
            return QStringLiteral("The directory '%1' holds no main database '%2'.")
                .arg(proposed.MainDatabaseDirectory, QFileInfo(file).fileName());
    }
    if (proposed.QuestionDirectory != current.QuestionDirectory) {
        const QString file = DatabaseLocations::QuestionnaireDatabaseFile(proposed);
        if (!Database::IsDatabaseFile(file))
            return QStringLiteral("The directory '%1' holds no questionnaire database '%2'.")
                .arg(proposed.QuestionDirectory, QFileInfo(file).fileName());
    }
    // Web resources are opened in the browser later; an address that is not
    // a web page is refused here rather than dropped without a word.
    for (int i = 0; i < proposed.ResourceURLs.size(); ++i) {
        const QString &address = proposed.ResourceURLs.at(i);
        if (WebAddress::Browsable(address).isEmpty())
            return QStringLiteral("The address '%1' of the web resource '%2' is not a web address (http or https).")
                .arg(address, proposed.ResourceNames.value(i));
    }
    return QString();
}
