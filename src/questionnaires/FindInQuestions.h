#pragma once

#include <QString>
#include <vector>

struct tagTEMPLATEHEADER;

// One place where the search text was found: the whole text it was found
// in and the 0-based index of the question that text belongs to.
struct FindHit
{
    QString Text;
    int QuestionIndex = -1;

    bool operator==(const FindHit &) const = default;
};

// The search of the questionnaire window's Find command over a
// questionnaire held in memory (saved or not): question texts, report
// section keywords and report texts, the latter as plain text.
class FindInQuestions
{
public:
    // Bits of the search options; bit 4 has never been used.
    enum Option : unsigned {
        QuestionText = 1,
        ReportSection = 2,
        ReportText = 8,
        CaseSensitive = 16,
        WholeWords = 32,
    };
    static constexpr unsigned AllOptions = QuestionText | ReportSection | ReportText | CaseSensitive | WholeWords;

    // The options of the search window's check boxes.
    static unsigned Mask(bool question, bool reportSection, bool reportText, bool caseSensitive, bool wholeWords);

    // Every hit, in the order: report texts (question by question, response
    // 0 to 5), question texts, report section keywords. A question gives one
    // hit per text that holds the search text. An empty search text finds
    // nothing.
    static std::vector<FindHit> Find(const tagTEMPLATEHEADER &header, const QString &text, unsigned mask);

    // Whether `needle` occurs in `haystack` (both already lowered when the
    // search ignores case); with wholeWords only where it is not part of a
    // longer word.
    static bool Contains(const QString &haystack, const QString &needle, bool wholeWords);

    // A stored report text as the search sees it: its plain text when that
    // is longer than one character, else the stored text; "#" removed.
    static QString SearchableReportText(const QString &stored);
};
