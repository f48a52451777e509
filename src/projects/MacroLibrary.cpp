/*
 * Holds the macro sections, the index of the section on show and a modified flag, and only its
 * methods change them. Each edit changes the vector and raises the modified flag through
 * setModified, which signals only when the flag flips. It then emits a signal naming the section
 * or row touched. Load and Replace, and MarkSaved when the order changed, emit reset instead and
 * close the open section. Renames pass through CheckSectionName, so a refused name never reaches
 * the vector.
 */
#include "MacroLibrary.h"

#include "questionnaires/HandheldFileName.h"

#include <algorithm>
#include <functional>

const QString MacroLibrary::NewSectionName = QStringLiteral("New Section");
const QString MacroLibrary::NewTextName = QStringLiteral("New Text");

MacroLibrary::MacroLibrary(QObject *parent) : QObject(parent) {}

void MacroLibrary::Load(std::vector<SMacroText> sections)
{
    m_sections = std::move(sections);
    m_openSection = -1;
    setModified(false);
    Q_EMIT reset();
}

void MacroLibrary::MarkSaved(std::vector<SMacroText> written)
{
    // SMacroText equality decides this. When the store wrote the sections in the order already
    // held, every index still names the same section, so the open section stays, no reset is sent
    // and only the modified flag clears.
    const bool reordered = written != m_sections;
    m_sections = std::move(written);
    setModified(false);
    if (reordered) {
        m_openSection = -1;
        Q_EMIT reset();
    }
}

void MacroLibrary::Replace(std::vector<SMacroText> sections)
{
    m_sections = std::move(sections);
    m_openSection = -1;
    setModified(true);
    Q_EMIT reset();
}

QString MacroLibrary::SectionName(int index) const
{
    return IsSection(index) ? m_sections[size_t(index)].SectionName : QString();
}

QStringList MacroLibrary::Texts(int index) const
{
    return IsSection(index) ? m_sections[size_t(index)].Texts : QStringList();
}

void MacroLibrary::SetOpenSection(int index)
{
    // Any index outside the list becomes -1. Nothing is emitted when the open section does not
    // change, so two calls with the same index signal once.
    const int open = IsSection(index) ? index : -1;
    if (open == m_openSection)
        return;
    m_openSection = open;
    Q_EMIT openSectionChanged(open);
}

void MacroLibrary::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

QString MacroLibrary::UniqueSectionName(const std::vector<SMacroText> &sections, const QString &name)
{
    // Names the handheld would hold as one file count as taken.
    const auto taken = [&](const QString &candidate) {
        return std::any_of(sections.begin(), sections.end(), [&](const SMacroText &s) {
            return HandheldFileName::SameFile(s.SectionName, candidate);
        });
    };
    QString candidate = name;
    // Each suffix goes onto the original name, not onto the last candidate. With "New Section" and
    // "New Section (1)" taken, the result is "New Section (2)".
    for (qint64 n = 1; taken(candidate); ++n)
        candidate = name + QStringLiteral(" (%1)").arg(n);
    return candidate;
}

int MacroLibrary::AddSection()
{
    m_sections.push_back(SMacroText{UniqueSectionName(NewSectionName), {}});
    const int index = SectionCount() - 1;
    setModified(true);
    // sectionAdded comes before SetOpenSection, so listeners already have the new row when
    // openSectionChanged names it.
    Q_EMIT sectionAdded(index);
    SetOpenSection(index);
    return index;
}

int MacroLibrary::DeleteSection(int index)
{
    // The open section is closed first, even when the index is no section, because the move below
    // could leave the open index on another section or past the end.
    SetOpenSection(-1);
    if (!IsSection(index))
        return -1;
    const int last = SectionCount() - 1;
    // Removal moves the last section into the gap. With five sections, deleting index 1 moves the
    // one at 4 into 1 and returns 4. Deleting index 4 moves nothing and returns -1.
    if (index != last)
        m_sections[size_t(index)] = std::move(m_sections.back());
    m_sections.pop_back();
    const int moved = index != last ? last : -1;
    setModified(true);
    Q_EMIT sectionDeleted(index, moved);
    return moved;
}

