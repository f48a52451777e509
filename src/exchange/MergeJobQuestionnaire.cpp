#include "MergeJob.h"

// The questions-and-answers outputs. Until they are written, a heading that
// asks for the questionnaire is left as it is, and the dialog offers no
// questions-only output.

void MergeJob::WriteQuestionnaireAnswers()
{
    Trace(QStringLiteral("Questionnaire heading left as it is"), FoundHeading);
}

void MergeJob::OutputQuestionnaireToWord()
{
    Trace(QStringLiteral("Questions-only output not available"), OutputPath);
}
