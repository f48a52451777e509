// The report's merge-field expansion and answer rewriting over arbitrary
// report texts (as imported ".rpt" files bring them) and heading fragments
// (from users' templates). The input is a report text, a zero byte and a
// heading. Nothing may crash or run on without end; a report text the strict
// reader accepts stays readable whatever values its fields take, and so does
// a heading after the answer went in. Each property is checked once per input.
#include "RtfFuzzTarget.h"
#include "documents/RtfReader.h"
#include "exchange/AnswerRtf.h"
#include "exchange/MergeFieldExpansion.h"
#include "projects/MergeFieldValues.h"
#include "projects/ResponseClass.h"
#include "questionnaires/QuestionTypes.h"

#include <QByteArray>
#include <cstdint>

namespace {
bool readsStrictly(const QByteArray &rtf)
{
    return RtfReader::Parse(rtf).has_value();
}

// Every merge field of the text replaced by the value of field `index`.
QByteArray expand(const QByteArray &text, const SurveyResponse &view, int index)
{
    QByteArray out = text;
    qsizetype start = 0, length = 0, from = 0;
    for (int guard = 0;; ++guard) {
        fuzzCheck(guard <= text.size(), "field search does not end", text);
        const QByteArray group = MergeFieldValues::FindMergeField(out, start, length, from);
        if (group.isEmpty())
            break;
        fuzzCheck(start >= from && length > 0 && start + length <= out.size(), "field range outside the text", text);
        (void)MergeFieldValues::MatchMergeFieldName(MergeFieldValues::ExtractMergeFieldName(group));
        const QByteArray value = MergeFieldValues::FormatMergeValue(view, index).ToRtf();
        out.replace(start, length, value);
        from = start + value.size();
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    addRtfFuzzerFlags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0; // longer texts find nothing shorter ones do not, only slowly
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QByteArray report = zero < 0 ? input : input.first(zero);
    const QByteArray heading = zero < 0 ? QByteArray() : input.sliced(zero + 1);

    SQuestion question;
    question.Type = size > 0 ? data[0] % 23 : 0;
    SAnswer answer;
    answer.Strings = {QStringLiteral("{\\}"), QStringLiteral("caf\u00e9\r\nline"), QStringLiteral("MERGEFIELD Age"),
                      QStringLiteral("\\par"), QStringLiteral("x")};
    answer.Ints = {-1, 2147483647, -2147483647 - 1, 0, 7};
    for (size_t j = 0; j < answer.Bools.size(); ++j)
        answer.Bools[j] = (size >> j) & 1;
    answer.InstanceCount = 1;
    answer.Instances.resize(1);
    const SurveyResponse view{&answer, &question, 1};

    // One field's value per input, chosen by the input (the mutations reach
    // every one), checked once; the third field's text goes on below.
    const bool reportReads = readsStrictly(report);
    const int chosen = size > 2 ? data[2] % MergeFieldCount : 0;
    const QByteArray e = expand(report, view, chosen);
    fuzzCheck(!reportReads || readsStrictly(e), "expanded report text does not read", report);
    const QByteArray expanded = chosen == 2 ? e : expand(report, view, 2);

    const bool headingReads = readsStrictly(heading);
    for (int flags = 0; flags < 4; ++flags) {
        const bool table = flags & 1;
        const QByteArray out = AnswerRtf::RewriteAnswerRtf(heading, expanded, flags & 2, table, answer);
        fuzzCheck(!headingReads || out.isEmpty() || readsStrictly(out), "rewritten answer does not read", heading);
    }
    // The merge's own expansion: each field takes its own value, markers are
    // cut out of the values, and a choice's fields read their response.
    {
        static MergeFieldExpansion fields;
        SAnswer marked = answer;
        marked.Strings[1] = QStringLiteral("a <<Picture: /p/1.jpg>> b <<File: /f>>\r\n");
        marked.Strings[3] = QStringLiteral("<<File: no end");
        const SurveyResponse markedView{&marked, &question, 1};
        const QByteArray merged = fields.ExpandMergeFields(markedView, QString::fromLatin1(report), size > 1 ? data[1] % 8 : 0,
                                                   question.Type);
        fuzzCheck(fields.ExpandedAttachmentPaths().size() == fields.ExpandedAttachmentIsPicture().size(), "attachment lists differ", report);
        fuzzCheck(!reportReads || readsStrictly(merged), "merge-expanded report text does not read", report);
    }
    const QByteArray row = AnswerRtf::BuildRtfTable({"{ a }", " \\cell {" + report.left(64) + "}"});
    fuzzCheck(!row.isEmpty(), "no table row", report);
    return 0;
}
