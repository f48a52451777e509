#pragma once

#include "SAnswer.h"
#include "SQuestion.h"

#include <QtGlobal>

// A read-only view of one question of a survey and its answer. Answer and
// Question point into the survey document and stay valid until it loads
// anew or closes; changes go through the document.
struct SurveyResponse
{
    const SAnswer *Answer = nullptr;
    const SQuestion *Question = nullptr;
    qint32 QuestionNumber = 0; // the index + 1
};
