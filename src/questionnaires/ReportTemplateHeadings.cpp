/*
 * Reads the section-heading keywords of a report template through a word engine, opens the
 * template for the user, and finds keywords no question uses. Read drives the engine: it opens the
 * file, finds each paragraph in the given style, and passes each trimmed heading to AddKeyword,
 * which keeps the list sorted by KeywordLess. ReadReportKeywords and RefreshKeywords turn Read's
 * Result into an Outcome for the window. Every engine started here is told to quit without saving
 * once it fails or finishes, except after OpenForUser succeeds.
 */
#include "ReportTemplateHeadings.h"

#include "QuestionnaireModel.h"
#include "documents/WordEngine.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>

const QString ReportTemplateHeadings::CannotOpenMessage = QStringLiteral("Cannot open Report Template file.");
const QString ReportTemplateHeadings::CannotLocateMessage =
    QStringLiteral("Cannot locate section headings in Report Template file.");
const QString ReportTemplateHeadings::AllUsedMessage = QStringLiteral(
    "All of the report sections (keywords) in the report template have been used by the questionnaire.");
const QString ReportTemplateHeadings::AllUsedCaption = QStringLiteral("All Report Secrions Used");
const QString ReportTemplateHeadings::ErrorCaption = QStringLiteral("Error");

namespace {

bool TemplateExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile();
}

// Tells the engine to quit without saving. It is already failing or done,
// so a failure here changes nothing for the caller.
void QuitQuietly(WordEngine &engine)
{
    try {
        engine.FileExit(WordEngine::DoNotSaveChanges);
    } catch (const WordEngineError &) {
    }
}

} // namespace

// Trims every code unit up to 0x20 at each end, so "\r\t Intro \n" becomes "Intro"; inner blanks
// stay.
QString ReportTemplateHeadings::Clean(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

bool ReportTemplateHeadings::KeywordLess(const QString &a, const QString &b)
{
    // Case-folded order decides first; only equal folds fall back to exact order, so "Apple" sorts
    // before "apple" ('A' 0x41 < 'a' 0x61) and the order is total.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a.compare(b, Qt::CaseSensitive) < 0;
}

bool ReportTemplateHeadings::AddKeyword(QStringList *keywords, const QString &keyword)
{
    // The duplicate test is exact, so "Intro" and "intro" can both be kept, side by side by
    // KeywordLess.
    if (keyword.isEmpty() || keywords->contains(keyword, Qt::CaseSensitive))
        return false;
    // upper_bound places the new keyword after any that compare equal, keeping the list sorted
    // without re-sorting.
    const auto at = std::upper_bound(keywords->begin(), keywords->end(), keyword, &KeywordLess);
    keywords->insert(at, keyword);
    return true;
}

bool ReportTemplateHeadings::Read(const QString &templatePath, const QString &styleName, QStringList *headings,
                                  QString *error, Result *result)
{
    const auto fail = [error, result](Result failure, const QString &message) {
        if (error)
            *error = message;
        if (result)
            *result = failure;
        return false;
    };
    // Checked before an engine is created, so a missing file never starts one.
    if (!TemplateExists(templatePath))
        return fail(TemplateMissing, CannotOpenMessage);

    std::unique_ptr<WordEngine> engine;
    try {
        engine = WordEngine::Create();
        engine->FileOpen(templatePath);
    } catch (const WordEngineError &) {
        // Create may have thrown before engine was set; only a started engine is told to quit.
        if (engine)
            QuitQuietly(*engine);
        return fail(CannotOpen, CannotOpenMessage);
    }

    try {
        engine->EditFindClearFormatting();
        engine->EditFindStyle(styleName);
        engine->EditFind();
        // -1 lets the first find, at any position from 0 on, pass the wrap check.
        int previousStart = -1;
        while (engine->EditFindFound() != 0) {
            const int start = engine->GetSelStartPos();
            const int end = engine->GetSelEndPos();
            // A find that wraps round to a heading already read would go on
            // for ever; the headings run forward through the document.
            if (start <= previousStart)
                break;
            previousStart = start;
            AddKeyword(headings, Clean(engine->GetText(start, end)));
            engine->EditFind();
        }
        // A throw from FileExit lands in the handler below, which tells the engine to quit once
        // more and reports HeadingsUnreadable.
        engine->FileExit(WordEngine::DoNotSaveChanges);
    } catch (const WordEngineError &) {
        QuitQuietly(*engine);
        return fail(HeadingsUnreadable, CannotLocateMessage);
    }
    if (result)
        *result = Complete;
    return true;
}

Outcome ReportTemplateHeadings::ReadReportKeywords(const QString &templatePath, const QString &styleName,
                                                   QStringList *keywords, bool reportMissing)
{
    QString error;
    // Read sets result on every path, so this starting value is never what gets tested.
    Result result = Complete;
    if (Read(templatePath, styleName, keywords, &error, &result))
        return Outcome();
    // A failed Outcome without a message: the caller shows nothing.
    if (result == TemplateMissing && !reportMissing)
        return Outcome::Failed();
    return Outcome::Failed(error, ErrorCaption, Outcome::ErrorIcon);
}

Outcome ReportTemplateHeadings::RefreshKeywords(const QString &templatePath, const QString &styleName,
                                                QStringList *keywords)
{
    // Emptied first so headings removed from the template drop out; Read would otherwise only add.
    keywords->clear();
    return ReadReportKeywords(templatePath, styleName, keywords, true);
}

Outcome ReportTemplateHeadings::OpenForUser(const QString &templatePath)
{
    // Once the file is there, a failure to show it says which file and why
    // (the desktop may have no program for it).
    const auto cannotOpen = [](const QString &detail) {
        // The engine's message, when it has one, follows the standard text after a blank line.
        return Outcome::Failed(detail.isEmpty() ? CannotOpenMessage : CannotOpenMessage + QStringLiteral("\n\n") + detail,
                               ErrorCaption, Outcome::ErrorIcon);
    };
    if (!TemplateExists(templatePath))
        return cannotOpen(QString());
    std::unique_ptr<WordEngine> engine;
    try {
        engine = WordEngine::Create();
        engine->FileOpen(templatePath);
        engine->AppShow();
    } catch (const WordEngineError &error) {
        if (engine)
            QuitQuietly(*engine);
        return cannotOpen(error.message());
    }
    // On success the engine is left showing the file and is not told to quit.
    return Outcome();
}

QStringList ReportTemplateHeadings::Unused(const QStringList &keywords, const std::vector<tagRQuestion> &questions)
{
    QStringList unused;
    for (const QString &keyword : keywords) {
        // Exact, case-sensitive match, so a question naming "intro" does not use the keyword
        // "Intro".
        const bool used = std::any_of(questions.begin(), questions.end(),
                                      [&](const tagRQuestion &q) { return q.ReportSection == keyword; });
        if (!used)
            unused.append(keyword);
    }
    return unused;
}
