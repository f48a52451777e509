/*
 * Tests MacroLibrary, the in-memory list of macro sections with an open section, a modified flag
 * and change signals. It also tests MacroStore, which loads and saves that list through the
 * MacroSections and MacroText tables of the fixture's blank database. Load replaces the library in
 * row order and clears the open section; Save sorts sections and texts ordinally, rewrites both
 * tables and reorders the library to match. Renames and additions follow the same case-insensitive
 * uniqueness and handheld file-name rules as the file import, and each edit must emit its signals
 * in a fixed order.
 */
#include "MacroFixture.h"
#include "projects/MacroLibrary.h"
#include "projects/MacroStore.h"
#include "questionnaires/HandheldFileName.h"

#include <functional>

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }

// Section names in library order, so a single comparison checks both naming and order.
QStringList Names(const MacroLibrary &library)
{
    QStringList names;
    for (const SMacroText &s : library.Sections())
        names << s.SectionName;
    return names;
}

using MacroLibraryTest = MacroFixture;
} // namespace

TEST_F(MacroLibraryTest, LoadReadsSectionsInRowOrderAndTextsByName)
{
    // A quote in a name and texts with line breaks: the name is a bound
    // parameter and the texts come back as stored.
    StoreRows({{S("Site"), {S("b"), S("a")}}, {S("O'Brien \"x\""), {S("line 1\r\nline 2")}}, {S("Empty"), {}}});
    MacroLibrary library;
    // Filling the library and opening a section before loading shows that Load replaces both
    // rather than merging.
    library.Replace({{S("a"), {}}, {S("b"), {}}});
    library.SetOpenSection(1);
    MacroStore::Load(db, library);
    const std::vector<SMacroText> expected{
        {S("Site"), {S("b"), S("a")}}, {S("O'Brien \"x\""), {S("line 1\r\nline 2")}}, {S("Empty"), {}}};
    EXPECT_EQ(library.Sections(), expected);
    // After Load, no section is open.
    EXPECT_EQ(library.OpenSection(), -1);

    // The handheld export's reads: the same rows in the same order.
    EXPECT_EQ(MacroStore::SectionNames(db), (QStringList{S("Site"), S("O'Brien \"x\""), S("Empty")}));
    EXPECT_EQ(MacroStore::SectionTexts(db, S("Site")), (QStringList{S("b"), S("a")}));
    // An unknown section name gives an empty list, not an error.
    EXPECT_TRUE(MacroStore::SectionTexts(db, S("Nothing")).isEmpty());
}

TEST_F(MacroLibraryTest, NameStoredTwiceLoadsAsOneSectionAndSavesItsTextsOnce)
{
    StoreRows({{S("Twice"), {S("a")}}, {S("Other"), {}}});
    // Adds a second row for 'Twice' with no texts of its own.
    db.Execute(S("INSERT INTO MacroSections (MacroSection) VALUES ('Twice')"));
    MacroLibrary library;
    MacroStore::Load(db, library);
    EXPECT_EQ(library.Sections(), (std::vector<SMacroText>{{S("Twice"), {S("a")}}, {S("Other"), {}}}));
    MacroStore::Save(db, library);
    // Save writes one section row per distinct name, sorted. Each text's ID column is its
    // section's index in that sorted order: Other is 0 and Twice is 1.
    EXPECT_EQ(Rows(), (QStringList{S("S Other"), S("S Twice"), S("T 1:text Twice 0:text a")}));
}

TEST_F(MacroLibraryTest, SaveSortsOrdinallyAndWritesPositionsAsText)
{
    MacroLibrary library;
    library.Replace({{S("alpha"), {S("b"), S("a\r\nsecond line"), S("B")}},
                           {S("Zeta"), {S("x")}},
                           {S("Zet"), {}},
                           {S("\u00c9t\u00e9"), {S("\u00e9")}}});
    // Ordinal order compares UTF-16 units. 'Z' sorts before 'a', 'Zet' before its extension
    // 'Zeta', and 'É' after all ASCII. Texts within a section are sorted the same way, so 'B'
    // comes before 'a…', which comes before 'b'.
    MacroStore::Save(db, library);
    const QStringList expected{
        S("S Zet"), S("S Zeta"), S("S alpha"), S("S \u00c9t\u00e9"),
        S("T 1:text Zeta 0:text x"),
        S("T 2:text alpha 0:text B"), S("T 2:text alpha 1:text a\r\nsecond line"), S("T 2:text alpha 2:text b"),
        S("T 3:text \u00c9t\u00e9 0:text \u00e9"),
    };
    // Each text row holds its section's index as ID and its position within the section as Number.
    // Both are stored as text, as the typeof columns show.
    EXPECT_EQ(Rows(), expected);
    // Save also reorders the library itself into the saved order.
    EXPECT_EQ(Names(library), (QStringList{S("Zet"), S("Zeta"), S("alpha"), S("\u00c9t\u00e9")}));

    MacroLibrary again;
    MacroStore::Load(db, again);
    // Loading the saved tables gives back the sorted library unchanged.
    EXPECT_EQ(again.Sections(), library.Sections());

    // A second save replaces everything.
    again.Replace({{S("Only"), {S("one")}}});
    MacroStore::Save(db, again);
    EXPECT_EQ(Rows(), (QStringList{S("S Only"), S("T 0:text Only 0:text one")}));
}

