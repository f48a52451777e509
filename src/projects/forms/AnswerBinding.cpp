/*
 * Decodes a control's object name into a binding rule and a slot number, and collects the bound
 * direct children of a panel. Build calls RuleOf, SlotOf and SlotFits in that order. A control is
 * kept only when its first letter is known and its final digit fits the size of its family in
 * AnswerSlot. LeadingInteger turns number text into a 32-bit value, clamping instead of
 * overflowing.
 */
#include "AnswerBinding.h"

#include "projects/AnswerSlot.h"

#include <QWidget>
#include <limits>

AnswerBinding::Rule AnswerBinding::RuleOf(const QString &name)
{
    if (name.isEmpty())
        return Rule::None;
    // Only the first character counts, and case matters: "EName3" gives Edit, while "eName3" gives
    // None.
    switch (name.at(0).unicode()) {
    case 'A': return Rule::Memo;
    case 'B': return Rule::Check;
    case 'E': return Rule::Edit;
    case 'G': return Rule::RadioGroup;
    case 'M': return Rule::Combo;
    case 'N': return Rule::Number;
    case 'R': return Rule::RadioPanel;
    case 'T': return Rule::Tabs;
    case 'U': return Rule::UpDown;
    case 'x': return Rule::Static;
    default: return Rule::None;
    }
}

int AnswerBinding::SlotOf(const QString &name)
{
    if (name.isEmpty())
        return -1;
    const QChar last = name.back();
    // Only the last character counts: "E12" gives slot 2, and "EName" gives -1.
    return last >= QLatin1Char('0') && last <= QLatin1Char('9') ? last.unicode() - '0' : -1;
}

bool AnswerBinding::SlotFits(Rule rule, int slot)
{
    // For the string, integer and flag families, -1 or a digit past the family size fails. Every
    // other rule accepts any slot, -1 included.
    switch (rule) {
    case Rule::Memo:
    case Rule::Edit:
    case Rule::Combo:
        return slot >= 0 && slot < AnswerSlot::StringSlots;
    case Rule::Number:
    case Rule::UpDown:
        return slot >= 0 && slot < AnswerSlot::IntSlots;
    case Rule::Check:
    case Rule::RadioGroup:
        return slot >= 0 && slot < AnswerSlot::BoolSlots;
    default:
        return true;
    }
}

std::vector<AnswerBinding::Entry> AnswerBinding::Build(const QWidget &panel)
{
    std::vector<Entry> entries;
    // children() lists only direct children, so a control inside a nested container on the panel
    // is not bound.
    for (QObject *child : panel.children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        const QString name = widget->objectName();
        const Rule rule = RuleOf(name);
        if (rule == Rule::None)
            continue;
        const int slot = SlotOf(name);
        if (!SlotFits(rule, slot))
            continue;
        entries.push_back(Entry{widget, rule, slot});
    }
    return entries;
}

qint32 AnswerBinding::LeadingInteger(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    // Only spaces and tabs are skipped before the sign.
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // The limit is 2147483648 for a negative number and 2147483647 otherwise. So "-2147483648"
    // parses exactly, and "99999999999" gives 2147483647.
    const qint64 limit = negative ? -qint64(std::numeric_limits<qint32>::min()) : std::numeric_limits<qint32>::max();
    while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > limit)
            value = limit; // keeps reading digits without overflowing
        ++i;
    }
    // Text with no digits after the blanks and sign, such as "abc" or "-", gives 0.
    return qint32(negative ? -value : value);
}
