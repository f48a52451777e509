/*
 * Pins down how AnswerCodes turns one answer to a survey question into response codes. A code list
 * is a run of groups, each a count followed by that many codes, and it ends with a 0; type 1
 * answered yes, for example, gives {1, 0, 0}. The question type is read from its low byte only.
 * When an answer has instances, each row gets one group; for types 6, 11 and 16 the rows are only
 * the instances, and for other types the answer itself comes first. WrittenResponses, RowCount and
 * Row are checked against the same case table as BuildAnswerCodes.
 */
#include "projects/AnswerCodes.h"

#include "projects/ResponseClass.h"

#include <gtest/gtest.h>

namespace {
// One table row: the case name streamed on failure, the question type, the Bools indexes to set,
// the five Ints, how many default instances to add, and the full code list expected.
struct CodeCase {
    const char *what;
    qint32 type;
    std::vector<int> bools; // indexes set
    std::array<qint32, 5> ints;
    int instances;
    AnswerCodeList expected;
};

// Builds the answer the case describes and returns BuildAnswerCodes of a view on it; Instances and
// InstanceCount are both set from the case so that they agree.
AnswerCodeList codesOf(const CodeCase &c)
{
    SQuestion question;
    question.Type = c.type;
    SAnswer answer;
    for (int b : c.bools)
        answer.Bools[size_t(b)] = true;
    answer.Ints = c.ints;
    for (int i = 0; i < c.instances; ++i)
        answer.Instances.push_back(SAnswer{});
    answer.InstanceCount = c.instances;
    SurveyResponse view{&answer, &question, 1};
    return AnswerCodes::BuildAnswerCodes(view);
}

// Reading the table: type 2 with nothing set gives {3, 5, 3, 1, 0}, and setting Bools 0 turns the
// last code to 0, Bools 1 the middle one to 2 and Bools 2 the first one to 4. Multiple-choice
// types list the chosen indexes from highest to lowest. A 7 stands where nothing was chosen or an
// Ints value is outside the mapped values. For type 20 the first code follows Ints[1] and the
// second follows Ints[0]. The last two cases read as types 1 and 5.
const CodeCase kCases[] = {
    {"type 0 has no texts", 0, {}, {}, 0, {0}},
    {"yes/no answered yes", 1, {0}, {}, 0, {1, 0, 0}},
    {"yes/no answered no", 1, {}, {}, 0, {1, 1, 0}},
    {"property: nothing set", 2, {}, {}, 0, {3, 5, 3, 1, 0}},
    {"property: subject only", 2, {0}, {}, 0, {3, 5, 3, 0, 0}},
    {"property: adjoining only", 2, {1}, {}, 0, {3, 5, 2, 1, 0}},
    {"property: surrounding only", 2, {2}, {}, 0, {3, 4, 3, 1, 0}},
    {"property: subject and adjoining", 2, {0, 1}, {}, 0, {3, 5, 2, 0, 0}},
    {"property: subject and surrounding", 2, {0, 2}, {}, 0, {3, 4, 3, 0, 0}},
    {"property: adjoining and surrounding", 2, {1, 2}, {}, 0, {3, 4, 2, 1, 0}},
    {"property: all three", 2, {0, 1, 2}, {}, 0, {3, 4, 2, 0, 0}},
    {"multiple choice 1 and 3", 3, {1, 3}, {}, 0, {2, 3, 1, 0}},
    {"multiple choice none", 3, {}, {}, 0, {1, 7, 0}},
    {"multiple choice all", 3, {0, 1, 2, 3, 4}, {}, 0, {5, 4, 3, 2, 1, 0, 0}},
    {"multiple choice flags past 4 ignored", 3, {5, 9}, {}, 0, {1, 7, 0}},
    {"yes/no/suspected yes", 4, {0, 1}, {}, 0, {1, 0, 0}},
    {"yes/no/suspected suspected", 4, {1}, {}, 0, {1, 2, 0}},
    {"yes/no/suspected no", 4, {}, {}, 0, {1, 1, 0}},
    {"general 5", 5, {}, {}, 0, {1, 0, 0}},
    {"tanks without instances", 6, {}, {}, 0, {1, 0, 0}},
    {"tanks with one instance", 6, {}, {}, 1, {1, 0, 0}},
    {"tanks with three instances", 6, {}, {}, 3, {1, 0, 1, 0, 1, 0, 0}},
    {"type 7 suspected", 7, {1}, {}, 0, {1, 2, 0}},
    {"general 8", 8, {}, {}, 0, {1, 0, 0}},
    {"general 9", 9, {}, {}, 0, {1, 0, 0}},
    {"type 10 has no texts", 10, {0}, {}, 0, {0}},
    {"PCBs with two instances", 11, {}, {}, 2, {1, 0, 1, 0, 0}},
    {"multiple choice (3) 0 and 2", 12, {0, 2}, {}, 0, {2, 2, 0, 0}},
    {"multiple choice (4) 3", 13, {3}, {}, 0, {1, 3, 0}},
    {"type 14 no", 14, {}, {0, 0, 0, 0, 0}, 0, {1, 1, 0}},
    {"type 14 yes", 14, {}, {1, 0, 0, 0, 0}, 0, {1, 0, 0}},
    {"type 14 unknown", 14, {}, {2, 0, 0, 0, 0}, 0, {1, 2, 0}},
    {"type 14 n/a", 14, {}, {3, 0, 0, 0, 0}, 0, {1, 3, 0}},
    {"type 14 undefined 7", 14, {}, {7, 0, 0, 0, 0}, 0, {1, 7, 0}},
    {"type 14 undefined -1", 14, {}, {-1, 0, 0, 0, 0}, 0, {1, 7, 0}},
    {"property use", 15, {1, 8}, {}, 0, {1, 0, 0}},
    {"buildings without instances", 16, {}, {}, 0, {1, 0, 0}},
    {"buildings with two", 16, {}, {}, 2, {1, 0, 1, 0, 0}},
    {"general 17", 17, {}, {}, 0, {1, 0, 0}},
    {"type 18 has no texts", 18, {}, {}, 0, {0}},
    {"type 19 yes", 19, {0}, {}, 0, {1, 0, 0}},
    {"type 20 0/0", 20, {}, {0, 0, 0, 0, 0}, 0, {2, 4, 1, 0}},
    {"type 20 0/1", 20, {}, {0, 1, 0, 0, 0}, 0, {2, 3, 1, 0}},
    {"type 20 0/2", 20, {}, {0, 2, 0, 0, 0}, 0, {2, 5, 1, 0}},
    {"type 20 1/0", 20, {}, {1, 0, 0, 0, 0}, 0, {2, 4, 0, 0}},
    {"type 20 1/1", 20, {}, {1, 1, 0, 0, 0}, 0, {2, 3, 0, 0}},
    {"type 20 1/2", 20, {}, {1, 2, 0, 0, 0}, 0, {2, 5, 0, 0}},
    {"type 20 2/0", 20, {}, {2, 0, 0, 0, 0}, 0, {2, 4, 2, 0}},
    {"type 20 2/1", 20, {}, {2, 1, 0, 0, 0}, 0, {2, 3, 2, 0}},
    {"type 20 2/2", 20, {}, {2, 2, 0, 0, 0}, 0, {2, 5, 2, 0}},
    {"type 20 subject undefined", 20, {}, {3, 1, 0, 0, 0}, 0, {2, 3, 7, 0}},
    {"type 20 adjoining undefined", 20, {}, {1, -5, 0, 0, 0}, 0, {2, 7, 0, 0}},
    {"general 21", 21, {}, {}, 0, {1, 0, 0}},
    {"type 22 has no texts", 22, {}, {}, 0, {0}},
    {"only the low 8 bits count", 0x10000 | 1, {0}, {}, 0, {1, 0, 0}},
    {"codes above 255 wrap to their low byte", 0x100 | 5, {}, {}, 0, {1, 0, 0}},
};
} // namespace