Outcome MacroLibrary::CheckSectionName(int index, const QString &name) const
{
    const QString caption = QStringLiteral("Macro Name Error");
    if (!IsSection(index))
        return Outcome::Failed(QStringLiteral("There is no macro section to rename."), caption, Outcome::ErrorIcon);
    const QString &old = m_sections[size_t(index)].SectionName;
    // Keeping the current name passes at once, even when that name would fail the checks below.
    if (name == old)
        return Outcome();
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].SectionName == name)
            return Outcome::Failed(QStringLiteral("Cannot rename ") + old
                                       + QStringLiteral(": A macro with that name already exists.\nPlease specify a different name."),
                                   caption, Outcome::ErrorIcon);
    }
    // An empty name would be stored as nothing at all, and its texts could
    // never be found by name again.
    if (name.isEmpty())
        return Outcome::Failed(QStringLiteral("Cannot rename ") + old + QStringLiteral(": A macro section needs a name."),
                               caption, Outcome::ErrorIcon);
    // Each section goes to the handheld as a file of its name: a name the
    // export would refuse is refused here, where it is typed.
    QString problem = HandheldFileName::MacroSectionProblem(name);
    // The section's own index is skipped, so a name that SameFile matches only against the
    // section's current name is accepted. The loop stops at the first clash.
    for (size_t i = 0; problem.isEmpty() && i < m_sections.size(); ++i) {
        if (int(i) != index && HandheldFileName::SameFile(m_sections[i].SectionName, name))
            problem = HandheldFileName::SameFileProblem(name, m_sections[i].SectionName);
    }
    if (!problem.isEmpty())
        return Outcome::Failed(QStringLiteral("Cannot rename ") + old + QStringLiteral(": ") + problem
                                   + QStringLiteral("\nPlease specify a different name."),
                               caption, Outcome::ErrorIcon);
    return Outcome();
}

Outcome MacroLibrary::RenameSection(int index, const QString &name)
{
    const Outcome check = CheckSectionName(index, name);
    // The check comes first in the ||, so the vector is indexed only after CheckSectionName has
    // confirmed the index. An unchanged name returns success with no signal and no modified flag.
    if (!check || m_sections[size_t(index)].SectionName == name)
        return check;
    m_sections[size_t(index)].SectionName = name;
    setModified(true);
    Q_EMIT sectionRenamed(index);
    return check;
}

int MacroLibrary::AddText(int index, const QString &text)
{
    if (!IsSection(index))
        return -1;
    QStringList &texts = m_sections[size_t(index)].Texts;
    texts.append(text);
    const int row = int(texts.size()) - 1;
    setModified(true);
    Q_EMIT textAdded(index, row);
    return row;
}

bool MacroLibrary::SetText(int index, int row, const QString &text)
{
    if (!IsSection(index))
        return false;
    QStringList &texts = m_sections[size_t(index)].Texts;
    if (row < 0 || row >= texts.size() || texts[row] == text)
        return false;
    texts[row] = text;
    setModified(true);
    Q_EMIT textChanged(index, row);
    return true;
}

void MacroLibrary::RemoveTexts(int index, QList<int> rows)
{
    if (!IsSection(index))
        return;
    // From the last, so each row still names the macro it named.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Sorting in descending order and then dropping repeats turns {1, 3, 1} into {3, 1}. Row 3 is
    // removed before row 1, and no row is removed twice.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        QStringList &texts = m_sections[size_t(index)].Texts;
        if (row < 0 || row >= texts.size())
            continue;
        texts.removeAt(row);
        setModified(true);
        Q_EMIT textRemoved(index, row);
    }
}
