#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <QStringList>
#include <vector>

struct tagRQuestion;

// The section headings of a report template, read through the word engine:
// every paragraph of the template in the section header style. They are the
// report section keywords a question can name.
class ReportTemplateHeadings
{
public:
    enum Result {
        Complete,           // every heading was read
        TemplateMissing,    // no file at the template's path; nothing was sent to an engine
        CannotOpen,         // no engine could be started, or it could not open the template
        HeadingsUnreadable, // the headings could not be found or read (for example no such style)
    };

    static const QString CannotOpenMessage;       // "Cannot open Report Template file."
    static const QString CannotLocateMessage;     // "Cannot locate section headings in Report Template file."
    static const QString AllUsedMessage;          // "All of the report sections ... used by the questionnaire."
    static const QString AllUsedCaption;          // "All Report Secrions Used"
    static const QString ErrorCaption;            // "Error"

    // Adds the template's headings to `headings` (which is kept sorted,
    // without duplicates or empty entries; what it already holds stays).
    // Returns true after a complete read. On a failure `error` gets the
    // message for the user (for a missing template too), `result` says what
    // failed, and the headings read before it stay added. Each engine
    // started is told to quit without saving before it is released. Shows
    // nothing.
    static bool Read(const QString &templatePath, const QString &styleName, QStringList *headings,
                     QString *error = nullptr, Result *result = nullptr);

    // The questionnaire window's keyword read: Read, with the failure's
    // message (caption ErrorCaption, error icon) for the window to show. A
    // missing template is a failure to tell only when `reportMissing` (the
    // user asked for the read); opening the window stays silent. Ok after a
    // complete read.
    static Outcome ReadReportKeywords(const QString &templatePath, const QString &styleName, QStringList *keywords,
                                      bool reportMissing = false);
    // The refresh command: the list emptied, then read again; a missing
    // template is told.
    static Outcome RefreshKeywords(const QString &templatePath, const QString &styleName, QStringList *keywords);

    // Opens the template in the word engine and shows it to the user; the
    // engine is left running with it. A missing template, or a failure,
    // fails with CannotOpenMessage (and the engine is told to quit).
    static Outcome OpenForUser(const QString &templatePath);

    // The keywords, in their order, that no question's ReportSection equals
    // exactly.
    static QStringList Unused(const QStringList &keywords, const std::vector<tagRQuestion> &questions);

    // A heading's text as a keyword: blanks and control characters removed
    // from both ends.
    static QString Clean(const QString &text);
    // Inserts the keyword at its sorted place unless it is empty or the list
    // already holds it (exact comparison). Returns whether it was added.
    static bool AddKeyword(QStringList *keywords, const QString &keyword);
    // The order of the keyword list: without regard to case first, then with.
    static bool KeywordLess(const QString &a, const QString &b);
};
