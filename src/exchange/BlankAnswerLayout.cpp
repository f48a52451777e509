/*
 * Builds the fixed answer part of a blank form for each question type code as a list of steps,
 * then replays those steps on the word engine. Steps picks the layout: codes that
 * IsMultipleChoiceCode accepts get one check box step per choice; the codes in the switch get
 * hand-built boxes, captions and underscore lines; every other code gets three blank paragraph
 * ends. WriteBlankAnswerLayout walks the steps in order. For each step it inserts the check box
 * first, then pastes that step's texts through the cleared editor, so each caption lands just
 * after its box. The helpers above Steps build the repeated blanks, rules and per-type blocks.
 */
#include "BlankAnswerLayout.h"

#include "documents/RtfEditor.h"
#include "documents/WordEngine.h"
#include "projects/SQuestion.h"
#include "questionnaires/QuestionTypes.h"

namespace {
using Step = BlankAnswerLayout::Step;

// n spaces, used to push the next caption along the same line, as in "Yes" followed by 27 spaces
// in case 2.
QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// n underscores, a blank to be filled in by hand; line(8) is the short blank after a count or
// value.
QString line(int n)
{
    return QString(n, QLatin1Char('_'));
}

// The rule followed by one, two or three blank paragraph ends.
QString r1() { return BlankAnswerLayout::Rule + QStringLiteral(" \r"); }
QString r2() { return BlankAnswerLayout::Rule + QStringLiteral(" \r \r"); }
QString r3() { return BlankAnswerLayout::Rule + QStringLiteral(" \r \r \r"); }

// A box step puts a form check box before its texts, and a paste step has no box. Both give Step a
// non-empty text list.
Step box(const QStringList &texts) { return Step{true, texts}; }
Step paste(const QStringList &texts) { return Step{false, texts}; }

// The closing caption and rule that most choice layouts end with.
QStringList closing(const QString &last, const QString &caption)
{
    // The caption gets its own paragraph after the last choice, and r3() then closes the layout
    // with the rule and three blank paragraph ends.
    return {last, caption, r3()};
}

// Reads the first `choices` entries of question.MultipleAnswer, one box step each. For example,
// with choices 3 the steps end with r2(), r2() and r3().
std::vector<Step> multipleChoice(const SQuestion &question, int choices)
{
    std::vector<Step> steps;
    for (int u = 0; u < choices; ++u)
        steps.push_back(box({question.MultipleAnswer[size_t(u)], QStringLiteral("\r"), u + 1 < choices ? r2() : r3()}));
    return steps;
}

// A count line, then six blocks of contents/age/size and location blanks.
QStringList storageTanks()
{
    QStringList texts{QStringLiteral("Number of Storage Tanks: ") + line(8) + QStringLiteral(" \r \r")};
    for (int tank = 1; tank <= 6; ++tank) {
        texts << QStringLiteral("Contents: ") + line(8) + QStringLiteral("   Age: ") + line(8) + QStringLiteral("   Size: ")
                     + line(8) + QStringLiteral("\r");
        // Only the sixth tank's location line ends with three blank ends, which closes the layout.
        texts << QStringLiteral("Location: ") + line(51) + (tank < 6 ? QStringLiteral(" \r \r") : QStringLiteral(" \r \r \r"));
    }
    return texts;
}

QStringList wells()
{
    // Four well kinds, each a count line followed by an additional-information blank. Only the
    // last of these has three blank ends.
    const QString more = QStringLiteral("Additional Information: ") + line(45);
    const QString count = QStringLiteral(": ") + line(8) + QStringLiteral(" \r");
    return {QStringLiteral("Number of Potable Wells") + count,       more + QStringLiteral(" \r \r"),
            QStringLiteral("Number of Irrigation Wells") + count,    more + QStringLiteral(" \r \r"),
            QStringLiteral("Number of Industrial Wells") + count,    more + QStringLiteral(" \r \r"),
            QStringLiteral("Number of Abandoned Wells") + count,     more + QStringLiteral(" \r \r \r")};
}

// A count line, then six blocks of serial/sticker, location and additional-information lines; only
// the sixth block ends with three blank ends.
QStringList pcbs()
{
    QStringList texts{QStringLiteral("Number: ") + line(8) + QStringLiteral(" \r \r")};
    for (int pcb = 1; pcb <= 6; ++pcb) {
        texts << QStringLiteral("Serial Number: ") + line(8) + QStringLiteral("  PCB Sticker: ") + line(25)
                     + QStringLiteral(" \r");
        texts << QStringLiteral("Location: ") + line(55) + QStringLiteral(" \r");
        texts << QStringLiteral("Additional Information: ") + line(45)
                     + (pcb < 6 ? QStringLiteral(" \r \r") : QStringLiteral(" \r \r \r"));
    }
    return texts;
}

// Unlike the tanks and PCBs, every one of the six building blocks ends with three blank ends.
QStringList buildings()
{
    QStringList texts{QStringLiteral("Number of Buildings: ") + line(8) + QStringLiteral(" \r \r")};
    for (int building = 1; building <= 6; ++building) {
        texts << QStringLiteral("Age: ") + line(8) + QStringLiteral("   No. of Stories: ") + line(8) + QStringLiteral(" \r");
        texts << QStringLiteral("Building Usage: ") + line(51) + QStringLiteral(" \r");
        texts << QStringLiteral("Construction: ") + line(53) + QStringLiteral(" \r \r \r");
    }
    return texts;
}

// Five property names, each on its own line. A rule with two blank ends goes between names, and a
// rule with three goes after the last name.
QStringList propertyUses()
{
    QStringList texts;
    const char *const names[] = {"Property", "Adjoining North Property", "Adjoining South Property",
                                 "Adjoining East Property", "Adjoining West Property"};
    for (const char *name : names) {
        // Because of the isEmpty test the r2() rule only goes between names, never before the
        // first one.
        if (!texts.isEmpty())
            texts << r2();
        texts << QLatin1String(name) + QStringLiteral(" \r ");
    }
    texts << r3();
    return texts;
}
} // namespace

