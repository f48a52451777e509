#pragma once

#include "MergeValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <functional>

struct SurveyResponse;
struct SAnswer;

// Locating the merge fields of a report text's RTF, naming them, and the
// value each field takes from an answer row.
class MergeFieldValues
{
public:
    // The property use named by flag j of a Property Use answer.
    static const std::array<const char *, 10> PropertyUseNames;
    // The field index whose value is the property-use list.
    static constexpr int PropertyUseListIndex = 34;

    // The first merge-field group of the RTF at or after byte `from`, found by
    // reading the RTF (escaped braces and \bin data are never taken for
    // structure): the group without its closing brace. `start` receives the
    // byte offset of its "{" and `length` its full length, closing brace
    // included. A text without a merge field gives the empty text and leaves
    // both as they were; a merge field whose group never closes gives the
    // empty text with both 0.
    static QByteArray FindMergeField(QByteArrayView text, qsizetype &start, qsizetype &length, qsizetype from = 0);
    // The same, with the field's name (what ExtractMergeFieldName gives for
    // the group) taken from the same reading of the text; empty with the
    // group.
    static QByteArray FindMergeField(QByteArrayView text, qsizetype &start, qsizetype &length, qsizetype from,
                                     QString &name);
    // Puts a value in place of each merge field of a report text's RTF, in
    // order: `valueOf` takes the field's name and whether a text value there
    // needs a blank after it (MergeValue::NeedsBlankAfter), and gives the
    // value's RTF. The text is read on after each value, so nothing a value
    // holds is ever taken for a field.
    using FieldValue = std::function<QByteArray(const QString &name, bool blankAfter)>;
    static void ReplaceMergeFields(QByteArray &text, const FieldValue &valueOf);
    // The field's name from its instruction, without quotes; empty when the
    // group holds no merge-field instruction.
    static QString ExtractMergeFieldName(QByteArrayView group);
    // The index of the first name of the merge-field table that the name
    // matches position by position (same length within 2, at least 91% of the
    // table name's characters equal, with case), or -1.
    static int MatchMergeFieldName(const QString &name);
    // The value of field `index` for the view's answer row; empty for an
    // unknown index, for "-" (26), and for every field of a repeated-group
    // row whose InstanceCount is 0.
    static MergeValue FormatMergeValue(const SurveyResponse &response, int index);
    // The same for an answer row of a question whose Type is `type`.
    static MergeValue FormatMergeValue(qint32 type, const SAnswer &row, int index);
    // The index whose value a field matched as `index` takes in the report
    // text of response number `response` of a question whose Type is `type`:
    // a choice's fields (types 3, 12 and 13) read that response's own strings.
    static int ResponseFieldIndex(int index, qint32 type, int response);

    // The numbered list of the checked property uses (flags 0 to 9), as an
    // RTF fragment that closes every group it opens.
    static QByteArray PropertyUseList(const std::array<bool, 10> &flags);

private:
    static QByteArray findField(QByteArrayView text, qsizetype &start, qsizetype &length, qsizetype from,
                                QString *instruction);
};
