#include "MergeFieldValues.h"


#include "documents/RtfText.h"
#include "documents/RtfTokenizer.h"
#include "platform/Cp1252.h"
#include "projects/ResponseClass.h"
#include "questionnaires/QuestionTypes.h"

#include <string_view>
#include <vector>

const std::array<const char *, 10> MergeFieldValues::PropertyUseNames = {
    "Residential", "Light Industrial", "Strip Mall", "Office",    "Heavy Industrial",
    "Commercial",  "Warehouse",        "Manufacturing", "Retail", "Shopping Center",
};

namespace {
const QString kMergeField = QStringLiteral("MERGEFIELD");

// A field group met while reading: where it starts and, once its
// instruction group has closed, what the instruction says.
struct OpenField {
    qsizetype start = 0;
    int depth = 0;         // the tokenizer's depth inside the field group
    int instDepth = -1;    // depth inside its instruction group while reading it
    bool instDone = false;
    QString instruction;
};

bool isMergeInstruction(QStringView instruction)
{
    const QStringView t = instruction.trimmed();
    return t.startsWith(kMergeField) && (t.size() == kMergeField.size() || t[kMergeField.size()].isSpace()
                                         || t[kMergeField.size()] == u'"');
}

void appendText(QString &to, const RtfToken &t)
{
    switch (t.type) {
    case RtfToken::Text: {
        // Decoded in place: an instruction's text comes a run at a time.
        const qsizetype at = to.size();
        to.resize(at + qsizetype(t.data.size()));
        QChar *out = to.data() + at;
        for (char c : t.data)
            *out++ = QChar(Cp1252::Decode(static_cast<unsigned char>(c)));
        break;
    }
    case RtfToken::HexByte:
        to += QChar(Cp1252::Decode(t.byte));
        break;
    case RtfToken::Unicode:
        to += QString::fromUcs4(&t.codePoint, 1);
        break;
    case RtfToken::ControlSymbol:
        if (t.symbol == '\\' || t.symbol == '{' || t.symbol == '}')
            to += QLatin1Char(t.symbol);
        else if (t.symbol == '~')
            to += u' ';
        break;
    default:
        break;
    }
}

// Reads the field groups of a text from `from` on, collecting each one's
// instruction, until the first merge field's group closes.
struct FieldScan {
    QByteArrayView text;
    qsizetype from = 0;

