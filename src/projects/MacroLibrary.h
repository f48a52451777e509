#pragma once

#include "SMacroText.h"
#include "platform/Outcome.h"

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
// in SectionList and the section whose macros are on show. Only Save writes
// the tables; everything else works on memory.
class MacroLibrary
{
public:
    static const QString NewSectionName; // "New Section"
    static const QString NewTextName;    // "New Text"

    std::vector<SMacroText> SectionList;
    // Index of the section whose macros are on show; any value that is not
    // an index of SectionList means none.
    qint32 OpenSection = -1;

    bool IsSection(qint64 index) const { return index >= 0 && size_t(index) < SectionList.size(); }
    bool HasOpenSection() const { return IsSection(OpenSection); }

    // Reads every section in row order, then each section's texts by its
    // name (a bound parameter) in query order; a name stored more than once
    // is one section. No section is open after it. Throws DatabaseError.
    void Load(Database &db);
    // Replaces both tables with the library in one transaction: sections
    // sorted by name in ordinal byte order, each section's texts sorted the
    // same way, ID and Number the positions in decimal. On a failure the
    // tables and SectionList are as they were, and DatabaseError is thrown.
    // On success SectionList is in the sorted order that was written.
    void Save(Database &db);

    // The name, or the first of "name (1)", "name (2)", ... that no section
    // has.
    static QString UniqueSectionName(const std::vector<SMacroText> &sections, const QString &name);
    QString UniqueSectionName(const QString &name) const { return UniqueSectionName(SectionList, name); }

    // Appends a section named NewSectionName made unique and opens it;
    // returns its index.
    int AddSection();
    // Removes a section by moving the last one into its place. Returns the
    // index the moved section had (SectionList's old last index), or -1 when
    // nothing moved (the last was removed, or the index is not a section).
    // No section is open afterwards.
    int DeleteSection(int index);

    // Whether the section at `index` may take `name`: its own name is
    // accepted; another section's name, an empty name and a name that cannot
    // be a file name on the handheld are refused with the box to show.
    Outcome CheckSectionName(int index, const QString &name) const;
    // Renames after CheckSectionName; false (nothing changed) when refused.
    bool RenameSection(int index, const QString &name);

    // Ordinal byte order of the texts (UTF-8 bytes, a prefix first).
    static bool TextLess(const QString &a, const QString &b);

    // The reads of the handheld export: the section names in table order,
    // and one section's texts in query order. Throw DatabaseError.
    static QStringList SectionNames(Database &db);
    static QStringList SectionTexts(Database &db, const QString &section);
};
