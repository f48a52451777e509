/*
 * Validates a questionnaire name one UTF-16 unit at a time, rejecting separators, control
 * characters and line or paragraph separators.
 */
#include "QuestionnaireName.h"

bool QuestionnaireName::IsValid(const QString &name)
{
    // "." and ".." would name directory entries once used in a path.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == '/' || u == '\\' || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            return false;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}
