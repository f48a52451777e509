#pragma once

#include <QString>

// A questionnaire's name later becomes part of file names (the handheld's
// questionnaire files, output documents), so every name typed by the user or
// read from a file passes this one check before it is used.
class QuestionnaireName
{
public:
    // False for an empty name, "." or "..", and a name holding a path
    // separator (/ or \) or a control character.
    static bool IsValid(const QString &name);
};
