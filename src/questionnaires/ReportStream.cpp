/*
 * Holds six report texts (responses 0-5) per question as a vector of CharPointer indexed by
 * question position. It loads them from table Reports and keeps them in step as questions are
 * added, inserted, deleted or swapped. Loading maps each stored QuestionNum to a position, reads
 * the name's rows once in QuestionNum then rowid order, and keeps the first text of each
 * (question, response) pair. SetReportText passes text through ScanRtfFields, which empties a
 * \field group whose last '#' ends it, and sets TextsChanged only on a real change.
 */
#include "ReportStream.h"

#include "LoadProgress.h"
#include "platform/Database.h"
#include "platform/Statement.h"

#include <QHash>
#include <climits>

void ReportStream::Resize(int count)
{
    m_entries.resize(size_t(qMax(0, count)));
}

void ReportStream::LoadReportTexts(Database &db, const QString &name, int questionCount, LoadProgress *progress)
{
    // This overload takes the stored numbers to be 0..questionCount-1, so position i reads
    // QuestionNum i.
    std::vector<qint32> nums(size_t(qMax(0, questionCount)));
    for (size_t i = 0; i < nums.size(); ++i)
        nums[i] = qint32(i);
    LoadReportTexts(db, name, nums, progress);
}

void ReportStream::LoadReportTexts(Database &db, const QString &name, const std::vector<qint32> &questionNums,
                                   LoadProgress *progress)
{
    const int n = int(questionNums.size());
    // Where each stored question number goes; a repeated number only once.
    QHash<qint32, int> target;
    target.reserve(n);
    // Example: nums [0, 2, 2, 5] map 0→0, 2→1 and 5→3. Position 2 gets no texts because the
    // repeated 2 keeps its first position.
    for (int i = 0; i < n; ++i)
        if (!target.contains(questionNums[size_t(i)]))
            target.insert(questionNums[size_t(i)], i);

    // Built aside and moved in only at the end, so a DatabaseError while reading leaves the old
    // entries in place.
    std::vector<CharPointer> entries(static_cast<size_t>(n));
    // The maximum is the question count, but readRows steps once per distinct QuestionNum read,
    // including numbers not in the list.
    if (progress) {
        progress->SetProgressMaximum(n);
        progress->SetProgressPosition(0);
    }
    auto rows = db.Query(QStringLiteral(
        "SELECT QuestionNum, AnswerNum, ReportText FROM Reports WHERE Name = ? ORDER BY QuestionNum, rowid"),
        {name.isEmpty() ? QVariant() : QVariant(name)});
    readRows(db, name, rows, target, entries, progress);
    if (progress)
        progress->SetProgressPosition(n);
    m_entries = std::move(entries);
}

bool ReportStream::LoadReportTexts(Database &db, const QString &name, const std::vector<qint32> &questionNums,
                                   int first, int last)
{
    // The ranged read selects rows between the first and last number, so it needs strictly rising
    // numbers. Otherwise nothing changes and false is returned.
    if (!NumbersRise(questionNums))
        return false;
    LoadRisingReportTexts(db, name, questionNums, first, last);
    return true;
}

bool ReportStream::NumbersRise(const std::vector<qint32> &questionNums)
{
    // Strict: equal neighbours fail too, as in [1, 3, 3].
    for (size_t i = 1; i < questionNums.size(); ++i)
        if (questionNums[i] <= questionNums[i - 1])
            return false;
    return true;
}

void ReportStream::LoadRisingReportTexts(Database &db, const QString &name, const std::vector<qint32> &questionNums,
                                         int first, int last)
{
    const int n = int(questionNums.size());
    // The range is clamped to [0, n) with `last` exclusive. Entries grow to n even when the range
    // ends up empty.
    first = qMax(first, 0);
    last = qMin(last, n);
    if (m_entries.size() < size_t(n))
        m_entries.resize(size_t(n));
    if (first >= last)
        return;
    QHash<qint32, int> target;
    target.reserve(last - first);
    for (int i = first; i < last; ++i)
        target.insert(questionNums[size_t(i)], i);
    // The rows of the range's question numbers, in the order the whole
    // questionnaire's reading takes them.
    auto rows = db.Query(QStringLiteral("SELECT QuestionNum, AnswerNum, ReportText FROM Reports WHERE Name = ? "
                                        "AND QuestionNum >= ? AND QuestionNum <= ? ORDER BY QuestionNum, rowid"),
                         {name.isEmpty() ? QVariant() : QVariant(name), questionNums[size_t(first)],
                          questionNums[size_t(last - 1)]});
    // Only the range's entries are cleared, so texts outside it stay. Rows whose numbers fall in
    // the gaps between listed numbers are skipped by readRows.
    for (int i = first; i < last; ++i)
        m_entries[size_t(i)] = CharPointer();
    readRows(db, name, rows, target, m_entries, nullptr);
}

