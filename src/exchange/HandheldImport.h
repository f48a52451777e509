#pragma once

#include "tagPOCKET_RESPONSE_INFO.h"
#include "platform/Outcome.h"
#include "questionnaires/QuestionnaireModel.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class DeviceFileAccess;
class UserProject;

// The reading side of the handheld import: the listing of the handheld's
// projects and surveys, a survey's header, and the import of one survey
// into the open project. No widgets: the dialog supplies where the results
// go and shows what is returned.
class HandheldImport
{
public:
    // Largest listing and survey files read from the handheld.
    static constexpr qint64 MaxListingBytes = 16 * 1024 * 1024;
    static constexpr qint64 MaxSurveyBytes = 64 * 1024 * 1024;

    // Where a listing goes. Each returns false to stop the listing (the job
    // was cancelled).
    struct ListingSink
    {
        std::function<bool(const QString &text)> Status;
        std::function<bool(const QString &name)> AddProject;
        // A survey of the project added last: its name and device path set,
        // everything else at its initial value.
        std::function<bool(const tagPOCKET_RESPONSE_INFO &survey)> AddSurvey;
        // Each damage found, for the trace log; may be empty.
        std::function<void(const QString &text)> Trace;
    };
    // Most projects and surveys one listing shows together. Each list is
    // capped on its own, but many projects may name one long survey list.
    static constexpr qint32 MaxListingEntries = 50000;

    // Reads "ZizudOESA.main" and each project's survey list. A project whose
    // survey list is missing shows no surveys. A damaged listing or survey
    // list shows what could be read before the damage; the last status then
    // says what was damaged instead of "Done", and each damage is traced.
    // A listing giving more projects (or a list more surveys) than a
    // handheld holds is refused before anything of it is shown; a listing
    // stops once it has shown MaxListingEntries projects and surveys. A
    // listing file that is missing, unreadable or damaged ends with "Error:
    // Projects could not be read!" and why on a second line.
    // deviceFolder: the folder that stands for the handheld, named there.
    static void ReadProjectListing(const DeviceFileAccess &files, const QString &deviceFolder,
                                   const ListingSink &sink);
    // "Error: Projects could not be read!" and, on a line of its own, why:
    // the listing is missing, cannot be read, or is damaged.
    static QString UnreadableListingText(const QString &reason);
    // "The project listing in the folder '<folder>' is damaged: <why>."
    static QString DamagedListingText(const QString &deviceFolder, const QString &problem);
    // "The survey list of the project '<name>' on the handheld is damaged: <why>."
    static QString DamagedSurveyListText(const QString &project, const QString &problem);
    // "The handheld lists more than <n> projects and surveys; only the first <n> are shown."
    static QString ListingCappedText();
    // "The survey file of '<survey>' on the handheld is damaged: <why>", the
    // reason taken from the full reader of survey files.
    static QString DamagedSurveyFileText(const QString &survey, const QByteArray &bytes);

    enum class HeaderResult { Matched, NoMatch, Unreadable };
    // Reads the start of the survey's file and looks its questionnaire up in
    // the stored list by exact name, the first equal entry winning. Matched:
    // the record takes the entry's name, standard and template and the
    // header's question count, HeaderRead set. NoMatch: "Error" as
    // questionnaire and template, count 0, HeaderRead cleared. Unreadable:
    // the record stays as it was. `questionnaireName`, when given, gets the
    // name taken from the header's path.
    // `problem`, when given, gets why an Unreadable file could not be read.
    static HeaderResult ReadSurveyHeader(const DeviceFileAccess &files, tagPOCKET_RESPONSE_INFO &record,
                                         const std::vector<SQList> &questionnaires,
                                         QString *questionnaireName = nullptr, QString *problem = nullptr);
    // The same on bytes already read (the start of the file, or all of it).
    static HeaderResult MatchHeader(const QByteArray &bytes, tagPOCKET_RESPONSE_INFO &record,
                                    const std::vector<SQList> &questionnaires, QString *questionnaireName = nullptr);

    // Imports one survey into the open project. The whole file is read and
    // parsed and its questionnaire must be a stored one before anything is
    // written; then the survey is registered and its answers written in one
    // transaction, and the record gets the new SurveyID. A failure writes
    // nothing and carries the message to show.
    static Outcome ImportSurveyFile(const DeviceFileAccess &files, UserProject &project, tagPOCKET_RESPONSE_INFO &record,
                                    const std::vector<SQList> &questionnaires);

    // "The questionnaire '<name>' of the survey '<survey>' could not be
    // located.\nThe survey has not been imported."
    static QString MissingQuestionnaireText(const QString &questionnaire, const QString &survey);
};
