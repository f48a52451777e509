#pragma once

#include <QString>

// What the question editor tells the questionnaire window that owns it
// (formerly private window messages sent synchronously to the owner).
class QuestionEditorHost
{
public:
    virtual ~QuestionEditorHost() = default;
    // A question's text changed (the window updates its node's caption).
    virtual void OnQuestionText(int questionIndex, const QString &text) = 0;
    // A question was inserted at this index (later indexes move up by one).
    virtual void OnQuestionInserted(int questionIndex) = 0;
    // The question at this index was deleted (later indexes move down by one).
    virtual void OnQuestionDeleted(int questionIndex) = 0;
};