TEST_F(MacroLibraryTest, FailedSaveLeavesTablesAndLibraryAsTheyWere)
{
    StoreRows({{S("Kept"), {S("old text")}}});
    const QStringList before = Rows();
    // The trigger aborts any insert of the text 'boom', so Save throws while writing texts.
    db.Execute(S("CREATE TRIGGER Refuse BEFORE INSERT ON MacroText WHEN NEW.MacroText = 'boom' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    MacroLibrary library;
    library.Replace({{S("b"), {S("fine")}}, {S("a"), {S("boom")}}});
    const auto unsaved = library.Sections();
    EXPECT_THROW(MacroStore::Save(db, library), DatabaseError);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(library.Sections(), unsaved);
    // A depth of 0 after the throw, together with the unchanged rows, shows that the whole rewrite
    // was undone and no transaction was left open.
    EXPECT_EQ(db.TransactionDepth(), 0);
}

TEST_F(MacroLibraryTest, AddedSectionsGetTheFirstFreeName)
{
    MacroLibrary library;
    // AddSection returns the new section's index and makes it the open section.
    EXPECT_EQ(library.AddSection(), 0);
    EXPECT_EQ(library.AddSection(), 1);
    EXPECT_EQ(library.AddSection(), 2);
    EXPECT_EQ(library.OpenSection(), 2);
    EXPECT_EQ(Names(library), (QStringList{S("New Section"), S("New Section (1)"), S("New Section (2)")}));
    EXPECT_TRUE(library.Sections()[2].Texts.isEmpty());

    library.DeleteSection(1);
    // Deleting index 1 moves 'New Section (2)' into the gap and frees '(1)'. The next addition
    // takes that name and is placed at the end, at index 2.
    EXPECT_EQ(library.AddSection(), 2);
    EXPECT_EQ(library.Sections()[2].SectionName, S("New Section (1)"));

    // A name that differs only in case is taken too: the handheld would
    // hold the two as one file.
    library.Replace({{S("new section"), {}}, {S("NEW SECTION (1)"), {}}});
    // 'New Section' and 'New Section (1)' both count as taken when case is ignored, so the first
    // free name is '(2)'.
    EXPECT_EQ(library.AddSection(), 2);
    EXPECT_EQ(library.Sections()[2].SectionName, S("New Section (2)"));
}

TEST_F(MacroLibraryTest, DeleteMovesTheLastSectionIntoTheGap)
{
    MacroLibrary library;
    library.Replace({{S("A"), {S("a")}}, {S("B"), {S("b")}}, {S("C"), {S("c1"), S("c2")}}});
    library.SetOpenSection(0);
    // Deleting index 0 moves the last section, C, into the gap and returns C's old index, 2.
    // Deleting the open section leaves no section open.
    EXPECT_EQ(library.DeleteSection(0), 2);
    EXPECT_EQ(library.OpenSection(), -1);
    EXPECT_EQ(Names(library), (QStringList{S("C"), S("B")}));
    EXPECT_EQ(library.Sections()[0].Texts, (QStringList{S("c1"), S("c2")}));
    // The moved section is reached at its new index.
    EXPECT_TRUE(library.RenameSection(0, S("C2")).Ok());
    EXPECT_EQ(Names(library), (QStringList{S("C2"), S("B")}));

    EXPECT_EQ(library.DeleteSection(1), -1); // the last: nothing moves
    // Indices out of range change nothing and return -1.
    EXPECT_EQ(library.DeleteSection(5), -1);
    EXPECT_EQ(library.DeleteSection(-1), -1);
    EXPECT_EQ(Names(library), (QStringList{S("C2")}));
}

TEST_F(MacroLibraryTest, RenameTakesANewNameTheHandheldCanHoldAsAFile)
{
    // In this template, %1 is the refused name and %2 the reason. The reason phrases are the same
    // ones the file import uses.
    const QString no = S("Cannot rename Site: '%1' %2 a file name on the handheld.\nPlease specify a different name.");
    // Sized so that the folder, the name and the four characters of '.mcr' reach 260; a name one
    // character shorter is accepted.
    const std::string tooLong(260 - HandheldFileName::MacroFolder().size() - 4, 'n');
    const std::string longest(tooLong.size() - 1, 'n');
    const struct {
        std::string name;
        bool refused;
        QString text;
        const char *caption;
    } cases[] = {
        {"Sites", false, {}, ""},
        {"Site", false, {}, ""}, // its own name
        {"Other", true, S("Cannot rename Site: A macro with that name already exists.\nPlease specify a different name."),
         "Macro Name Error"},
        {"", true, S("Cannot rename Site: A macro section needs a name."), "Macro Name Error"},
        {"Tank #2", false, {}, ""},
        {"Misc. notes", false, {}, ""},
        {"Caf\u00e9 \U0001F600", false, {}, ""},
        {longest, false, {}, ""},
        {"SITE", false, {}, ""}, // its own name, in other case
        // The handheld's file names ignore case: the two would be one file.
        {"other", true,
         S("Cannot rename Site: 'other' would be the same file on the handheld as 'Other'.\nPlease specify a different name."),
         "Macro Name Error"},
        {"Caf\u00e9 (2)", false, {}, ""},
        // The export writes each section as "<name>.mcr" and refuses what
        // the handheld cannot hold: so does the rename, naming the reason.
        {"C:x", true, no.arg(S("C:x"), S("contains ':' and cannot be")), "Macro Name Error"},
        {"a/b", true, no.arg(S("a/b"), S("contains '/' and cannot be")), "Macro Name Error"},
        {"a\\b", true, no.arg(S("a\\b"), S("contains '\\' and cannot be")), "Macro Name Error"},
        {"what?", true, no.arg(S("what?"), S("contains '?' and cannot be")), "Macro Name Error"},
        {"tab\there", true, no.arg(S("tab\there"), S("contains a control character and cannot be")), "Macro Name Error"},
        {"Misc.", true, no.arg(S("Misc."), S("ends with a blank or a full stop and cannot be")), "Macro Name Error"},
        {"ends ", true, no.arg(S("ends "), S("ends with a blank or a full stop and cannot be")), "Macro Name Error"},
        {"..", true, no.arg(S(".."), S("cannot be")), "Macro Name Error"},
        {tooLong, true, S("Cannot rename Site: '%1' is too long for a file name on the handheld.\nPlease specify a different name.")
                            .arg(S(tooLong.c_str())), "Macro Name Error"},
    };
    // Each case starts from 'Site' and 'Other' and tries to rename 'Site', at index 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MacroLibrary library;
        library.Replace({{S("Site"), {}}, {S("Other"), {}}});
        const auto check = library.CheckSectionName(0, S(c.name.c_str()));
        EXPECT_EQ(!check.Ok(), c.refused);
        EXPECT_EQ(check.Text(), c.text);
        EXPECT_EQ(check.Caption(), S(c.caption));
        EXPECT_EQ(check.MessageIcon(), c.refused ? Outcome::ErrorIcon : Outcome::NoIcon);
        // RenameSection must return exactly the outcome that CheckSectionName gave, so the check
        // and the rename never disagree.
        EXPECT_EQ(library.RenameSection(0, S(c.name.c_str())), check);
        // A refused rename leaves both names as they were.
        EXPECT_EQ(library.Sections()[0].SectionName, c.refused ? S("Site") : S(c.name.c_str()));
        EXPECT_EQ(library.Sections()[1].SectionName, S("Other"));
    }
}

namespace {
// Everything a library tells, in order, as text.
class MacroSignals : public QObject
{
public:
    // Connects every library signal to a lambda, so a test can compare the whole order of
    // notifications as one list.
    explicit MacroSignals(MacroLibrary &library)
    {
        connect(&library, &MacroLibrary::reset, this, [this] { log << S("reset"); });
        connect(&library, &MacroLibrary::sectionAdded, this, [this](int i) { log << S("added %1").arg(i); });
        connect(&library, &MacroLibrary::sectionDeleted, this,
                [this](int i, int moved) { log << S("deleted %1 moved %2").arg(i).arg(moved); });
        connect(&library, &MacroLibrary::sectionRenamed, this, [this](int i) { log << S("renamed %1").arg(i); });
        connect(&library, &MacroLibrary::textAdded, this,
                [this](int i, int row) { log << S("text added %1 %2").arg(i).arg(row); });
        connect(&library, &MacroLibrary::textChanged, this,
                [this](int i, int row) { log << S("text changed %1 %2").arg(i).arg(row); });
        connect(&library, &MacroLibrary::textRemoved, this,
                [this](int i, int row) { log << S("text removed %1 %2").arg(i).arg(row); });
        connect(&library, &MacroLibrary::openSectionChanged, this, [this](int i) { log << S("open %1").arg(i); });
        connect(&library, &MacroLibrary::modifiedChanged, this,
                [this](bool m) { log << (m ? S("modified") : S("unmodified")); });
    }
    // Holds one entry per signal, for example 'deleted 0 moved 2'.
    QStringList log;
};
} // namespace

TEST_F(MacroLibraryTest, EveryChangeIsToldAndMarksTheLibraryModified)
{
    StoreRows({{S("A"), {S("a")}}, {S("B"), {S("b")}}, {S("C"), {S("c")}}});
    // Each case gives the signals in order, then the sections, the open section and the modified
    // flag after the change.
    const struct {
        const char *label;
        std::function<void(MacroLibrary &)> change;
        QStringList told;
        QStringList names;  // the sections afterwards
        int open;           // the open section afterwards
        bool modified;
    } cases[] = {
        {"open a section", [](MacroLibrary &l) { l.SetOpenSection(1); }, {S("open 1")}, {S("A"), S("B"), S("C")}, 1,
         false},
        {"open the open one again", [](MacroLibrary &l) { l.SetOpenSection(1); l.SetOpenSection(1); }, {S("open 1")},
         {S("A"), S("B"), S("C")}, 1, false},
        {"open no section", [](MacroLibrary &l) { l.SetOpenSection(7); }, {}, {S("A"), S("B"), S("C")}, -1, false},
        {"add", [](MacroLibrary &l) { l.AddSection(); },
         {S("modified"), S("added 3"), S("open 3")}, {S("A"), S("B"), S("C"), S("New Section")}, 3, true},
        {"delete the open first",
         [](MacroLibrary &l) {
             l.SetOpenSection(0);
             // Closing the deleted open section is told before the modification and before the
             // deletion itself.
             l.DeleteSection(0);
         },
         {S("open 0"), S("open -1"), S("modified"), S("deleted 0 moved 2")}, {S("C"), S("B")}, -1, true},
        {"delete the last", [](MacroLibrary &l) { l.DeleteSection(2); }, {S("modified"), S("deleted 2 moved -1")},
         {S("A"), S("B")}, -1, true},
        {"delete no section", [](MacroLibrary &l) { l.DeleteSection(3); }, {}, {S("A"), S("B"), S("C")}, -1, false},
        {"rename", [](MacroLibrary &l) { l.RenameSection(1, S("Tank #2")); }, {S("modified"), S("renamed 1")},
         {S("A"), S("Tank #2"), S("C")}, -1, true},
        {"rename refused", [](MacroLibrary &l) { l.RenameSection(1, S("C")); }, {}, {S("A"), S("B"), S("C")}, -1,
         false},
        {"rename to its own name", [](MacroLibrary &l) { l.RenameSection(1, S("B")); }, {}, {S("A"), S("B"), S("C")},
         -1, false},
        {"add a macro", [](MacroLibrary &l) { l.AddText(2, S("d")); }, {S("modified"), S("text added 2 1")},
         {S("A"), S("B"), S("C")}, -1, true},
        {"add to no section", [](MacroLibrary &l) { l.AddText(3, S("d")); }, {}, {S("A"), S("B"), S("C")}, -1, false},
        {"edit a macro", [](MacroLibrary &l) { l.SetText(1, 0, S("z")); }, {S("modified"), S("text changed 1 0")},
         {S("A"), S("B"), S("C")}, -1, true},
        {"edit to the same text", [](MacroLibrary &l) { l.SetText(1, 0, S("b")); }, {}, {S("A"), S("B"), S("C")}, -1,
         false},
        {"edit no macro", [](MacroLibrary &l) { l.SetText(1, 1, S("z")); }, {}, {S("A"), S("B"), S("C")}, -1, false},
        {"remove macros, the last first",
         [](MacroLibrary &l) {
             // Only the first change after loading tells 'modified'; later changes tell only their
             // own signal.
             l.AddText(2, S("d"));
             // The duplicate row 0 and the out-of-range row 7 are ignored. Rows are removed
             // highest first, so row 1 goes before row 0 and the lower index stays valid.
             l.RemoveTexts(2, {0, 1, 0, 7});
         },
         {S("modified"), S("text added 2 1"), S("text removed 2 1"), S("text removed 2 0")}, {S("A"), S("B"), S("C")},
         -1, true},
        {"remove no macro", [](MacroLibrary &l) { l.RemoveTexts(0, {1, -1}); }, {}, {S("A"), S("B"), S("C")}, -1,
         false},
        {"import", [](MacroLibrary &l) { l.SetOpenSection(0); l.Replace({{S("Misc."), {}}}); },
         {S("open 0"), S("modified"), S("reset")}, {S("Misc.")}, -1, true},
        {"save in another order", [&](MacroLibrary &l) { l.RenameSection(0, S("Z")); l.SetOpenSection(0); MacroStore::Save(db, l); },
         {S("modified"), S("renamed 0"), S("open 0"), S("unmodified"), S("reset")}, {S("B"), S("C"), S("Z")}, -1,
         false},
        {"save in the same order", [&](MacroLibrary &l) { l.RemoveTexts(0, {0}); l.SetOpenSection(0); MacroStore::Save(db, l); },
         {S("modified"), S("text removed 0 0"), S("open 0"), S("unmodified")}, {S("A"), S("B"), S("C")}, 0, false},
    };
    // Across the cases: refused or no-op changes tell nothing and leave the library unmodified,
    // and Replace clears the open section without telling it. A Save that reorders the sections
    // tells 'unmodified' then 'reset' and closes the section, while a Save that keeps the order
    // keeps the section open.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from the stored library.
        db.Execute(S("DELETE FROM MacroSections"));
        db.Execute(S("DELETE FROM MacroText"));
        StoreRows({{S("A"), {S("a")}}, {S("B"), {S("b")}}, {S("C"), {S("c")}}});
        MacroLibrary library;
        MacroStore::Load(db, library);
        EXPECT_FALSE(library.IsModified());
        // The recorder is connected after Load, so the signals from loading are not recorded.
        MacroSignals recorder(library);
        c.change(library);
        EXPECT_EQ(recorder.log, c.told);
        EXPECT_EQ(Names(library), c.names);
        EXPECT_EQ(library.OpenSection(), c.open);
        EXPECT_EQ(library.IsModified(), c.modified);
    }
}

