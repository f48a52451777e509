/*
 * Checks a name for a handheld file and gives the message for its problem: Check returns one
 * Problem from tests in a fixed order, and Message turns it into text, empty for None.
 */
#include "HandheldFileName.h"

const QString HandheldFileName::Caption = QStringLiteral("Name");
// Spaces only separate the characters for the message; Check skips the space, so blanks inside a
// name pass.
const QString HandheldFileName::ForbiddenCharacters = QStringLiteral("\\ ? # : * / \" < > |");

HandheldFileName::Problem HandheldFileName::Check(const QString &name)
{
    if (name.isEmpty())
        return Empty;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return DotName;
    for (const QChar c : name) {
        // Characters are tested one by one and the first bad one decides: "a*\tb" gives
        // ForbiddenCharacter, "a\t*b" gives ControlCharacter.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return ControlCharacter;
        if (c != QLatin1Char(' ') && ForbiddenCharacters.contains(c))
            return ForbiddenCharacter;
    }
    // Tested after the characters, so "a*." reports the forbidden character, not the trailing dot.
    if (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.')))
        return TrailingBlankOrDot;
    return None;
}

QString HandheldFileName::Message(Problem problem)
{
    switch (problem) {
    case None:
        break;
    case Empty:
        return QStringLiteral("A filename cannot be empty.");
    case ForbiddenCharacter:
        return QStringLiteral("A filename cannot contain: \n") + ForbiddenCharacters;
    case ControlCharacter:
        return QStringLiteral("A filename cannot contain control characters such as tabs or line breaks.");
    case DotName:
        return QStringLiteral("A filename cannot be \".\" or \"..\".");
    case TrailingBlankOrDot:
        return QStringLiteral("A filename cannot end with a blank or a full stop.");
    }
    return QString();
}
