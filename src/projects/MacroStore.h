#pragma once

#include "SMacroText.h"

#include <QString>
#include <QStringList>
#include <vector>

class Database;
class MacroLibrary;

// The text-macro library's tables in the main database: MacroSections (one
// row per section name) and MacroText (ID, MacroSection, Number, MacroText;
// ID and Number are the section's and the text's positions at the last
// save, as decimal text, and are never read back). Reads fill a
// MacroLibrary, writes take one; database errors throw DatabaseError.
class MacroStore
{
public:
    // Every section in row order, each one's texts by its name (a bound
    // parameter) in query order; a name stored more than once is one
    // section.
    static std::vector<SMacroText> Read(Database &db);
    // Read into the library, which counts as unchanged and has no section
    // open. A failure leaves the library as it was.
    static void Load(Database &db, MacroLibrary &library);
    // Replaces both tables with the library in one transaction: sections
    // sorted by name in ordinal byte order, each section's texts sorted the
    // same way, ID and Number the positions in decimal. On a failure the
    // tables and the library are as they were; on success the library holds
    // the sorted order that was written and counts as unchanged.
    static void Save(Database &db, MacroLibrary &library);

    // The section names in table order, and one section's texts in query
    // order.
    static QStringList SectionNames(Database &db);
    static QStringList SectionTexts(Database &db, const QString &section);

    // Ordinal byte order of the texts (UTF-8 bytes, a prefix first).
    static bool TextLess(const QString &a, const QString &b);
};