TEST_F(MacroLibraryTest, MacrosAreEditedInPlaceByRow)
{
    MacroLibrary library;
    // MacroLibrary::Load takes the sections directly here, without the database.
    library.Load({{S("A"), {S("a0"), S("a1")}}, {S("B"), {S("b0"), S("b1"), S("b2"), S("b3")}}});
    // AddText appends the text and returns its new row.
    EXPECT_EQ(library.AddText(0, S("a2")), 2);
    EXPECT_TRUE(library.SetText(0, 1, S("a1 edited")));
    // Row 3 is past the end of A's three texts, so nothing changes and false is returned.
    EXPECT_FALSE(library.SetText(0, 3, S("past the end")));
    EXPECT_FALSE(library.SetText(-1, 0, S("no section")));
    // The rows are given in descending order: b3 and b1 are removed, leaving b0 and b2.
    library.RemoveTexts(1, {3, 1});
    EXPECT_EQ(library.Sections(),
              (std::vector<SMacroText>{{S("A"), {S("a0"), S("a1 edited"), S("a2")}}, {S("B"), {S("b0"), S("b2")}}}));
}

TEST_F(MacroLibraryTest, AFailedLoadKeepsTheLibraryAndTellsNothing)
{
    MacroLibrary library;
    library.Replace({{S("Kept"), {S("k")}}});
    MacroSignals recorder(library);
    // With MacroText dropped, only the reading of texts can fail, since the sections table and the
    // 'X' row remain.
    db.Execute(S("DROP TABLE MacroText"));
    StoreRows({}); // the sections table is still there
    db.Execute(S("INSERT INTO MacroSections (MacroSection) VALUES ('X')"));
    EXPECT_THROW(MacroStore::Load(db, library), DatabaseError);
    // A failed load changes nothing and tells nothing, and the library stays modified from the
    // earlier Replace.
    EXPECT_EQ(library.Sections(), (std::vector<SMacroText>{{S("Kept"), {S("k")}}}));
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_TRUE(library.IsModified());
}