    // True with the field's byte range when a merge field's group closed;
    // false at the end of the text, with `found` telling whether a merge
    // field had begun.
    bool run(qsizetype &start, qsizetype &end, bool &found, QString *instruction = nullptr)
    {
        found = false;
        RtfLimits limits;
        RtfTokenizer tok(text.sliced(from), limits);
        std::vector<OpenField> open;
        bool groupJustOpened = false;
        qsizetype groupOffset = 0;
        int mergeAt = -1; // index into `open` of the merge field being finished
        bool starSeen = false;
        for (;;) {
            const RtfToken t = tok.Next();
            if (t.type == RtfToken::End || t.type == RtfToken::Error) {
                // A merge field cut off inside its instruction has begun too.
                for (const auto &f : open)
                    if (f.instDepth > 0 && isMergeInstruction(f.instruction))
                        found = true;
                return false;
            }
            const int depth = tok.Depth();
            if (t.type == RtfToken::GroupStart) {
                groupJustOpened = true;
                starSeen = false;
                groupOffset = t.offset;
                continue;
            }
            const bool firstInGroup = groupJustOpened;
            groupJustOpened = false;
            if (t.type == RtfToken::GroupEnd) {
                starSeen = false;
                // `depth` is now one less than inside the closed group.
                for (auto &f : open)
                    if (f.instDepth > depth && !f.instDone) {
                        f.instDone = true;
                        f.instDepth = -1;
                        if (mergeAt < 0 && isMergeInstruction(f.instruction)) {
                            mergeAt = int(&f - open.data());
                            found = true;
                        }
                    }
                while (!open.empty() && open.back().depth > depth) {
                    if (mergeAt == int(open.size()) - 1) {
                        start = from + open.back().start;
                        end = from + t.end;
                        if (instruction)
                            *instruction = open.back().instruction;
                        return true;
                    }
                    open.pop_back();
                }
                continue;
            }
            if (t.type == RtfToken::ControlSymbol && t.symbol == '*' && firstInGroup) {
                starSeen = true;
                groupJustOpened = true; // the destination's word still counts as first
                continue;
            }
            if (t.type == RtfToken::ControlWord && firstInGroup) {
                if (t.data == "field" && !starSeen) {
                    OpenField f;
                    f.start = groupOffset;
                    f.depth = depth;
                    open.push_back(f);
                    starSeen = false;
                    continue;
                }
                if (t.data == "fldinst" && !open.empty() && open.back().depth == depth - 1
                    && !open.back().instDone && open.back().instDepth < 0) {
                    open.back().instDepth = depth;
                    starSeen = false;
                    continue;
                }
            }
            starSeen = false;
            for (auto &f : open)
                if (f.instDepth > 0 && depth >= f.instDepth)
                    appendText(f.instruction, t);
        }
    }
};

// The instruction of the first field of a group's text.
QString firstInstruction(QByteArrayView group)
{
    RtfTokenizer tok(group);
    int fieldDepth = -1;
    int instDepth = -1;
    bool justOpened = false;
    bool star = false;
    QString instruction;
    for (;;) {
        const RtfToken t = tok.Next();
        if (t.type == RtfToken::End || t.type == RtfToken::Error)
            return instruction;
        const int depth = tok.Depth();
        if (t.type == RtfToken::GroupStart) {
            justOpened = true;
            star = false;
            continue;
        }
        const bool first = justOpened;
        justOpened = false;
        if (t.type == RtfToken::GroupEnd) {
            if (instDepth >= 0 && depth < instDepth)
                return instruction;
            continue;
        }
        if (instDepth >= 0) {
            appendText(instruction, t);
            continue;
        }
        if (first && t.type == RtfToken::ControlSymbol && t.symbol == '*') {
            star = true;
            justOpened = true;
            continue;
        }
        if (first && t.type == RtfToken::ControlWord) {
            if (t.data == "field" && fieldDepth < 0 && !star)
                fieldDepth = depth;
            else if (t.data == "fldinst" && fieldDepth >= 0 && depth == fieldDepth + 1)
                instDepth = depth;
        }
        star = false;
    }
}

// The field's name in a merge-field instruction, without quotes; empty when
// the instruction is no merge field's.
QString nameOfInstruction(const QString &raw)
{
    // Views until the name itself: this runs for every field of a merge.
    const QStringView instruction = QStringView(raw).trimmed();
    if (!isMergeInstruction(instruction))
        return QString();
    const QStringView rest = instruction.sliced(kMergeField.size()).trimmed();
    if (rest.startsWith(u'"')) {
        const qsizetype close = rest.indexOf(u'"', 1);
        return (close < 0 ? rest.sliced(1) : rest.sliced(1, close - 1)).toString();
    }
    qsizetype i = 0;
    while (i < rest.size() && !rest[i].isSpace())
        ++i;
    return rest.left(i).toString();
}

QString intText(qint32 value)
{
    return QString::number(value);
}
} // namespace

QByteArray MergeFieldValues::FindMergeField(QByteArrayView text, qsizetype &start, qsizetype &length, qsizetype from)
{
    return findField(text, start, length, from, nullptr);
}

QByteArray MergeFieldValues::FindMergeField(QByteArrayView text, qsizetype &start, qsizetype &length, qsizetype from,
                                            QString &name)
{
    QString instruction;
    QByteArray group = findField(text, start, length, from, &instruction);
    name = group.isEmpty() ? QString() : nameOfInstruction(instruction);
    return group;
}

QByteArray MergeFieldValues::findField(QByteArrayView text, qsizetype &start, qsizetype &length, qsizetype from,
                                       QString *instruction)
{
    if (from < 0)
        from = 0;
    if (from > text.size())
        return QByteArray();
    // A field group opens with the control word \field, which is never
    // escaped: without those bytes there is nothing to read (most report
    // texts, and every text's rest after its last field).
    const std::string_view rest(text.data() + from, size_t(text.size() - from));
    if (rest.find("\\field") == std::string_view::npos)
        return QByteArray();
    FieldScan scan{text, from};
    qsizetype s = 0;
    qsizetype e = 0;
    bool found = false;
    if (scan.run(s, e, found, instruction)) {
        start = s;
        length = e - s;
        return text.sliced(s, length - 1).toByteArray();
    }
    if (found) {
        start = 0;
        length = 0;
    }
    return QByteArray();
}

