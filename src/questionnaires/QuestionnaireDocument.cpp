/*
 * Holds one questionnaire under edit and keeps its two halves in step: the header, with its
 * questions and report texts, and the outline of sections and subsections. A question is known by
 * its index in m_header.Questions. Each subsection lists the indexes it holds in ascending order,
 * and each question's QuestionSection packs its section and subsection position. Every edit
 * rewrites those lists, repacks QuestionSection through renumber, Place or directly, emits a
 * signal for that edit, then calls changed. Load replaces both halves, emits reset and clears the
 * modified flag.
 */
#include "QuestionnaireDocument.h"

#include <algorithm>

QuestionnaireDocument::QuestionnaireDocument(QObject *parent)
    : QObject(parent)
{
}

void QuestionnaireDocument::Load(tagTEMPLATEHEADER header, QuestionnaireOutline outline)
{
    m_header = std::move(header);
    m_outline = std::move(outline);
    Q_EMIT reset();
    // SetModified emits only on a real change, so loading into an unmodified document emits reset
    // alone.
    SetModified(false);
}

QString QuestionnaireDocument::ReportText(int question, int response) const
{
    // Six texts per question, numbered 0 to 5. A number outside that range gives an empty string
    // that is not null.
    if (response < 0 || response > 5)
        return QStringLiteral("");
    const QString text = m_header.ReportTexts.Entry(question).Texts[size_t(response)];
    // A null text also comes back as an empty, non-null string, so callers never see a null
    // QString from here.
    return text.isNull() ? QStringLiteral("") : text;
}

