#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TSectionForm;

// Work of a questionnaire window that other parts of the program supply:
// find, the report-template keyword commands and the blank-form output. A
// command whose hook is not installed is disabled in the window.
struct QuestionnaireWindowHooks
{
    // The section headings of a report template: the paragraphs of the
    // template whose paragraph style is `styleName`, in document order. On a
    // failure `error` receives the message to show (caption "Error"); the
    // headings read until then are still returned.
    using HeadingReader = std::function<QStringList(const QString &templatePath, const QString &styleName, QString *error)>;
    HeadingReader ReadTemplateHeadings;

    // The Find command: opens a search window over the questionnaire.
    std::function<void(TSectionForm &)> OpenFind;
    // Lists the template's headings that no question uses.
    std::function<void(TSectionForm &)> CheckKeywords;
    // Opens the report template in the word processor for the user.
    std::function<void(TSectionForm &)> OpenReportTemplate;
    // The blank questionnaire form of the window's questionnaire.
    std::function<void(TSectionForm &)> BlankForm;
};
