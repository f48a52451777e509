/*
 * Turns the answers of one survey into rows of four tables: Visited, SurveyStrings, SurveyInts and
 * SurveyBools. The constructor prepares one statement per table. Each write then binds the survey
 * ID, the answer number, a packed slot and the value, in the order of that statement's
 * placeholders, and runs it at once, so no row waits to be flushed.
 */
#include "SurveyRowWriter.h"

#include "platform/Database.h"

SurveyRowWriter::SurveyRowWriter(Database &db, qint32 surveyID)
    : m_surveyID(surveyID),
      m_visited(db.Query(QStringLiteral("INSERT INTO Visited (SurveyID, Answer, Visited) VALUES (?, ?, ?)"))),
      m_strings(db.Query(QStringLiteral("INSERT INTO SurveyStrings (SurveyID, AnswerNum, StringNum, Answer) VALUES (?, ?, ?, ?)"))),
      m_ints(db.Query(QStringLiteral("INSERT INTO SurveyInts (SurveyID, AnswerNum, IntNum, Answer) VALUES (?, ?, ?, ?)"))),
      m_bools(db.Query(QStringLiteral("INSERT INTO SurveyBools (SurveyID, AnswerNum, BoolNum, Answer) VALUES (?, ?, ?, ?)")))
{
}

void SurveyRowWriter::WriteVisited(qint32 answerNum, bool visited)
{
    // The flag goes in as 1 or 0. Every number is bound as a 64-bit integer, whatever its column.
    m_visited.Add(qint64(m_surveyID)).Add(qint64(answerNum)).Add(qint64(visited ? 1 : 0)).Run();
}

void SurveyRowWriter::WriteValues(qint32 answerNum, int instance, const SAnswer &values)
{
    // Empty strings get no row, so a string slot missing from SurveyStrings reads back as empty.
    // Integers and flags get a row for every slot, zeros and false included.
    for (int j = 0; j < AnswerSlot::StringSlots; ++j) {
        const QString &text = values.Strings[size_t(j)];
        if (!text.isEmpty())
            m_strings.Add(qint64(m_surveyID)).Add(qint64(answerNum)).Add(qint64(qint32(AnswerSlot::Pack(instance, j))))
                .Add(text).Run();
    }
    for (int j = 0; j < AnswerSlot::IntSlots; ++j)
        m_ints.Add(qint64(m_surveyID)).Add(qint64(answerNum)).Add(qint64(qint32(AnswerSlot::Pack(instance, j))))
            .Add(qint64(values.Ints[size_t(j)])).Run();
    for (int j = 0; j < AnswerSlot::BoolSlots; ++j)
        m_bools.Add(qint64(m_surveyID)).Add(qint64(answerNum)).Add(qint64(qint32(AnswerSlot::Pack(instance, j))))
            .Add(qint64(values.Bools[size_t(j)] ? 1 : 0)).Run();
}
