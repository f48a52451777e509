#pragma once

#include <QString>

// Names that become file names on the handheld: a questionnaire's
// "<name>.qtn" and a macro section's "<name>.mcr". The export, and every
// place such a name is typed or read from a file, ask this one rule, so a
// name the program takes is a name the handheld can hold.
class HandheldFileName
{
public:
    // The handheld's longest path, its terminating zero included (the
    // link's CE_MAX_PATH).
    static constexpr int MaxPath = 260;

    // "\Program Files\Velmora\Sitelark\Questionnaire\" and its "Macros\".
    static QString QuestionnaireFolder();
    static QString MacroFolder();
    static const QString QuestionnaireExtension; // ".qtn"
    static const QString MacroExtension;         // ".mcr"

    // Why `name` cannot be the file folder + name + extension on the
    // handheld (which character, when one is to blame), or empty when it
    // can. Names are never rewritten.
    static QString Problem(const QString &name, const QString &folder, const QString &extension);
    // The same for a macro section's file.
    static QString MacroSectionProblem(const QString &name);

    // The handheld's file names ignore case: names with one key are one file.
    static QString FileKey(const QString &name);
    static bool SameFile(const QString &a, const QString &b) { return FileKey(a) == FileKey(b); }
    // Why `name` cannot be a file beside `other`, which has the same key.
    static QString SameFileProblem(const QString &name, const QString &other);
};
