#pragma once

#include "questionnaires/QuestionTypes.h"

#include <QString>
#include <array>

// One question of a survey's questionnaire as the survey side reads it.
struct SQuestion
{
    QString Question;
    qint32 QuestionSection = 0; // section in the low 16 bits, subsection in the high 16
    qint32 Type = 0;            // type code in the low 16 bits, 0x10000 for a section replacement
    QString ReportSection;
    qint32 Position = 0;        // set by the survey window's index tree
    std::array<QString, MaxMultipleAnswers> MultipleAnswer;

    bool operator==(const SQuestion &) const = default;
};