void ReportStream::readRows(Database &db, const QString &name, Statement &rows, const QHash<qint32, int> &target,
                            std::vector<CharPointer> &entries, LoadProgress *progress)
{
    std::vector<std::array<bool, 6>> seen(entries.size(), std::array<bool, 6>{});
    // One pass over the questionnaire's rows, in question then insertion
    // order; the first row of a (question, response) pair wins.
    qint64 lastQuestion = -1;
    bool haveLast = false;
    while (true) {
        // A read failure is rethrown with the questionnaire's name and the database's last error.
        try {
            if (!rows.Next())
                break;
        } catch (const DatabaseError &) {
            throw DatabaseError(QStringLiteral("The report texts of '%1' could not be read: %2").arg(name, db.LastError()));
        }
        // A NULL or non-integer QuestionNum is skipped without counting toward progress.
        if (!rows.IsInteger(0))
            continue;
        const qint64 qn = rows.Int(0);
        const qint64 an = rows.Int(1);
        // Progress steps on each change of QuestionNum, before the range checks, so rejected
        // numbers still count.
        if (progress && (!haveLast || qn != lastQuestion))
            progress->StepProgress();
        haveLast = true;
        lastQuestion = qn;
        // AnswerNum must be 0-5 and QuestionNum must fit in qint32; a row with AnswerNum 6 is
        // ignored.
        if (qn < INT_MIN || qn > INT_MAX || an < 0 || an > 5)
            continue;
        const auto it = target.constFind(qint32(qn));
        if (it == target.constEnd())
            continue;
        auto &done = seen[size_t(it.value())][size_t(an)];
        // Later duplicates are ignored: with rows (4, 1, 'a') then (4, 1, 'b') in rowid order, 'a'
        // stays.
        if (done)
            continue;
        done = true;
        entries[size_t(it.value())].Texts[size_t(an)] = rows.Text(2);
    }
}

void ReportStream::ensure(int q)
{
    // Grows the vector so q becomes a valid index; a negative q does nothing.
    if (q >= 0 && size_t(q) >= m_entries.size())
        m_entries.resize(size_t(q) + 1);
}

QString ReportStream::GetReportText(int q, int a)
{
    // Negative indexes give a null QString, while an answer above 5 or an unset text gives an
    // empty non-null one. Any non-negative q grows the stream first.
    if (q < 0 || a < 0)
        return QString();
    ensure(q);
    if (a > 5)
        return QStringLiteral("");
    const QString &text = m_entries[size_t(q)].Texts[size_t(a)];
    return text.isNull() ? QStringLiteral("") : text;
}

CharPointer ReportStream::Entry(int q) const
{
    if (q < 0 || size_t(q) >= m_entries.size())
        return CharPointer();
    return m_entries[size_t(q)];
}

bool ReportStream::ReportTextsDiffer(int q, int a, const QString &text) const
{
    if (q < 0 || a < 0 || a > 5)
        return false;
    // Past the stored entries a text counts as unset, so only a non-empty text differs.
    if (size_t(q) >= m_entries.size())
        return !text.isEmpty();
    return m_entries[size_t(q)].Texts[size_t(a)] != text;
}

bool ReportStream::SetReportText(int q, int a, const QString &text)
{
    if (q < 0 || a < 0 || a > 5)
        return false;
    // Anything after the last '}' is cut, such as a trailing line break after the closing brace.
    QString rewritten = ScanRtfFields(text);
    const qsizetype last = rewritten.lastIndexOf(QLatin1Char('}'));
    if (last >= 0)
        rewritten.truncate(last + 1);
    // Runs before the comparison so the entry exists for the assignment below.
    ensure(q);
    if (!ReportTextsDiffer(q, a, rewritten))
        return false;
    m_entries[size_t(q)].Texts[size_t(a)] = rewritten;
    TextsChanged = true;
    return true;
}

