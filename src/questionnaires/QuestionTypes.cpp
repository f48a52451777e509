/*
 * Constant tables for the question type codes and the lookups over them. Per-code tables are
 * indexed by code minus 1. rowOf and IsQuestionTypeCode reject codes 10 and 18 and anything
 * outside 1 to 21 before any table is read. Response rows and field rows hold a count in column 0,
 * then indexes into ResponseNameTable or MergeFieldNameTable. The editor's combo order is a
 * separate table, mapped in both directions. Merge fields are found by index or by name, ignoring
 * ASCII case.
 */
#include "QuestionTypes.h"

namespace {
// Display names by code; null for the two codes without a type.
const std::array<const char *, QuestionTypeRowCount> TypeNames = {
    "Yes/No",
    "Yes/No for Subject Property/Surrounding Property/Adjoining Property",
    "Multiple Choice (5 Responses)",
    "Yes/No Suspected",
    "Numerical Spin Control",
    "Storage Tanks",
    "Yes/No Suspected. If yes explain",
    "Description",
    "Wells",
    nullptr,
    "PCBs",
    "Multiple Choice (3 Responses)",
    "Multiple Choice (4 Responses)",
    "Yes/No/Unkown/NA",
    "Property Use",
    "Buildings",
    "Size of Property",
    nullptr,
    "Yes/No. If yes describe",
    "Yes/No/Unknown for Subject Property/Adjoining Property",
    "Property Use and Adjoining Property Use",
};

// Row index for a Type value, or -1 when its code has no row.
int rowOf(qint32 type)
{
    // Only the low byte counts, so the section-replacement flag is ignored: 0x10006 gives code 6
    // and row 5.
    const int code = QuestionTypeCode(type);
    return IsQuestionTypeCode(code) ? code - 1 : -1;
}
} // namespace

// Combo position to code, holding each of the 19 codes that have a type once, in menu order:
// position 1 is code 14.
const std::array<qint32, QuestionTypeComboCount> QuestionTypeCodes = {
    1, 14, 4, 7, 19, 20, 2, 12, 13, 3, 5, 8, 15, 21, 17, 16, 6, 9, 11,
};

const std::array<const char *, ResponseNameCount> ResponseNameTable = {
    "Yes",
    "No",
    "Suspected",
    "*",
    "Subject Property - Yes",
    "Subject Property - No",
    "Adjoining Property - Yes",
    "Adjoining Property - No",
    "Surrounding Property - Yes",
    "Surrounding Property - No",
    "Unknown",
    "N/A",
    "General",
    "On-Site: Yes",
    "On-Site: No",
    "Off-Site: Yes",
    "Off-Site: No",
    "Subject Property - Unknown",
    "Adjoining Property - Unknown",
};

// Rows for codes 10 and 18 are all zeros. Row 13 (code 14) reads {4, 0, 1, 10, 11}, which gives
// four responses: Yes, No, Unknown and N/A.
const std::array<std::array<qint32, 7>, QuestionTypeRowCount> QuestionTypeResponses = {{
    {2, 0, 1, 0, 0, 0, 0},   // 1
    {6, 4, 5, 6, 7, 8, 9},   // 2
    {5, 3, 3, 3, 3, 3, 0},   // 3
    {3, 0, 1, 2, 0, 0, 0},   // 4
    {1, 12, 0, 0, 0, 0, 0},  // 5
    {1, 12, 0, 0, 0, 0, 0},  // 6
    {3, 0, 1, 2, 0, 0, 0},   // 7
    {1, 12, 0, 0, 0, 0, 0},  // 8
    {1, 12, 0, 0, 0, 0, 0},  // 9
    {0, 0, 0, 0, 0, 0, 0},   // 10
    {1, 12, 0, 0, 0, 0, 0},  // 11
    {3, 3, 3, 3, 0, 0, 0},   // 12
    {4, 3, 3, 3, 3, 0, 0},   // 13
    {4, 0, 1, 10, 11, 0, 0}, // 14
    {1, 12, 0, 0, 0, 0, 0},  // 15
    {1, 12, 0, 0, 0, 0, 0},  // 16
    {1, 12, 0, 0, 0, 0, 0},  // 17
    {0, 0, 0, 0, 0, 0, 0},   // 18
    {2, 0, 1, 0, 0, 0, 0},   // 19
    {6, 4, 5, 17, 6, 7, 18}, // 20
    {1, 12, 0, 0, 0, 0, 0},  // 21
}};

// Entries not written are zero-initialised. Row 15 (code 16) reads {5, 3, 4, 5, 6, 7}, which gives
// Building Number, Age, Number of Stories, Usage and Construction.
const std::array<std::array<qint32, 10>, QuestionTypeRowCount> QuestionTypeFields = {{
    {1, 0},                                   // 1
    {1, 0},                                   // 2
    {1, 2},                                   // 3
    {1, 0},                                   // 4
    {3, 8, 26, 0},                            // 5
    {4, 21, 23, 24, 27},                      // 6
    {1, 1},                                   // 7
    {1, 2},                                   // 8
    {9, 17, 18, 19, 20, 26, 28, 29, 30, 31},  // 9
    {0},                                      // 10
    {4, 11, 25, 27, 0},                       // 11
    {1, 2},                                   // 12
    {1, 2},                                   // 13
    {1, 0},                                   // 14
    {2, 34, 0},                               // 15
    {5, 3, 4, 5, 6, 7},                       // 16
    {4, 0, 26, 9, 10},                        // 17
    {0},                                      // 18
    {1, 2},                                   // 19
    {1, 0},                                   // 20
    {5, 12, 13, 14, 15, 16},                  // 21
}};

