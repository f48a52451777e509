#pragma once

#include <QtGlobal>
#include <vector>

struct SurveyResponse;
struct SAnswer;

// Per answer row of a question, a group of a count and that many response
// numbers (report texts 0 to 5; NoChoice selects none); a count of 0 ends
// the list. The writers take a group's codes from the last to the first.
using AnswerCodeList = std::vector<qint32>;

class AnswerCodes
{
public:
    // A response number that selects no report text.
    static constexpr qint32 NoChoice = 7;

    // The codes of the question's own answer and of each of its instances;
    // a repeated group gives one group per instance (one when it has none).
    // A view without an answer or question gives the empty list (a lone 0).
    static AnswerCodeList BuildAnswerCodes(const SurveyResponse &response);
    // The same for an answer of a question whose Type is `type`.
    static AnswerCodeList BuildAnswerCodes(qint32 type, const SAnswer &answer);
    // The response numbers whose report texts the report writes for the
    // answer's first row, in the order it writes them; a no-choice code
    // gives none. What the survey window's preview pages through.
    static std::vector<qint32> WrittenResponses(qint32 type, const SAnswer &answer);

    // The rows the report writes an answer in, in order: for a repeated
    // group its instances (none when it has none), for any other type the
    // answer itself, then its instances. The merge, the questionnaire
    // documents and the survey window's preview all walk them this way.
    static size_t RowCount(qint32 type, const SAnswer &answer);
    // Row `r` (below RowCount) as the report reads it: an instance of a
    // repeated group carries the group's instance count, without which its
    // fields have no values.
    static SAnswer Row(qint32 type, const SAnswer &answer, size_t r);
};
