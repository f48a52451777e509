#pragma once

#include "SMacroText.h"
#include "platform/Outcome.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

// The text-macro library: its sections, each a name and its macros in list
// order, and the section whose macros are on show. It owns them, changes
// them only through the operations below and tells what changed; the macro
// editor follows its signals and edits through it. MacroStore reads and
// writes it; nothing here touches the database.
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

    // Changed since it was last loaded or saved.
    bool IsModified() const { return m_modified; }

    // Puts the sections as stored in place of the library: unchanged, no
    // section open.
    void Load(std::vector<SMacroText> sections);
    // The store wrote `written` (the library in the order it was stored):
    // it is the library now, unchanged. When the order differs no section
    // stays open.
    void MarkSaved(std::vector<SMacroText> written);
    // Puts `sections` in place of the library (an imported file); no
    // section is open afterwards.
    void Replace(std::vector<SMacroText> sections);

    // The name, or the first of "name (1)", "name (2)", ... that no section
    // has, case aside (the handheld would hold the two as one file).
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
    // other name no section has are accepted; another section's name, an
    // empty name, a name the handheld cannot hold as a file name and one
    // that would be another section's file there (HandheldFileName) are
    // refused with the box to show.
    Outcome CheckSectionName(int index, const QString &name) const;
    // Renames after CheckSectionName; a refusal changes nothing.
    Outcome RenameSection(int index, const QString &name);
    // Appends a macro to a section; returns its row, or -1 when the index
    // is no section.
    int AddText(int index, const QString &text);
    // Gives the macro at `row` of a section a new text; false when there is
    // no such macro or the text is the same.
    bool SetText(int index, int row, const QString &text);
    // Removes the macros at the given rows of a section (rows that are no
    // macro are passed over).
    void RemoveTexts(int index, QList<int> rows);

Q_SIGNALS:
    // Every section was replaced (loaded, saved in sorted order, imported).
    void reset();
    void sectionAdded(int index);
    // The section at `index` went; the one that was at `moved` (-1: none)
    // is now at `index`.
    void sectionDeleted(int index, int moved);
    void sectionRenamed(int index);
    void textAdded(int index, int row);
    void textChanged(int index, int row);
    // The macro at `row` went; those after it moved up by one.
    void textRemoved(int index, int row);
    void openSectionChanged(int index);
    void modifiedChanged(bool modified);

private:
    void setModified(bool modified);

    std::vector<SMacroText> m_sections;
    int m_openSection = -1;
    bool m_modified = false;
};