void QuestionnaireDocument::SetModified(bool modified)
{
    // An unchanged flag emits nothing, so repeated changed calls signal only once.
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

void QuestionnaireDocument::MarkSaved()
{
    m_header.ReportTexts.TextsChanged = false;
    SetModified(false);
}

void QuestionnaireDocument::changed()
{
    SetModified(true);
}

void QuestionnaireDocument::SetHeader(const QString &name, const QString &standard, const QString &reportTemplate)
{
    // When all three values are equal, there is no signal and the document is not marked modified.
    if (name == m_header.Name && standard == m_header.Standard && reportTemplate == m_header.ReportTemplate)
        return;
    m_header.Name = name;
    m_header.Standard = standard;
    m_header.ReportTemplate = reportTemplate;
    Q_EMIT headerChanged();
    changed();
}

// ---- sections ---------------------------------------------------------------

int QuestionnaireDocument::SubsectionCount(int section) const
{
    return HasSection(section) ? int(m_outline[size_t(section)].Subsections.size()) : 0;
}

bool QuestionnaireDocument::HasSection(int section, int subsection) const
{
    if (section < 0 || section >= SectionCount())
        return false;
    // A subsection of -1 means the section itself, while any other negative value fails:
    // HasSection(0, -2) is false.
    return subsection == -1 || (subsection >= 0 && subsection < int(m_outline[size_t(section)].Subsections.size()));
}

QString QuestionnaireDocument::SectionName(int section, int subsection) const
{
    if (!HasSection(section, subsection))
        return QString();
    const SSection &s = m_outline[size_t(section)];
    return subsection < 0 ? s.Name : s.Subsections[size_t(subsection)].Name;
}

bool QuestionnaireDocument::SiblingHasName(int section, int subsection, const QString &name) const
{
    // A section's siblings are the other sections, and a subsection's siblings are the other
    // subsections of the same section. For an unknown section, SubsectionCount gives 0, so the
    // answer is false.
    if (subsection < 0) {
        for (int s = 0; s < SectionCount(); ++s)
            if (s != section && m_outline[size_t(s)].Name == name)
                return true;
        return false;
    }
    for (int b = 0; b < SubsectionCount(section); ++b)
        if (b != subsection && m_outline[size_t(section)].Subsections[size_t(b)].Name == name)
            return true;
    return false;
}

QString QuestionnaireDocument::UniqueName(const std::vector<QString> &siblings, const QString &name)
{
    auto taken = [&](const QString &candidate) {
        return std::find(siblings.begin(), siblings.end(), candidate) != siblings.end();
    };
    QString unique = name;
    // The suffix always goes onto the original name. If "Site" and "Site (1)" are taken, the
    // result is "Site (2)".
    for (int n = 1; taken(unique); ++n)
        unique = name + QStringLiteral(" (%1)").arg(n);
    return unique;
}

namespace {
std::vector<QString> sectionNames(const QuestionnaireOutline &outline)
{
    std::vector<QString> names;
    for (const SSection &s : outline)
        names.push_back(s.Name);
    return names;
}

std::vector<QString> subsectionNames(const SSection &section)
{
    std::vector<QString> names;
    for (const SSubsection &s : section.Subsections)
        names.push_back(s.Name);
    return names;
}

void insertAscending(std::vector<qint32> &indexes, int index)
{
    // After the last index not greater, so the subsection stays in index order.
    if (indexes.empty() || indexes.back() <= index) {
        indexes.push_back(index); // the loader's case: questions come in index order
        return;
    }
    // Position lands just after the last index not greater than the new one. Inserting 5 into {1,
    // 4, 7} gives position 2 and the list {1, 4, 5, 7}.
    size_t position = 0;
    for (size_t i = 0; i < indexes.size(); ++i)
        if (indexes[i] <= index)
            position = i + 1;
    indexes.insert(indexes.begin() + qsizetype(position), index);
}
} // namespace

int QuestionnaireDocument::AddSection(const QString &name)
{
    // The name is made unique among all sections. A subsection of -1 in the signal marks a
    // section.
    m_outline.push_back(SSection{UniqueName(sectionNames(m_outline), name), {}});
    const int section = SectionCount() - 1;
    Q_EMIT sectionInserted(section, -1);
    changed();
    return section;
}

int QuestionnaireDocument::AddSubsection(int section, const QString &name)
{
    if (!HasSection(section))
        return -1;
    SSection &s = m_outline[size_t(section)];
    // Uniqueness is checked within this section only, so two sections may each hold a subsection
    // with the same name.
    s.Subsections.push_back(SSubsection{UniqueName(subsectionNames(s), name), {}});
    const int subsection = int(s.Subsections.size()) - 1;
    Q_EMIT sectionInserted(section, subsection);
    changed();
    return subsection;
}

void QuestionnaireDocument::RenameSection(int section, int subsection, const QString &name)
{
    if (!HasSection(section, subsection) || SectionName(section, subsection) == name)
        return;
    SSection &s = m_outline[size_t(section)];
    (subsection < 0 ? s.Name : s.Subsections[size_t(subsection)].Name) = name;
    Q_EMIT sectionRenamed(section, subsection);
    changed();
}

std::vector<qint32> *QuestionnaireDocument::questionsAt(int section, int subsection)
{
    // Only a real subsection holds questions, so a section alone gives null.
    if (!HasSection(section, subsection) || subsection < 0)
        return nullptr;
    return &m_outline[size_t(section)].Subsections[size_t(subsection)].Questions;
}

void QuestionnaireDocument::renumber(int section)
{
    if (!HasSection(section))
        return;
    const SSection &s = m_outline[size_t(section)];
    for (size_t b = 0; b < s.Subsections.size(); ++b) {
        for (const qint32 index : s.Subsections[b].Questions) {
            // Indexes outside the question list are skipped rather than written.
            if (index >= 0 && index < QuestionCount())
                m_header.Questions[size_t(index)].QuestionSection = PackQuestionSection(section, int(b));
        }
    }
}

void QuestionnaireDocument::RemoveSection(int section, int subsection)
{
    if (!HasSection(section, subsection))
        return;
    if (subsection < 0) {
        // Erasing a section moves every later section down one place, so each of them from
        // `section` on is renumbered. Earlier sections keep their packed positions.
        m_outline.erase(m_outline.begin() + section);
        for (int s = section; s < SectionCount(); ++s)
            renumber(s);
    } else {
        auto &subs = m_outline[size_t(section)].Subsections;
        subs.erase(subs.begin() + subsection);
        renumber(section);
    }
    Q_EMIT sectionRemoved(section, subsection);
    changed();
}

void QuestionnaireDocument::SwapSections(int section, int subsection, int other)
{
    // Swapping an item with itself does nothing. For subsections, `other` names a subsection of
    // the same section.
    if (!HasSection(section, subsection) || other == (subsection < 0 ? section : subsection))
        return;
    if (subsection < 0) {
        if (!HasSection(other))
            return;
        std::swap(m_outline[size_t(section)], m_outline[size_t(other)]);
        // Both sections changed position, so both have their questions repacked.
        renumber(section);
        renumber(other);
    } else {
        if (!HasSection(section, other))
            return;
        auto &subs = m_outline[size_t(section)].Subsections;
        std::swap(subs[size_t(subsection)], subs[size_t(other)]);
        renumber(section);
    }
    Q_EMIT sectionsSwapped(section, subsection, other);
    changed();
}

void QuestionnaireDocument::MoveSubsection(int section, int subsection, int toSection)
{
    if (!HasSection(section, subsection) || subsection < 0 || !HasSection(toSection) || toSection == section)
        return;
    auto &from = m_outline[size_t(section)].Subsections;
    SSubsection moved = std::move(from[size_t(subsection)]);
    from.erase(from.begin() + subsection);
    // The moved subsection goes to the end of the target, and those after it in the source move
    // down. Every section is renumbered to cover both sides.
    m_outline[size_t(toSection)].Subsections.push_back(std::move(moved));
    for (int s = 0; s < SectionCount(); ++s)
        renumber(s);
    Q_EMIT subsectionMoved(section, subsection, toSection);
    changed();
}

// ---- questions ---------------------------------------------------------------

bool QuestionnaireDocument::PlaceOf(int index, int *section, int *subsection, int *position) const
{
    // A linear search over every subsection, where the first list holding the index wins. Null
    // output pointers are left unwritten.
    for (size_t s = 0; s < m_outline.size(); ++s) {
        const auto &subs = m_outline[s].Subsections;
        for (size_t b = 0; b < subs.size(); ++b) {
            const auto &qs = subs[b].Questions;
            const auto it = std::find(qs.begin(), qs.end(), index);
            if (it != qs.end()) {
                if (section)
                    *section = int(s);
                if (subsection)
                    *subsection = int(b);
                if (position)
                    *position = int(it - qs.begin());
                return true;
            }
        }
    }
    return false;
}

void QuestionnaireDocument::Place(QuestionnaireOutline &outline, std::vector<tagRQuestion> &questions, int index,
                                  int section, int subsection)
{
    // Either place below 0 goes straight to the fallback. Otherwise the clamp runs: with three
    // sections, the last having two subsections, (5, 2) becomes (2, 1).
    bool found = section >= 0 && subsection >= 0;
    // A place that does not exist falls back to the last existing one before it.
    while (found && section >= int(outline.size()))
        found = --section >= 0;
    while (found && subsection >= int(outline[size_t(section)].Subsections.size()))
        found = --subsection >= 0;
    if (!found) {
        // A question is never left without a place: it would not be saved.
        section = -1;
        // The first place tried is subsection 0 of the first section that has any subsection.
        for (size_t s = 0; s < outline.size() && section < 0; ++s) {
            if (!outline[s].Subsections.empty()) {
                section = int(s);
                subsection = 0;
            }
        }
        // When no subsection exists anywhere, "New Section" is created if the outline is empty.
        // Then a uniquely named "New Subsection" is added to the last section.
        if (section < 0) {
            if (outline.empty())
                outline.push_back(SSection{QStringLiteral("New Section"), {}});
            section = int(outline.size()) - 1;
            SSection &holder = outline[size_t(section)];
            holder.Subsections.push_back(SSubsection{UniqueName(subsectionNames(holder), QStringLiteral("New Subsection")), {}});
            subsection = int(holder.Subsections.size()) - 1;
        }
    }
    insertAscending(outline[size_t(section)].Subsections[size_t(subsection)].Questions, index);
    // QuestionSection is written only for an index inside the question list; otherwise only the
    // outline changes.
    if (index >= 0 && size_t(index) < questions.size())
        questions[size_t(index)].QuestionSection = PackQuestionSection(section, subsection);
}

int QuestionnaireDocument::AppendQuestion(int section, int subsection, const tagRQuestion &question,
                                          const CharPointer &texts)
{
    if (!HasSection(section, subsection) || subsection < 0)
        return -1;
    auto &questions = m_header.Questions;
    // ReportTexts is made at least as long as the question list before its new entry is added. The
    // same step comes before every insert, delete and swap of report texts below.
    m_header.ReportTexts.Resize(qMax(m_header.ReportTexts.Count(), int(questions.size())));
    questions.push_back(question);
    m_header.ReportTexts.AddReportTexts();
    const int index = int(questions.size()) - 1;
    // All six texts are copied in, for response numbers 0 to 5.
    for (int a = 0; a < 6; ++a)
        m_header.ReportTexts.SetReportText(index, a, texts.Texts[size_t(a)]);
    Place(m_outline, questions, index, section, subsection);
    Q_EMIT questionInserted(index);
    changed();
    return index;
}

void QuestionnaireDocument::InsertQuestion(int index, const tagRQuestion &question)
{
    auto &questions = m_header.Questions;
    // An index equal to QuestionCount is allowed and appends the question.
    if (index < 0 || index > QuestionCount())
        return;
    m_header.ReportTexts.Resize(qMax(m_header.ReportTexts.Count(), int(questions.size())));
    questions.insert(questions.begin() + index, question);
    m_header.ReportTexts.InsertReportTexts(index);
    // Every stored index at or after the insertion point moves up one before Place adds the new
    // index. Inserting at 2 turns {1, 2, 5} into {1, 3, 6}, and Place then gives {1, 2, 3, 6} if
    // the new question lands in the same subsection.
    for (SSection &s : m_outline)
        for (SSubsection &b : s.Subsections)
            for (qint32 &q : b.Questions)
                if (q >= index)
                    ++q;
    // The place comes from the question's own QuestionSection, and Place's fallback applies when
    // that place does not exist.
    Place(m_outline, questions, index, SectionIndexOf(question.QuestionSection),
          SubsectionIndexOf(question.QuestionSection));
    Q_EMIT questionInserted(index);
    changed();
}

void QuestionnaireDocument::RemoveQuestion(int index)
{
    auto &questions = m_header.Questions;
    if (index < 0 || index >= QuestionCount())
        return;
    m_header.ReportTexts.Resize(qMax(m_header.ReportTexts.Count(), int(questions.size())));
    questions.erase(questions.begin() + index);
    m_header.ReportTexts.DeleteReportTexts(index);
    for (SSection &s : m_outline) {
        for (SSubsection &b : s.Subsections) {
            // The removed index is dropped from every list, and larger indexes move down one:
            // removing 3 from {1, 3, 6} gives {1, 5}.
            b.Questions.erase(std::remove(b.Questions.begin(), b.Questions.end(), index), b.Questions.end());
            for (qint32 &q : b.Questions)
                if (q > index)
                    --q;
        }
    }
    Q_EMIT questionRemoved(index);
    changed();
}

void QuestionnaireDocument::SwapQuestions(int a, int b)
{
    auto &questions = m_header.Questions;
    if (a == b || a < 0 || b < 0 || a >= QuestionCount() || b >= QuestionCount())
        return;
    std::swap(questions[size_t(a)], questions[size_t(b)]);
    // The outline lists hold indexes, not questions, so positions must keep their places. Swapping
    // QuestionSection back gives each index the section it had before.
    std::swap(questions[size_t(a)].QuestionSection, questions[size_t(b)].QuestionSection);
    m_header.ReportTexts.Resize(qMax(m_header.ReportTexts.Count(), int(questions.size())));
    m_header.ReportTexts.SwapReportTexts(a, b);
    Q_EMIT questionsSwapped(a, b);
    changed();
}

void QuestionnaireDocument::MoveQuestion(int index, int section, int subsection)
{
    std::vector<qint32> *target = questionsAt(section, subsection);
    if (!target || index < 0 || index >= QuestionCount())
        return;
    // The index is first removed from every list, so after the move it sits in exactly one list.
    for (SSection &s : m_outline)
        for (SSubsection &b : s.Subsections)
            b.Questions.erase(std::remove(b.Questions.begin(), b.Questions.end(), index), b.Questions.end());
    insertAscending(*target, index);
    m_header.Questions[size_t(index)].QuestionSection = PackQuestionSection(section, subsection);
    Q_EMIT questionMoved(index);
    changed();
}

void QuestionnaireDocument::SetQuestion(int index, const tagRQuestion &question)
{
    if (index < 0 || index >= QuestionCount())
        return;
    tagRQuestion &q = m_header.Questions[size_t(index)];
    tagRQuestion stored = question;
    // QuestionSection is copied from the stored question before the comparison, so an edit that
    // differs only in its place counts as no change.
    stored.QuestionSection = q.QuestionSection; // the place is the outline's
    if (stored == q)
        return;
    q = std::move(stored);
    Q_EMIT questionChanged(index);
    changed();
}

bool QuestionnaireDocument::SetReportText(int index, int response, const QString &text)
{
    // When ReportTexts refuses the change, the method returns false with no signal and the
    // modified flag untouched.
    if (!m_header.ReportTexts.SetReportText(index, response, text))
        return false;
    Q_EMIT reportTextChanged(index, response);
    changed();
    return true;
}
