#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// The question type codes 1 to 21 (no type has the code 10 or 18) and the
// fixed tables that go with them. The tables are constant: row k belongs to
// code k + 1. Every lookup here takes a value as it may come from a database
// or a file and checks it before it indexes a table, so an unknown code gives
// an empty answer instead of a read past the end.

constexpr qint32 SectionReplacementFlag = 0x10000; // bit 16 of tagRQuestion::Type
constexpr int QuestionTypeRowCount = 21;
constexpr int QuestionTypeComboCount = 19;
constexpr int ResponseNameCount = 19;
constexpr int MergeFieldCount = 35;
constexpr int MaxResponses = 6;       // report texts per question
constexpr int MaxMultipleAnswers = 5; // multiple-choice texts per question

// The code as the tables and the answer's rules read it (its report texts,
// codes, rows and field values, the survey window's panel): the low byte of
// a Type value.
inline int QuestionTypeCode(qint32 type) { return type & 0xFF; }
// A Type value without its section-replacement flag: its low 16 bits. What
// the stored multiple-choice texts, the choice of a report text's field
// values and the questionnaire documents go by.
inline int QuestionTypeBits(qint32 type) { return type & 0xFFFF; }

// Codes that rules name on their own.
constexpr int StorageTanksType = 6;
constexpr int PcbsType = 11;
constexpr int PropertyUseType = 15;
constexpr int BuildingsType = 16;
// Multiple Choice with 5, 3 and 4 responses (3, 12, 13): one report text
// and one answer string per chosen response.
bool IsMultipleChoiceCode(int code);
// Storage Tanks, PCBs and Buildings: the answer's rows are its instances.
inline bool IsRepeatedGroupCode(int code)
{
    return code == StorageTanksType || code == PcbsType || code == BuildingsType;
}
// True for the 19 codes that have a type (1 to 21 without 10 and 18).
bool IsQuestionTypeCode(int code);
// True when a Type value as stored is well formed: a known code in the low
// 16 bits and no bit set above them but the section-replacement flag.
bool IsValidQuestionType(qint32 type);

// The display name of a code; empty for an unknown code.
QString QuestionTypeName(int code);
// Multiple-choice texts stored with a question of this Type (with or without
// the section-replacement flag, read by QuestionTypeBits): 5 for code 3, 3
// for 12, 4 for 13, else 0.
int MultipleChoiceCount(qint32 type);

// The question editor's type list: position to code and back. An unknown
// position gives 0; an unknown code gives position 0 ("Yes/No").
extern const std::array<qint32, QuestionTypeComboCount> QuestionTypeCodes;
qint32 QuestionTypeCodeAt(int position);
int QuestionTypePosition(qint32 code);

// Response names; at most 29 characters each.
extern const std::array<const char *, ResponseNameCount> ResponseNameTable;
// Per code: the number of responses (0 to 6) and up to six indexes into
// ResponseNameTable; a response's position is its report-text number.
extern const std::array<std::array<qint32, 7>, QuestionTypeRowCount> QuestionTypeResponses;
// Per code: the number of insert fields (0 to 9) and up to nine indexes into
// MergeFieldNameTable.
extern const std::array<std::array<qint32, 10>, QuestionTypeRowCount> QuestionTypeFields;
// The merge-field names; "Age" stands twice (4 buildings, 23 storage tanks)
// and "-" (26) is a menu separator, no field.
extern const std::array<const char *, MergeFieldCount> MergeFieldNameTable;

// Number of responses of a type (0 for an unknown code) and the name of
// response number `response` (empty when there is none).
int ResponseCount(qint32 type);
QString ResponseName(qint32 type, int response);

// One lookup in both directions over MergeFieldNameTable.
// Direction 1, index to name: `name` receives the name of `index`; false
// (and `name` untouched) for an index outside 0 to 34.
// Direction 0, name to index: the first name equal to `name` without regard
// to ASCII case gives `index`; false (and `index` untouched) when none is.
bool LookupMergeField(int index, QString &name);
bool LookupMergeField(const QString &name, int &index);

// The names of the responses of row `row` (type code minus 1), each followed
// by ","; empty for codes 10 and 18 and for any row outside the table.
QString GetResponseNames(int row);
