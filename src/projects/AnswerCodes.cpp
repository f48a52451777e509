#include "AnswerCodes.h"

#include "projects/ResponseClass.h"
#include "questionnaires/QuestionTypes.h"

#include <algorithm>

namespace {
// Writes the row's group; false when the type has no codes (count 0).
bool appendGroup(AnswerCodeList &list, int type, const SAnswer &row)
{
    const auto &b = row.Bools;
    const auto &n = row.Ints;
    if (IsMultipleChoiceCode(type)) {
        const auto countAt = list.size();
        list.push_back(0);
        for (int j = 4; j >= 0; --j)
            if (b[size_t(j)])
                list.push_back(j);
        const auto count = qint32(list.size() - countAt - 1);
        if (count == 0)
            list.push_back(AnswerCodes::NoChoice);
        list[countAt] = count == 0 ? 1 : count;
        return true;
    }
    switch (type) {
    case 1:
        list.insert(list.end(), {1, b[0] ? 0 : 1});
        return true;
    case 2:
        // The survey window's panel puts Subject Property on the first flag,
        // Adjoining on the second and Surrounding on the third; the writers
        // read the group backwards, so Subject comes out first.
        list.insert(list.end(), {3, b[2] ? 4 : 5, b[1] ? 2 : 3, b[0] ? 0 : 1});
        return true;
    case 4:
    case 7:
    case 19:
        list.insert(list.end(), {1, b[0] ? 0 : (b[1] ? 2 : 1)});
        return true;
    case 14: {
        static constexpr qint32 codes[] = {1, 0, 2, 3};
        list.insert(list.end(), {1, n[0] >= 0 && n[0] <= 3 ? codes[n[0]] : AnswerCodes::NoChoice});
        return true;
    }
    case 20: {
        static constexpr qint32 adjoining[] = {4, 3, 5};
        static constexpr qint32 subject[] = {1, 0, 2};
        const qint32 first = n[1] >= 0 && n[1] <= 2 ? adjoining[n[1]] : AnswerCodes::NoChoice;
        const qint32 second = n[0] >= 0 && n[0] <= 2 ? subject[n[0]] : AnswerCodes::NoChoice;
        list.insert(list.end(), {2, first, second});
        return true;
    }
    case 5:
    case 6:
    case 8:
    case 9:
    case 11:
    case 15:
    case 16:
    case 17:
    case 21:
        list.insert(list.end(), {1, 0});
        return true;
    default:
        return false;
    }
}

// The values row r stands for, without the group's count.
const SAnswer &rowValues(bool repeated, const SAnswer &answer, size_t r)
{
    return repeated ? answer.Instances[r] : (r == 0 ? answer : answer.Instances[r - 1]);
}
} // namespace

AnswerCodeList AnswerCodes::BuildAnswerCodes(const SurveyResponse &response)
{
    if (!response.Answer || !response.Question)
        return AnswerCodeList{0};
    return BuildAnswerCodes(response.Question->Type, *response.Answer);
}

size_t AnswerCodes::RowCount(qint32 type, const SAnswer &answer)
{
    const size_t instances = answer.Instances.size();
    return IsRepeatedGroupCode(QuestionTypeCode(type)) ? instances : instances + 1;
}

SAnswer AnswerCodes::Row(qint32 type, const SAnswer &answer, size_t r)
{
    const bool repeated = IsRepeatedGroupCode(QuestionTypeCode(type));
    SAnswer row = rowValues(repeated, answer, r);
    if (repeated)
        row.InstanceCount = qint32(answer.Instances.size());
    return row;
}

AnswerCodeList AnswerCodes::BuildAnswerCodes(qint32 questionType, const SAnswer &answer)
{
    AnswerCodeList list;
    const int type = QuestionTypeCode(questionType);
    const bool repeated = IsRepeatedGroupCode(type);
    const size_t rows = RowCount(questionType, answer);
    // A repeated group without instances still gives its one group: the
    // codes of a repeated group do not depend on the row.
    const size_t groups = std::max<size_t>(rows, 1);
    list.reserve(groups * 3 + 1);
    for (size_t r = 0; r < groups; ++r) {
        if (!appendGroup(list, type, r < rows ? rowValues(repeated, answer, r) : answer))
            break; // a count of 0: the first group already ends the list
    }
    list.push_back(0);
    return list;
}

std::vector<qint32> AnswerCodes::WrittenResponses(qint32 type, const SAnswer &answer)
{
    const AnswerCodeList codes = BuildAnswerCodes(type, answer);
    std::vector<qint32> out;
    const qint32 count = codes.empty() ? 0 : codes[0];
    // The writers take a group's codes from the last to the first.
    for (qint32 k = count; k >= 1; --k) {
        if (size_t(k) < codes.size() && codes[size_t(k)] != NoChoice)
            out.push_back(codes[size_t(k)]);
    }
    return out;
}
