#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TSectionForm;

// Work of a questionnaire window that is done outside the window: find, the
// report-template keyword commands and the blank-form output. A command
// whose hook is not installed is disabled in the window.
struct QuestionnaireWindowHooks
{
    // Adds the section headings of the report template (the paragraphs in
    // paragraph style `styleName`) to `keywords`, which stays sorted and
    // free of duplicates, and tells a failure in the program's message box.
    // A missing template is told only with `reportMissing` (the user asked
    // for the read). Returns whether the read was complete.
    using KeywordReader = std::function<bool(const QString &templatePath, const QString &styleName,
                                             QStringList *keywords, bool reportMissing)>;
    KeywordReader ReadReportKeywords;

    // The Find command: opens a search window over the questionnaire.
    std::function<void(TSectionForm &)> OpenFind;
    // Lists the template's headings that no question uses.
    std::function<void(TSectionForm &)> CheckKeywords;
    // Opens the report template in the word processor for the user.
    std::function<void(TSectionForm &)> OpenReportTemplate;
    // The blank questionnaire form of the window's questionnaire.
    std::function<void(TSectionForm &)> BlankForm;

    // Find, the keyword read and check and the template opener of this
    // program; the blank form is left out (its output is not part of it).
    static QuestionnaireWindowHooks Standard();
};
