#pragma once

#include <QStringList>
#include <vector>

class RtfEditor;
class WordEngine;
struct SQuestion;

// The answer part of a blank questionnaire form: under each question line,
// form check boxes with their captions and lines of underscores to fill in
// by hand, fixed per question type.
class BlankAnswerLayout
{
public:
    // One step of a layout: a check box at the insertion point when
    // `checkBox` is set, then, unless `texts` is empty, one paste of the
    // texts typed one after the other.
    struct Step
    {
        bool checkBox = false;
        QStringList texts;
        bool operator==(const Step &) const = default;
    };

    // The rule that closes most layouts: 67 underscores.
    static const QString Rule;

    // The steps for a type code (the low 16 bits of the question's Type).
    // Only the multiple-choice layouts read the question: their choice texts.
    static std::vector<Step> Steps(int typeCode, const SQuestion &question);

    // Writes the layout at the engine's insertion point. Every paste goes
    // through `editor`, cleared first, so the texts are plain and typed as
    // text: nothing in a choice text can change the document's RTF.
    static void WriteBlankAnswerLayout(WordEngine &engine, RtfEditor &editor, int typeCode,
                                       const SQuestion &question);
};
