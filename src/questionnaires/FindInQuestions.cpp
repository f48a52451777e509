/*
 * Searches a questionnaire header's report texts, question texts and report section keywords for a
 * text, as chosen by option bits built from the search window's check boxes. Find lowers the
 * needle once and each compared text as it goes, unless case matters. It passes each text to
 * Contains for a plain or whole-word match and collects one hit per matching text, together with
 * its question index. Report texts are first reduced to searchable plain text by
 * SearchableReportText.
 */
#include "FindInQuestions.h"

#include "QuestionnaireModel.h"
#include "documents/RtfText.h"

namespace {

bool IsWordChar(QChar c)
{
    // Combining marks count as word characters, so an accent stays part of its word.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

} // namespace

unsigned FindInQuestions::Mask(bool question, bool reportSection, bool reportText, bool caseSensitive,
                               bool wholeWords)
{
    unsigned mask = 0;
    if (question)
        mask |= QuestionText;
    if (reportSection)
        mask |= ReportSection;
    if (reportText)
        mask |= ReportText;
    if (caseSensitive)
        mask |= CaseSensitive;
    if (wholeWords)
        mask |= WholeWords;
    return mask;
}

bool FindInQuestions::Contains(const QString &haystack, const QString &needle, bool wholeWords)
{
    // QString::contains would report true for an empty needle, so this case is answered first.
    if (needle.isEmpty())
        return false;
    if (!wholeWords)
        return haystack.contains(needle);
    // A boundary is only asked for at an end of the search text that is
    // itself part of a word, so "tank," or " tank" can still be found.
    const bool checkBefore = IsWordChar(needle.front());
    const bool checkAfter = IsWordChar(needle.back());
    qsizetype from = 0;
    while (true) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0)
            return false;
        const qsizetype end = at + needle.size();
        // For example, "tank" in "tanks tank" is first found at 0, but the following 's' fails
        // endOk. The next match, at 6, has a blank before it and the text's end after it, so it is
        // accepted.
        const bool startOk = !checkBefore || at == 0 || !IsWordChar(haystack.at(at - 1));
        const bool endOk = !checkAfter || end == haystack.size() || !IsWordChar(haystack.at(end));
        if (startOk && endOk)
            return true;
        // Resuming one unit past the rejected match lets overlapping occurrences be tried.
        from = at + 1;
    }
}

QString FindInQuestions::SearchableReportText(const QString &stored)
{
    QString s = stored;
    if (!stored.isEmpty()) {
        const QString plain = RtfText::PlainText(RtfText::ToAnsi(stored));
        if (RtfText::ToAnsi(plain).size() > 1)
            s = plain;
    }
    // '#' is stripped from whichever form is kept, so a search text containing '#' never matches a
    // report text.
    s.remove(QLatin1Char('#'));
    return s;
}

std::vector<FindHit> FindInQuestions::Find(const tagTEMPLATEHEADER &header, const QString &text, unsigned mask)
{
    std::vector<FindHit> hits;
    if (text.isEmpty())
        return hits;
    const bool caseSensitive = mask & CaseSensitive;
    const bool wholeWords = mask & WholeWords;
    // The needle is lowered once here; each compared text is lowered inside matches.
    const QString needle = caseSensitive ? text : text.toLower();
    const auto matches = [&](const QString &s) {
        return Contains(caseSensitive ? s : s.toLower(), needle, wholeWords);
    };

    if (mask & ReportText) {
        const std::vector<CharPointer> &entries = header.ReportTexts.Entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            // The position of the report-text entry is taken as the question index of its hits.
            for (const QString &stored : entries[i].Texts) {
                const QString s = SearchableReportText(stored);
                // The hit records the searchable form, not the stored text.
                if (matches(s))
                    hits.push_back({s, int(i)});
            }
        }
    }
    if (mask & QuestionText) {
        for (size_t i = 0; i < header.Questions.size(); ++i) {
            if (matches(header.Questions[i].Question))
                hits.push_back({header.Questions[i].Question, int(i)});
        }
    }
    if (mask & ReportSection) {
        for (size_t i = 0; i < header.Questions.size(); ++i) {
            if (matches(header.Questions[i].ReportSection))
                hits.push_back({header.Questions[i].ReportSection, int(i)});
        }
    }
    return hits;
}
