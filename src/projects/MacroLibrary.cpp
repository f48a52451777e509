#include "MacroLibrary.h"

#include "platform/Database.h"
#include "questionnaires/QuestionnaireList.h"

#include <QSet>
#include <algorithm>

const QString MacroLibrary::NewSectionName = QStringLiteral("New Section");
const QString MacroLibrary::NewTextName = QStringLiteral("New Text");

MacroLibrary::MacroLibrary(QObject *parent) : QObject(parent) {}

namespace {
const QString SectionsQuery = QStringLiteral("SELECT MacroSection FROM MacroSections ORDER BY rowid");
const QString TextsQuery = QStringLiteral("SELECT MacroText FROM MacroText WHERE MacroSection = :SectionParam ORDER BY rowid");
} // namespace

QStringList MacroLibrary::SectionNames(Database &db)
{
    QStringList names;
    auto q = db.Query(SectionsQuery);
    while (q.Next())
        names.append(q.Text(0));
    return names;
}

QStringList MacroLibrary::SectionTexts(Database &db, const QString &section)
{
    QStringList texts;
    auto q = db.Query(TextsQuery, {section});
    while (q.Next())
        texts.append(q.Text(0));
    return texts;
}

void MacroLibrary::Load(Database &db)
{
    std::vector<SMacroText> sections;
    QSet<QString> seen;
    for (const QString &name : SectionNames(db)) {
        // A name stored twice reads the same texts twice; kept twice, the
        // next save would double them.
        if (seen.contains(name))
            continue;
        seen.insert(name);
        sections.push_back(SMacroText{name, SectionTexts(db, name)});
    }
    m_sections = std::move(sections);
    m_openSection = -1;
    setModified(false);
    Q_EMIT reset();
}

bool MacroLibrary::TextLess(const QString &a, const QString &b)
{
    return QuestionnaireList::NameLess(a, b);
}

void MacroLibrary::Save(Database &db)
{
    std::vector<SMacroText> sorted = m_sections;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SMacroText &a, const SMacroText &b) { return TextLess(a.SectionName, b.SectionName); });
    for (SMacroText &section : sorted)
        std::stable_sort(section.Texts.begin(), section.Texts.end(), TextLess);

    Transaction transaction(db);
    db.Execute(QStringLiteral("DELETE FROM MacroSections"));
    db.Execute(QStringLiteral("DELETE FROM MacroText"));
    auto addSection = db.Query(QStringLiteral("INSERT INTO MacroSections (MacroSection) VALUES (?)"));
    auto addText = db.Query(QStringLiteral("INSERT INTO MacroText (ID, MacroSection, Number, MacroText) VALUES (?, ?, ?, ?)"));
    for (size_t i = 0; i < sorted.size(); ++i) {
        const SMacroText &section = sorted[i];
        addSection.Add(section.SectionName).Run();
        for (qsizetype j = 0; j < section.Texts.size(); ++j)
            addText.Add(QString::number(i)).Add(section.SectionName).Add(QString::number(j)).Add(section.Texts[j]).Run();
    }
    transaction.Commit();
    const bool reordered = sorted != m_sections;
    m_sections = std::move(sorted);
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
    const auto taken = [&](const QString &candidate) {
        return std::any_of(sections.begin(), sections.end(),
                           [&](const SMacroText &s) { return s.SectionName == candidate; });
    };
    QString candidate = name;
    for (qint64 n = 1; taken(candidate); ++n)
        candidate = name + QStringLiteral(" (%1)").arg(n);
    return candidate;
}

int MacroLibrary::AddSection()
{
    m_sections.push_back(SMacroText{UniqueSectionName(NewSectionName), {}});
    const int index = SectionCount() - 1;
    setModified(true);
    Q_EMIT sectionAdded(index);
    SetOpenSection(index);
    return index;
}

int MacroLibrary::DeleteSection(int index)
{
    SetOpenSection(-1);
    if (!IsSection(index))
        return -1;
    const int last = SectionCount() - 1;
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
    return Outcome();
}

Outcome MacroLibrary::RenameSection(int index, const QString &name)
{
    const Outcome check = CheckSectionName(index, name);
    if (!check || m_sections[size_t(index)].SectionName == name)
        return check;
    m_sections[size_t(index)].SectionName = name;
    setModified(true);
    Q_EMIT sectionRenamed(index);
    return check;
}

void MacroLibrary::SetTexts(int index, const QStringList &texts)
{
    if (!IsSection(index) || m_sections[size_t(index)].Texts == texts)
        return;
    m_sections[size_t(index)].Texts = texts;
    setModified(true);
    Q_EMIT textsChanged(index);
}