// Streams each case name on failure so the failing row of kCases can be found.
TEST(AnswerCodes, EachTypeGivesItsGroups)
{
    for (const CodeCase &c : kCases)
        EXPECT_EQ(codesOf(c), c.expected) << c.what;
}

// Worked example: row 0 answered yes gives {1, 0}; instance 0 has no flag, so it is a no and gives
// {1, 1}; instance 1 answered yes gives {1, 0}; then comes the closing 0.
TEST(AnswerCodes, EveryRowOfAnOrdinaryTypeHasItsOwnGroup)
{
    // Row 0 is the answer, row r its instance r.
    SQuestion question;
    question.Type = 1;
    SAnswer answer;
    answer.Bools[0] = true;
    answer.Instances.resize(2);
    answer.Instances[1].Bools[0] = true;
    answer.InstanceCount = 2;
    SurveyResponse view{&answer, &question, 1};
    EXPECT_EQ(AnswerCodes::BuildAnswerCodes(view), (AnswerCodeList{1, 0, 1, 1, 1, 0, 0}));
}

// With 200 instances there are 200 groups of two entries plus the closing 0, which makes 401
// entries; index 398 is 2 × 199, the count of the last group.
TEST(AnswerCodes, TheLargestGroupOfInstancesFits)
{
    SQuestion question;
    question.Type = 16;
    SAnswer answer;
    answer.Instances.resize(200);
    answer.InstanceCount = 200;
    SurveyResponse view{&answer, &question, 1};
    const AnswerCodeList list = AnswerCodes::BuildAnswerCodes(view);
    ASSERT_EQ(list.size(), 401u);
    EXPECT_EQ(list.back(), 0);
    EXPECT_EQ(list[398], 1);
}

