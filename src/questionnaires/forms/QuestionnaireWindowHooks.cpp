/*
 * Builds the program's standard window hooks. The keyword read, keyword check and template opener
 * call the report-template and keyword code, with outcomes passed to ShowOutcome without an owner.
 * Find opens a search window tied to the questionnaire window, and BlankForm is left empty.
 */
#include "QuestionnaireWindowHooks.h"

#include "TFindForm.h"
#include "TKeywordListForm.h"
#include "TSectionForm.h"
#include "settings/ProgramSettings.h"
#include "platform/PromptService.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/ReportTemplateHeadings.h"

#include <QTreeWidgetItem>

namespace {

// An empty style name when the window's context has no settings.
QString SectionHeaderName(const TSectionForm &window)
{
    const ProgramSettings *settings = window.Context().Settings;
    return settings ? settings->SectionHeaderName : QString();
}

} // namespace

QuestionnaireWindowHooks QuestionnaireWindowHooks::Standard()
{
    QuestionnaireWindowHooks hooks;
    hooks.ReadReportKeywords = [](const QString &templatePath, const QString &styleName, QStringList *keywords,
                                  bool reportMissing) {
        // The outcome is passed to ShowOutcome before the lambda answers whether it was Ok.
        const Outcome read = ReportTemplateHeadings::ReadReportKeywords(templatePath, styleName, keywords, reportMissing);
        ShowOutcome(nullptr, read);
        return read.Ok();
    };

    // Each use opens another search window, a child of the questionnaire
    // window and destroyed with it; it follows the window's document, so its
    // rows keep naming the same questions.
    hooks.OpenFind = [](TSectionForm &window) {
        // The window is captured by pointer; the search window is its child, so these callbacks do
        // not outlive it.
        TSectionForm *w = &window;
        TFindForm::Open(
            w, w->Document, [w](int index) { w->OpenQuestion(index); },
            [w](int index) -> std::optional<QString> {
                // No caption when the window has no node for the index, which keeps that search
                // row from opening anything.
                if (const QTreeWidgetItem *node = w->QuestionNode(index))
                    return node->text(0);
                return std::nullopt;
            });
    };
    hooks.CheckKeywords = [](TSectionForm &window) {
        TKeywordListForm::CheckKeywordBtnClick(&window, window.Document->Header(), SectionHeaderName(window));
    };
    hooks.OpenReportTemplate = [](TSectionForm &window) {
        ShowOutcome(nullptr, ReportTemplateHeadings::OpenForUser(window.Document->ReportTemplate()));
    };
    return hooks;
}
