#pragma once

#include "SAnswer.h"
#include "platform/Statement.h"

class Database;

// Writes the answer rows of one survey with four statements prepared once
// and reused for every row. The caller opens the transaction and removes
// the old rows first.
class SurveyRowWriter
{
public:
    SurveyRowWriter(Database &db, qint32 surveyID);

    void WriteVisited(qint32 answerNum, bool visited);
    // One row per non-empty string, five integer rows and ten flag rows, each
    // with its slot packed with the instance number (0 for the answer itself).
    void WriteValues(qint32 answerNum, int instance, const SAnswer &values);

private:
    qint32 m_surveyID;
    Statement m_visited;
    Statement m_strings;
    Statement m_ints;
    Statement m_bools;
};