const QString BlankAnswerLayout::Rule = QString(67, QLatin1Char('_'));

// Multiple-choice codes are answered before the switch, so their layouts never depend on the case
// labels below.
std::vector<BlankAnswerLayout::Step> BlankAnswerLayout::Steps(int typeCode, const SQuestion &question)
{
    const QString info = QStringLiteral("Additional Information \r");
    if (IsMultipleChoiceCode(typeCode))
        return multipleChoice(question, MultipleChoiceCount(typeCode));
    switch (typeCode) {
    case 1:
        // Yes and No boxes; the additional-information caption follows the No line.
        return {box({QStringLiteral("Yes \r")}), box(closing(QStringLiteral("No \r\r"), info))};
    case 2:
        // A heading line with three property columns, pasted without a box. Its seven trailing
        // spaces indent the row of boxes below it. The padded Yes and No captions place the boxes
        // under each column, and the next seven spaces indent the No row the same way.
        return {paste({QStringLiteral("Subject Property") + blanks(6) + QStringLiteral("Surrounding Property") + blanks(5)
                       + QStringLiteral("Adjoining Property \r") + blanks(7)}),
                box({QStringLiteral("Yes") + blanks(27)}),
                box({QStringLiteral("Yes") + blanks(26)}),
                box({QStringLiteral("Yes \r") + blanks(7)}),
                box({QStringLiteral("No") + blanks(29)}),
                box({QStringLiteral("No") + blanks(28)}),
                box(closing(QStringLiteral("No \r \r"), info))};
    case 4:
        return {box({QStringLiteral("Yes \r")}), box({QStringLiteral("No \r")}),
                box(closing(QStringLiteral("Suspected \r\r"), info))};
    case 5:
        return {paste(closing(QStringLiteral("Value: ") + line(8) + QStringLiteral(" \r \r"), info))};
    case 6:
        return {paste(storageTanks())};
    case 7:
        return {box({QStringLiteral("Yes \r")}), box({QStringLiteral("No \r")}),
                box(closing(QStringLiteral("Suspected \r\r"), QStringLiteral("If yes explain: \r")))};
    case 8:
        // Nothing to tick: a rule with one blank end, then the closing rule.
        return {paste({r1(), r3()})};
    case 9:
        return {paste(wells())};
    case 11:
        return {paste(pcbs())};
    case 14:
        return {box({QStringLiteral("Yes \r")}), box({QStringLiteral("No \r")}), box({QStringLiteral("Unkownn \r")}),
                box(closing(QStringLiteral("NA \r\r"), info))};
    case 15:
        return {box({QStringLiteral("Residential") + blanks(22)}),
                box({QStringLiteral("Commercial \r")}),
                box({QStringLiteral("Light Industrial") + blanks(16)}),
                box({QStringLiteral("Warehouse \r")}),
                box({QStringLiteral("Strip Mall") + blanks(25)}),
                box({QStringLiteral("Manufacturing \r")}),
                box({QStringLiteral("Office") + blanks(30)}),
                box({QStringLiteral("Retail \r")}),
                box({QStringLiteral("Heavy Industrial") + blanks(14)}),
                box(closing(QStringLiteral("Shopping Center \r\r"), QStringLiteral("General Site Description \r")))};
    case 16:
        return {paste(buildings())};
    case 17:
        return {paste(closing(QStringLiteral("Value: ") + line(8) + QStringLiteral("   Units: ") + line(8)
                                  + QStringLiteral(" \r \r"),
                              info))};
    case 19:
        return {box({QStringLiteral("Yes \r")}),
                box(closing(QStringLiteral("No \r\r"), QStringLiteral("If yes describe: \r")))};
    case 20:
        // Same grid as case 2, but with two columns: subject and adjoining property.
        return {paste({QStringLiteral("Subject Property") + blanks(6) + QStringLiteral("Adjoining Property \r") + blanks(7)}),
                box({QStringLiteral("Yes") + blanks(27)}),
                box({QStringLiteral("Yes \r") + blanks(7)}),
                box({QStringLiteral("No") + blanks(29)}),
                box(closing(QStringLiteral("No \r \r"), info))};
    case 21:
        return {paste(propertyUses())};
    default:
        // Any other code leaves three blank paragraph ends to write on.
        return {paste({QStringLiteral("\r \r \r")})};
    }
}

void BlankAnswerLayout::WriteBlankAnswerLayout(WordEngine &engine, RtfEditor &editor, int typeCode,
                                               const SQuestion &question)
{
    // The steps are built anew on every call, so nothing is kept between questions.
    for (const Step &step : Steps(typeCode, question)) {
        // The box goes in before the texts, so the pasted caption follows it at the insertion
        // point.
        if (step.checkBox)
            engine.CheckBoxFormField();
        // A step with no texts pastes nothing; the header says such a step only adds its check
        // box.
        if (step.texts.isEmpty())
            continue;
        // Clearing first keeps the previous step's texts out of this paste.
        editor.Clear();
        for (const QString &text : step.texts)
            editor.InputString(text);
        // The editor's RTF of the typed texts goes into the engine's clipboard slot and is then
        // pasted at the insertion point.
        engine.SetClipboardRtf(editor.CopyToClipboard());
        engine.EditPaste();
    }
}
