#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class QWidget;

// How the survey window binds the controls of an answer panel to the slots
// of an answer: by component name alone. The first letter says what kind of
// control it is and which slot family it holds (case matters), the digit
// that ends the name is the slot. Only the panel's direct children are bound,
// in child order.
class AnswerBinding
{
public:
    enum class Rule : char {
        None = 0,
        Memo = 'A',       // Strings[d]
        Check = 'B',      // Bools[d]; caption from multiple-choice text d
        Edit = 'E',       // Strings[d]
        RadioGroup = 'G', // Bools[d]: item 0 when set
        Combo = 'M',      // Strings[d]
        Number = 'N',     // Ints[d] as decimal text
        RadioPanel = 'R', // the radio buttons, by type
        Tabs = 'T',       // the panel's repeated-group tabs
        UpDown = 'U',     // shows Ints[d]; stores nothing
        Static = 'x',     // the question's text
    };

    struct Entry
    {
        QWidget *Control = nullptr;
        Rule Kind = Rule::None;
        int Slot = -1; // the final digit, -1 when the name ends otherwise
    };

    static Rule RuleOf(const QString &name);
    static int SlotOf(const QString &name);
    // The bound direct children of a panel in child order; controls without
    // a rule are left out.
    static std::vector<Entry> Build(const QWidget &panel);
    // Whether a slot number fits the family the rule binds.
    static bool SlotFits(Rule rule, int slot);

    // The decimal integer at the start of a text (blanks and a sign first),
    // 0 when there is none; saturates at the 32-bit limits.
    static qint32 LeadingInteger(const QString &text);
};
