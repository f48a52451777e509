#pragma once

#include "ReportStream.h"
#include "platform/Outcome.h"

#include <QString>
#include <vector>

class Database;
class QIODevice;
class QuestionnaireList;

// The report-text exchange file ".rpt" beside a ".qtn" file: the
// questionnaire's name, the question count N and then, for each question in
// the order of the questionnaire file, its six report texts by response
// number (counted UTF-16 strings; integers 32-bit little-endian).
class ReportTextFile
{
public:
    struct Contents
    {
        QString Name; // not used by the import
        std::vector<CharPointer> Texts;

        bool operator==(const Contents &) const = default;
    };

    static const QString ReadErrorText;    // "Cannot read Questionnaire Report file."
    static const QString ReadErrorCaption; // "Error Cannot Read Questionnaire Report"

    // The companion of a questionnaire file: its file name's extension
    // replaced by "rpt" (added when the name has none). Only the file name
    // is looked at, never a "." in a folder name.
    static QString CompanionPath(const QString &questionnairePath);
    // The companion that is there, its name in any letter case ("SITE.RPT"
    // beside "SITE.QTN"): CompanionPath itself when that file exists or no
    // other spelling of it does, else the first other spelling by name.
    static QString FindCompanion(const QString &questionnairePath);

    static void Write(QIODevice &file, const Contents &contents);
    // Parses a whole file, which must end with its last text; every count
    // and string is checked and a defect throws ExchangeFileError.
    static Contents Read(QIODevice &file);

    // The stored texts of the questionnaire: one entry per question in the
    // order the questionnaire file lists them, each taken by its own
    // question number; a missing row is an empty text.
    static Contents FromDatabase(Database &db, const QString &name);
    // Writes the file of entry `index`. Fails silently when the index or the
    // path is unusable; a file that cannot be written completely fails with
    // ExchangeFileAccess::Save's message.
    static Outcome WriteReportFile(Database &db, const QuestionnaireList &list, int index, const QString &path);

    // Replaces the Reports rows of entry `index` with the file's texts in one
    // transaction. Fails silently when the file is missing or the index is
    // outside the list; a file that cannot be read, a broken one or one
    // whose count differs from the questionnaire's question count fails with
    // ReadErrorText under ReadErrorCaption, a database error with
    // ExchangeFileAccess::DatabaseFailed; the rows then stay as they were.
    static Outcome ReadReportFile(Database &db, const QuestionnaireList &list, const QString &path, int index);
    static Outcome ReadReportFile(Database &db, const QuestionnaireList &list, QIODevice &file, int index);
};