const std::array<const char *, MergeFieldCount> MergeFieldNameTable = {
    "Additional Information",
    "Explanation/Description",
    "Description",
    "Building Number",
    "Age",
    "Number of Stories",
    "Usage",
    "Construction",
    "Number",
    "Size",
    "Measure",
    "Serial Number",
    "Property",
    "North",
    "South",
    "East",
    "West",
    "Potable",
    "Irrigation",
    "Industrial",
    "Abandoned",
    "Contents",
    "Number of Tanks",
    "Age",
    "Gallons",
    "PCB Label",
    "-",
    "Location",
    "Additional Information [Potable]",
    "Additional Information [Irrigation]",
    "Additional Information [Industrial]",
    "Additional Information [Abandoned]",
    "PCB [Off-site]",
    "Serial Number [Off-site]",
    "Property Use List",
};

namespace {
// These counts equal the response counts in rows 3, 12 and 13 of QuestionTypeResponses (5, 3 and
// 4). Every other code stores no multiple-choice texts.
int multipleChoiceTexts(int code)
{
    switch (code) {
    case 3:
        return 5;
    case 12:
        return 3;
    case 13:
        return 4;
    default:
        return 0;
    }
}
} // namespace

// This is the gate in front of every per-code table. Codes 10 and 18 have a null name and zeroed
// rows, so they count as unknown.
bool IsQuestionTypeCode(int code)
{
    return code >= 1 && code <= QuestionTypeRowCount && code != 10 && code != 18;
}

bool IsValidQuestionType(qint32 type)
{
    // Any set bit other than the low 16 and bit 16 rejects the value. 0x20001 fails here, while
    // 0x10001 goes on to the code check.
    if (type & ~(SectionReplacementFlag | 0xFFFF))
        return false;
    // The check uses the low 16 bits, not the low byte. So 0x0101 reads as code 257 and fails,
    // even though its low byte is 1.
    return IsQuestionTypeCode(QuestionTypeBits(type));
}

QString QuestionTypeName(int code)
{
    if (!IsQuestionTypeCode(code))
        return QString();
    // The only null names sit at codes 10 and 18, and the check above excludes both, so fromLatin1
    // never gets null here.
    return QString::fromLatin1(TypeNames[size_t(code - 1)]);
}

bool IsMultipleChoiceCode(int code)
{
    return multipleChoiceTexts(code) != 0;
}

int MultipleChoiceCount(qint32 type)
{
    // The flag at bit 16 is dropped, but bits 8 to 15 are kept. So 0x10003 gives 5, while 0x0103
    // gives 0.
    return multipleChoiceTexts(QuestionTypeBits(type));
}

qint32 QuestionTypeCodeAt(int position)
{
    if (position < 0 || position >= QuestionTypeComboCount)
        return 0;
    return QuestionTypeCodes[size_t(position)];
}

int QuestionTypePosition(qint32 code)
{
    for (int i = 0; i < QuestionTypeComboCount; ++i)
        if (QuestionTypeCodes[size_t(i)] == code)
            return i;
    return 0;
}

int ResponseCount(qint32 type)
{
    const int row = rowOf(type);
    return row < 0 ? 0 : QuestionTypeResponses[size_t(row)][0];
}

QString ResponseName(qint32 type, int response)
{
    const int row = rowOf(type);
    // The response index is bounded by the row's own count, so the read below never reaches the
    // zero padding that follows a row's real entries.
    if (row < 0 || response < 0 || response >= QuestionTypeResponses[size_t(row)][0])
        return QString();
    // Column 0 holds the count, so response r reads column r + 1. For type 2, response 2 reads
    // column 3, which is index 6, "Adjoining Property - Yes".
    return QString::fromLatin1(ResponseNameTable[size_t(QuestionTypeResponses[size_t(row)][size_t(response) + 1])]);
}

bool LookupMergeField(int index, QString &name)
{
    if (index < 0 || index >= MergeFieldCount)
        return false;
    name = QString::fromLatin1(MergeFieldNameTable[size_t(index)]);
    return true;
}

bool LookupMergeField(const QString &name, int &index)
{
    // The first match wins, so "AGE" gives index 4, never the second "Age" at 23.
    for (int i = 0; i < MergeFieldCount; ++i) {
        // ASCII case only, as the names are plain ASCII.
        const QLatin1String entry(MergeFieldNameTable[size_t(i)]);
        // A length mismatch can never be a match, so those entries are skipped before any
        // character is compared.
        if (name.size() != entry.size())
            continue;
        bool equal = true;
        for (qsizetype k = 0; k < name.size() && equal; ++k) {
            char16_t a = name.at(k).unicode();
            // Table characters are widened from Latin-1. Only A to Z are folded, by adding 32, so
            // "building NUMBER" matches index 3, while non-ASCII letters must match exactly.
            char16_t b = char16_t(uchar(entry.at(k).toLatin1()));
            if (a >= 'A' && a <= 'Z')
                a = char16_t(a + 32);
            if (b >= 'A' && b <= 'Z')
                b = char16_t(b + 32);
            equal = a == b;
        }
        if (equal) {
            index = i;
            return true;
        }
    }
    return false;
}

// The argument is a row, not a type code, and no flag is masked off. Row 0 gives "Yes,No,", and
// rows 9 and 17 give an empty string because their count is 0.
QString GetResponseNames(int row)
{
    QString out;
    if (row < 0 || row >= QuestionTypeRowCount)
        return out;
    const auto &responses = QuestionTypeResponses[size_t(row)];
    for (int i = 0; i < responses[0]; ++i) {
        out += QString::fromLatin1(ResponseNameTable[size_t(responses[size_t(i) + 1])]);
        out += QLatin1Char(',');
    }
    return out;
}