void ReportStream::AddReportTexts()
{
    m_entries.emplace_back();
}

void ReportStream::InsertReportTexts(int position)
{
    if (position < 0)
        return;
    if (size_t(position) >= m_entries.size()) {
        // Past the end the new question still gets its own empty entry.
        m_entries.resize(size_t(position) + 1);
        return;
    }
    m_entries.insert(m_entries.begin() + position, CharPointer());
}

void ReportStream::DeleteReportTexts(int q)
{
    if (q < 0 || size_t(q) >= m_entries.size())
        return;
    m_entries.erase(m_entries.begin() + q);
}

void ReportStream::SwapReportTexts(int q1, int q2)
{
    if (q1 < 0 || q2 < 0 || size_t(q1) >= m_entries.size() || size_t(q2) >= m_entries.size())
        return;
    std::swap(m_entries[size_t(q1)], m_entries[size_t(q2)]);
}

void ReportStream::ClearReportTexts()
{
    m_entries.clear();
}

QString ReportStream::ClearEmptyField(const QString &token)
{
    // With no '#' the field token is kept unchanged.
    const qsizetype hash = token.lastIndexOf(QLatin1Char('#'));
    if (hash < 0)
        return token;
    const qsizetype end = token.indexOf(QLatin1Char('}'), hash + 1);
    const qsizetype length = (end < 0 ? token.size() : end) - hash;
    // A length of 1 means the '#' is directly followed by '}' or ends the token. "\field{A#}" is
    // dropped, while "\field{A#B}" is kept.
    return length == 1 ? QString() : token;
}

// States: 0 plain text, 1 control word, 2 inside a field group. Escaped
// characters (\\, \{, \}) are never taken as group braces, and a group still
// open when the text ends is kept as it stands rather than lost.
QString ReportStream::ScanRtfFields(const QString &text)
{
    QString output;
    output.reserve(text.size());
    QString token;
    int state = 0;
    int depth = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        // A NUL character ends the scan; the pending token is still appended below.
        if (c.isNull())
            break;
        switch (state) {
        case 0:
            if (c == QLatin1Char('\\')) {
                token = c;
                state = 1;
            } else if (c == QLatin1Char('}')) {
                output += token;
                output += c;
                token.clear();
            } else {
                output += c;
            }
            break;
        case 1:
            if (token.size() == 1 && !c.isLetter()) {
                // A control symbol (\\ \{ \} \' ...): never a group brace.
                output += token;
                output += c;
                token.clear();
                state = 0;
            } else if (c == QLatin1Char('\\')) {
                output += token;
                token.clear();
                state = 0;
                --i; // the backslash starts the next control word
            } else if (c == QLatin1Char('{')) {
                // Only \field, in any case, followed directly by '{' opens a field group. Any
                // other control word's brace is passed through as text.
                if (token.compare(QLatin1String("\\field"), Qt::CaseInsensitive) == 0) {
                    token += c;
                    // Depth 2 counts the group around \field plus the one just opened.
                    // "{\field{x#}}" therefore becomes "{}", and "{\field{x}}" stays as it was.
                    depth = 2;
                    state = 2;
                } else {
                    output += token;
                    output += c;
                    token.clear();
                    state = 0;
                }
            } else if (c == QLatin1Char('}')) {
                output += token;
                output += c;
                token.clear();
                state = 0;
            } else {
                token += c;
            }
            break;
        default:
            if (c == QLatin1Char('\\')) {
                token += c;
                if (i + 1 < size && !text.at(i + 1).isNull())
                    token += text.at(++i);
            } else if (c == QLatin1Char('{')) {
                token += c;
                ++depth;
            } else if (c == QLatin1Char('}')) {
                if (--depth > 0) {
                    token += c;
                } else {
                    output += ClearEmptyField(token);
                    output += c;
                    token.clear();
                    state = 0;
                }
            } else {
                token += c;
            }
            break;
        }
    }
    output += token;
    return output;
}
