#pragma once

#include "QuestionTypes.h"
#include "ReportStream.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// One question of a questionnaire.
struct tagRQuestion
{
    QString Question;
    // Bits 0-15: the type code; bit 16: section replacement.
    qint32 Type = 1;
    // Bits 0-15: section index; bits 16-31: subsection index within it.
    qint32 QuestionSection = 0;
    QString ReportSection = QStringLiteral("0"); // "0" when none is chosen
    std::array<QString, MaxMultipleAnswers> MultipleAnswer;

    bool operator==(const tagRQuestion &) const = default;

    // A question added by the user in the questionnaire window or editor.
    static tagRQuestion NewQuestion()
    {
        tagRQuestion q;
        q.Question = QStringLiteral("New Question");
        q.Type = SectionReplacementFlag | 8;
        return q;
    }
};

inline qint32 PackQuestionSection(int section, int subsection)
{
    return qint32((quint32(subsection) << 16) | (quint32(section) & 0xFFFF));
}
inline int SectionIndexOf(qint32 questionSection) { return questionSection & 0xFFFF; }
inline int SubsectionIndexOf(qint32 questionSection) { return int(quint32(questionSection) >> 16); }

// The questionnaire open in one questionnaire window.
struct tagTEMPLATEHEADER
{
    QString Name;
    QString Standard;
    QString ReportTemplate;
    qint32 NumberOfQuestions = 0;
    std::vector<tagRQuestion> Questions; // position = QuestionNum
    ReportStream ReportTexts;            // in the same order as Questions
};

// One entry of the list of stored questionnaires.
struct SQList
{
    QString Name;
    QString Standard;
    QString ReportTemplate;
    QString FileName; // the exchange file it was imported from, else empty
    qint32 NumberOfQuestions = 0;
    qint32 ID = 0;    // set only by the import, right after its row is made

    bool operator==(const SQList &) const = default;
};

// A subsection of the questionnaire's outline. `Questions` holds the indexes
// into tagTEMPLATEHEADER::Questions of its question nodes in tree order; it is
// what saving walks, and is empty where only the names matter.
struct SSubsection
{
    QString Name;
    std::vector<qint32> Questions;

    bool operator==(const SSubsection &) const = default;
};

// A section with its subsections, in tree order.
struct SSection
{
    QString Name;
    std::vector<SSubsection> Subsections;

    bool operator==(const SSection &) const = default;
};
using QuestionnaireOutline = std::vector<SSection>;
