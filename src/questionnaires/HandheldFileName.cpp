/*
 * Checks names that become files on the handheld against the handheld's rules. A check returns a
 * sentence naming the first problem, or an empty string when the name is accepted. The folders and
 * extensions given here supply the lengths the path check adds up. FileKey folds case, so two
 * names that differ only in case can be caught as one file and reported through SameFileProblem.
 */
#include "HandheldFileName.h"

const QString HandheldFileName::QuestionnaireExtension = QStringLiteral(".qtn");
const QString HandheldFileName::MacroExtension = QStringLiteral(".mcr");

QString HandheldFileName::QuestionnaireFolder()
{
    return QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Questionnaire\\");
}

QString HandheldFileName::MacroFolder()
{
    return QuestionnaireFolder() + QStringLiteral("Macros\\");
}

QString HandheldFileName::Problem(const QString &name, const QString &folder, const QString &extension)
{
    const QString quoted = QStringLiteral("'") + name + QStringLiteral("'");
    if (name.isEmpty())
        return QStringLiteral("An empty name cannot be a file name on the handheld.");
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return quoted + QStringLiteral(" cannot be a file name on the handheld.");
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Control characters are those below 0x20 and DEL (0x7F).
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return quoted + QStringLiteral(" contains a control character and cannot be a file name on the handheld.");
        // The message quotes the first reserved character found: "a:b" gives "contains ':'".
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            return quoted + QStringLiteral(" contains '%1' and cannot be a file name on the handheld.").arg(c);
        // A well-formed surrogate pair is skipped as one character; a lone half falls through to
        // the check below.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return quoted + QStringLiteral(" is not valid text and cannot be a file name on the handheld.");
    }
    if (name.endsWith(u' ') || name.endsWith(u'.'))
        return quoted + QStringLiteral(" ends with a blank or a full stop and cannot be a file name on the handheld.");
    // MaxPath counts the terminating zero, so folder, name and extension together may be at most
    // 259 units long.
    if (folder.size() + name.size() + extension.size() >= MaxPath)
        return quoted + QStringLiteral(" is too long for a file name on the handheld.");
    return QString();
}

QString HandheldFileName::FileKey(const QString &name)
{
    // Full case folding makes the keys compare without regard to case beyond ASCII as well.
    return name.toCaseFolded();
}

QString HandheldFileName::SameFileProblem(const QString &name, const QString &other)
{
    return QStringLiteral("'%1' would be the same file on the handheld as '%2'.").arg(name, other);
}

QString HandheldFileName::MacroSectionProblem(const QString &name)
{
    return Problem(name, MacroFolder(), MacroExtension);
}
