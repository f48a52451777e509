#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <vector>

class Database;
class Statement;
class LoadProgress;

// The six report texts of one question, by response number 0 to 5. Each is
// an RTF document as the rich-text editor writes it, or empty.
struct CharPointer
{
    std::array<QString, 6> Texts;
    bool operator==(const CharPointer &) const = default;
};

// The report texts of one questionnaire: one entry per question, in question
// order, and whether any text was edited since loading or saving.
class ReportStream
{
public:
    bool TextsChanged = false;

    // Fills the entries from table Reports: entry q holds the rows whose
    // QuestionNum is q, each text placed by its AnswerNum. `questionCount`
    // is the questionnaire's own question count, so a missing row leaves an
    // empty text instead of shifting or dropping later questions.
    void LoadReportTexts(Database &db, const QString &name, int questionCount, LoadProgress *progress = nullptr);
    // The same, with entry i taken from the rows of stored QuestionNum
    // questionNums[i] (the loader's order when stored numbers have gaps).
    // A number that appears twice gets its texts only the first time.
    void LoadReportTexts(Database &db, const QString &name, const std::vector<qint32> &questionNums,
                         LoadProgress *progress = nullptr);
    // Entries first to last - 1 of that load alone, read from their own rows;
    // the entries grow to the numbers' count and the others stay as they
    // are. Refused (false, nothing read) unless the numbers rise strictly,
    // as the questionnaire stores them.
    bool LoadReportTexts(Database &db, const QString &name, const std::vector<qint32> &questionNums, int first,
                         int last);
    // Whether the numbers rise strictly, as the ranged load needs them.
    static bool NumbersRise(const std::vector<qint32> &questionNums);
    // The ranged load for numbers the caller has found rising (a caller that
    // loads block after block checks them once, not at every block).
    void LoadRisingReportTexts(Database &db, const QString &name, const std::vector<qint32> &questionNums, int first,
                               int last);

    // A negative q or a gives a null text. Otherwise the entries are first
    // extended to q + 1; a above 5 gives an empty text.
    QString GetReportText(int q, int a);
    // Stores an edited text after removing emptied merge fields and cutting
    // what follows the last "}". Returns whether it differed and was stored.
    bool SetReportText(int q, int a, const QString &text);
    bool ReportTextsDiffer(int q, int a, const QString &text) const;

    void AddReportTexts();
    void InsertReportTexts(int position);
    void DeleteReportTexts(int q);
    void SwapReportTexts(int q1, int q2);
    void ClearReportTexts();

    int Count() const { return int(m_entries.size()); }
    const std::vector<CharPointer> &Entries() const { return m_entries; }
    // The entry of a question, or six empty texts when it has none.
    CharPointer Entry(int q) const;
    void Resize(int count);

    // Copies an RTF text and drops the contents of every merge-field group
    // whose display text is empty, leaving "{}" in its place.
    static QString ScanRtfFields(const QString &text);
    static QString ClearEmptyField(const QString &token);

    bool operator==(const ReportStream &) const = default;

private:
    static void readRows(Database &db, const QString &name, Statement &rows, const QHash<qint32, int> &target,
                         std::vector<CharPointer> &entries, LoadProgress *progress);
    void ensure(int q);
    std::vector<CharPointer> m_entries;
};
