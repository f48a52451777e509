/*
 * Moves the macro library between the MacroSections and MacroText tables. Reading lists the
 * section names in row order, fetches each section's texts by name and drops repeated names.
 * Saving sorts a copy of the library and rewrites both tables inside one transaction. The sorted
 * copy is handed back to the library only after the commit.
 */
#include "MacroStore.h"

#include "MacroLibrary.h"
#include "platform/Database.h"
#include "questionnaires/QuestionnaireList.h"

#include <QSet>
#include <algorithm>

namespace {
const QString SectionsQuery = QStringLiteral("SELECT MacroSection FROM MacroSections ORDER BY rowid");
const QString TextsQuery = QStringLiteral("SELECT MacroText FROM MacroText WHERE MacroSection = :SectionParam ORDER BY rowid");
} // namespace

QStringList MacroStore::SectionNames(Database &db)
{
    QStringList names;
    auto q = db.Query(SectionsQuery);
    while (q.Next())
        names.append(q.Text(0));
    return names;
}

QStringList MacroStore::SectionTexts(Database &db, const QString &section)
{
    QStringList texts;
    auto q = db.Query(TextsQuery, {section});
    while (q.Next())
        texts.append(q.Text(0));
    return texts;
}

std::vector<SMacroText> MacroStore::Read(Database &db)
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
    return sections;
}

void MacroStore::Load(Database &db, MacroLibrary &library)
{
    library.Load(Read(db));
}

bool MacroStore::TextLess(const QString &a, const QString &b)
{
    return QuestionnaireList::NameLess(a, b);
}

void MacroStore::Save(Database &db, MacroLibrary &library)
{
    // The sections are copied, so a database error thrown below leaves the library untouched.
    // stable_sort keeps names and texts with equal keys in their earlier relative order.
    std::vector<SMacroText> sorted = library.Sections();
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
    // MarkSaved runs only after Commit returns. It compares the sorted copy with the library's
    // order to decide whether to reset.
    library.MarkSaved(std::move(sorted));
}
