#pragma once

#include "SMacroText.h"
#include "platform/Outcome.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class Database;

// The text-macro library of the main database: table MacroSections (one row
// per section name) and table MacroText (ID, MacroSection, Number, MacroText;
// ID and Number are the section's and the text's positions at the last
// save, as decimal text, and are never read back).
//
// An object holds the library while the macro editor is shown: the sections
// and the section whose macros are on show. It owns them, changes them only
// through the operations below and tells what changed; the editor follows
// its signals. Only Save writes the tables; everything else works on memory.
class MacroLibrary : public QObject
{
    Q_OBJECT

public:
    static const QString NewSectionName; // "New Section"
    static const QString NewTextName;    // "New Text"

    explicit MacroLibrary(QObject *parent = nullptr);

    const std::vector<SMacroText> &Sections() const { return m_sections; }
    int SectionCount() const { return int(m_sections.size()); }
    bool IsSection(qint64 index) const { return index >= 0 && size_t(index) < m_sections.size(); }
    // The section's name and texts; empty for an index that is no section.
    QString SectionName(int index) const;
    QStringList Texts(int index) const;

    // Index of the section whose macros are on show, or -1.
    int OpenSection() const { return m_openSection; }
    bool HasOpenSection() const { return IsSection(m_openSection); }
    // Puts the section on show; an index that is no section shows none.
    void SetOpenSection(int index);

    // Changed since the last Load or Save.
    bool IsModified() const { return m_modified; }

    // Reads every section in row order, then each section's texts by its
    // name (a bound parameter) in query order; a name stored more than once
    // is one section. No section is open after it. Throws DatabaseError
    // (the library as it was).
    void Load(Database &db);
    // Replaces both tables with the library in one transaction: sections
    // sorted by name in ordinal byte order, each section's texts sorted the
    // same way, ID and Number the positions in decimal. On a failure the
    // tables and the library are as they were, and DatabaseError is thrown.
    // On success the sections are in the sorted order that was written.
    void Save(Database &db);
    // Puts `sections` in place of the library (an imported file); no
    // section is open afterwards.
    void Replace(std::vector<SMacroText> sections);

    // The name, or the first of "name (1)", "name (2)", ... that no section
    // has.
    static QString UniqueSectionName(const std::vector<SMacroText> &sections, const QString &name);
    QString UniqueSectionName(const QString &name) const { return UniqueSectionName(m_sections, name); }

    // Appends a section named NewSectionName made unique and opens it;
    // returns its index.
    int AddSection();
    // Removes a section by moving the last one into its place. Returns the
    // index the moved section had (the old last index), or -1 when nothing
    // moved (the last was removed, or the index is not a section). No
    // section is open afterwards.
    int DeleteSection(int index);

    // Whether the section at `index` may take `name`: its own name and any
    // other name no section has are accepted; another section's name and
    // an empty name are refused with the box to show. Whether the handheld
    // can take the name as a file name is the export's to judge.
    Outcome CheckSectionName(int index, const QString &name) const;
    // Renames after CheckSectionName; a refusal changes nothing.
    Outcome RenameSection(int index, const QString &name);
    // Replaces a section's macros, in list order.
    void SetTexts(int index, const QStringList &texts);

    // Ordinal byte order of the texts (UTF-8 bytes, a prefix first).
    static bool TextLess(const QString &a, const QString &b);

    // The reads of the handheld export: the section names in table order,
    // and one section's texts in query order. Throw DatabaseError.
    static QStringList SectionNames(Database &db);
    static QStringList SectionTexts(Database &db, const QString &section);

Q_SIGNALS:
    // Every section was replaced (loaded, saved in sorted order, imported).
    void reset();
    void sectionAdded(int index);
    // The section at `index` went; the one that was at `moved` (-1: none)
    // is now at `index`.
    void sectionDeleted(int index, int moved);
    void sectionRenamed(int index);
    void textsChanged(int index);
    void openSectionChanged(int index);
    void modifiedChanged(bool modified);

private:
    void setModified(bool modified);

    std::vector<SMacroText> m_sections;
    int m_openSection = -1;
    bool m_modified = false;
};