void MergeFieldValues::ReplaceMergeFields(QByteArray &text, const FieldValue &valueOf)
{
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype start = 0;
        qsizetype length = 0;
        QString name;
        if (FindMergeField(text, start, length, from, name).isEmpty() || length <= 0)
            break;
        const QByteArray value = valueOf(name, MergeValue::NeedsBlankAfter(text, start + length));
        text.replace(start, length, value);
        from = start + value.size();
    }
}

QString MergeFieldValues::ExtractMergeFieldName(QByteArrayView group)
{
    return nameOfInstruction(firstInstruction(group));
}

int MergeFieldValues::MatchMergeFieldName(const QString &name)
{
    const qsizetype length = name.size();
    for (int i = 0; i < MergeFieldCount; ++i) {
        const QLatin1String entry(MergeFieldNameTable[size_t(i)]);
        const qsizetype n = entry.size();
        if (length - n > 2 || n - length > 2)
            continue;
        qsizetype count = 0;
        for (qsizetype c = 0; c < length && c < n; ++c)
            if (name[c] == QLatin1Char(entry[c]))
                ++count;
        if (count * 100 >= 91 * n)
            return i;
    }
    return -1;
}

MergeValue MergeFieldValues::FormatMergeValue(const SurveyResponse &response, int index)
{
    if (!response.Answer || !response.Question)
        return MergeValue();
    return FormatMergeValue(response.Question->Type, *response.Answer, index);
}

int MergeFieldValues::ResponseFieldIndex(int index, qint32 type, int response)
{
    if (index < 0)
        return index;
    // By the Type's low 16 bits, as the report text's fields are expanded.
    if (IsMultipleChoiceCode(QuestionTypeBits(type)))
        return index + 10 + response;
    return index;
}

MergeValue MergeFieldValues::FormatMergeValue(qint32 questionType, const SAnswer &row, int index)
{
    const int type = QuestionTypeCode(questionType);
    if (IsRepeatedGroupCode(type) && row.InstanceCount == 0)
        return MergeValue();
    const auto &s = row.Strings;
    const auto &n = row.Ints;
    switch (index) {
    case 0: case 1: case 2: case 6: case 12: case 28:
        return MergeValue::FromText(s[0]);
    case 7: case 10: case 11: case 13: case 29:
        return MergeValue::FromText(s[1]);
    case 14: case 24: case 25: case 30: case 33:
        return MergeValue::FromText(s[2]);
    case 15: case 27: case 31: case 32:
        return MergeValue::FromText(s[3]);
    case 16: case 21:
        return MergeValue::FromText(s[4]);
    case 3: case 8: case 9: case 17: case 22:
        return MergeValue::FromText(intText(n[0]));
    case 4:
        return MergeValue::FromText(intText(type == BuildingsType ? n[2] : n[1]));
    case 5: case 18:
        return MergeValue::FromText(intText(n[1]));
    case 19: case 23:
        return MergeValue::FromText(intText(n[2]));
    case 20:
        return MergeValue::FromText(intText(n[3]));
    case PropertyUseListIndex:
        return MergeValue::FromRtf(PropertyUseList(row.Bools));
    default:
        return MergeValue(); // 26 ("-") and unknown indexes
    }
}

QByteArray MergeFieldValues::PropertyUseList(const std::array<bool, 10> &flags)
{
    // The numbers are the items' own text, so every reader shows them; each
    // item sets its paragraph afresh, so nothing adds up from line to line.
    QByteArray out("\\endnhere\\sectdefaultcl{\\pard{");
    int number = 0;
    for (size_t j = 0; j < flags.size(); ++j) {
        if (!flags[j])
            continue;
        ++number;
        out += "\\pard\\ql\\li360\\fi-360\\ri0\\sb0\\sa0 " + QByteArray::number(number) + ".\\tab ";
        out += PropertyUseNames[j];
        out += "\\par\r\n";
    }
    out += "}}";
    return out;
}