TEST(AnswerCodes, AViewWithoutAnswerIsEmpty)
{
    // A default view has neither an answer nor a question and still yields the single closing 0.
    EXPECT_EQ(AnswerCodes::BuildAnswerCodes(SurveyResponse{}), AnswerCodeList{0});
}

// The responses the preview pages through are the first group's codes in the
// order the writers take them (last to first), without the no-choice code.
TEST(AnswerCodes, WrittenResponsesFollowTheFirstGroup)
{
    // The overload that takes a type and an answer must give the same codes as the view does.
    // WrittenResponses must equal the first group read from its last code back to its first, with
    // the no-choice code left out.
    for (const CodeCase &c : kCases) {
        const AnswerCodeList codes = codesOf(c);
        std::vector<qint32> expected;
        // Example: for {2, 3, 1, 0}, k runs 2 then 1, so the expected list is {1, 3}.
        for (qint32 k = codes[0]; k >= 1; --k) {
            if (codes[size_t(k)] != AnswerCodes::NoChoice)
                expected.push_back(codes[size_t(k)]);
        }
        SAnswer answer;
        for (int b : c.bools)
            answer.Bools[size_t(b)] = true;
        answer.Ints = c.ints;
        answer.Instances.resize(size_t(c.instances));
        answer.InstanceCount = c.instances;
        EXPECT_EQ(AnswerCodes::BuildAnswerCodes(c.type, answer), codes) << c.what;
        EXPECT_EQ(AnswerCodes::WrittenResponses(c.type, answer), expected) << c.what;
    }
    // Spelled out for the orders that matter.
    SAnswer choices;
    choices.Bools = {false, true, false, true};
    // Choices 1 and 3 come out lowest first, the reverse of their group {2, 3, 1, 0}.
    EXPECT_EQ(AnswerCodes::WrittenResponses(3, choices), (std::vector<qint32>{1, 3}));
    SAnswer property;
    property.Bools = {true, false, true};
    // Subject and surrounding set give the group {3, 4, 3, 0}, which reads back as {0, 3, 4}, so
    // the subject comes first.
    EXPECT_EQ(AnswerCodes::WrittenResponses(2, property), (std::vector<qint32>{0, 3, 4}));
    // Nothing chosen gives {1, 7, 0}. This list is empty while the loop above drops only NoChoice,
    // so the two checks agree only if 7 is the no-choice code. Type 10 gives {0} and has no group
    // to read.
    EXPECT_TRUE(AnswerCodes::WrittenResponses(3, SAnswer{}).empty());
    EXPECT_TRUE(AnswerCodes::WrittenResponses(10, SAnswer{}).empty());
}

// The rows every writer walks: which values each row holds (told apart by
// string 0) and the instance count it carries.
TEST(AnswerCodes, RowsOfAnAnswer)
{
    // answer has its own row and two instances, told apart by Strings[0]; single has no instances.
    SAnswer answer;
    answer.Strings[0] = QStringLiteral("own");
    for (const char *name : {"first", "second"}) {
        SAnswer instance;
        instance.Strings[0] = QString::fromLatin1(name);
        answer.Instances.push_back(instance);
    }
    answer.InstanceCount = 2;
    SAnswer single;
    single.Strings[0] = QStringLiteral("alone");
    // An instanceCount of -1 means the rows' InstanceCount is not checked.
    const struct Case {
        const char *what;
        qint32 type;
        const SAnswer &answer;
        QStringList rows;
        qint32 instanceCount; // of every row of a repeated group
    } cases[] = {
        {"a general answer and its instances", 5, answer, {"own", "first", "second"}, -1},
        {"a choice answer and its instances", 3, answer, {"own", "first", "second"}, -1},
        {"an answer without instances", 1, single, {"alone"}, -1},
        {"storage tanks: the instances", 6, answer, {"first", "second"}, 2},
        {"PCBs", 11, answer, {"first", "second"}, 2},
        {"buildings replacing their section", 16 | 0x10000, answer, {"first", "second"}, 2},
        {"a group read by the low byte", 0x106, answer, {"first", "second"}, 2},
        {"a group without instances has no rows", 16, single, {}, -1},
    };
    for (const Case &c : cases) {
        // For the group types every row is an instance and carries the parent's InstanceCount of
        // 2; the 0x10000 and 0x106 types show that RowCount and Row also read only the low byte.
        ASSERT_EQ(AnswerCodes::RowCount(c.type, c.answer), size_t(c.rows.size())) << c.what;
        for (qsizetype r = 0; r < c.rows.size(); ++r) {
            const SAnswer row = AnswerCodes::Row(c.type, c.answer, size_t(r));
            EXPECT_EQ(row.Strings[0], c.rows[r]) << c.what << " row " << r;
            if (c.instanceCount >= 0) {
                EXPECT_EQ(row.InstanceCount, c.instanceCount) << c.what << " row " << r;
            }
        }
    }
}
