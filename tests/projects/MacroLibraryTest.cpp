#include "MacroFixture.h"
#include "projects/HandheldFileName.h"
#include "projects/MacroLibrary.h"

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }

QStringList Names(const MacroLibrary &library)
{
    QStringList names;
    for (const SMacroText &s : library.SectionList)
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
    library.OpenSection = 1;
    library.Load(db);
    const std::vector<SMacroText> expected{
        {S("Site"), {S("b"), S("a")}}, {S("O'Brien \"x\""), {S("line 1\r\nline 2")}}, {S("Empty"), {}}};
    EXPECT_EQ(library.SectionList, expected);
    EXPECT_EQ(library.OpenSection, -1);

    // The handheld export's reads: the same rows in the same order.
    EXPECT_EQ(MacroLibrary::SectionNames(db), (QStringList{S("Site"), S("O'Brien \"x\""), S("Empty")}));
    EXPECT_EQ(MacroLibrary::SectionTexts(db, S("Site")), (QStringList{S("b"), S("a")}));
    EXPECT_TRUE(MacroLibrary::SectionTexts(db, S("Nothing")).isEmpty());
}

TEST_F(MacroLibraryTest, NameStoredTwiceLoadsAsOneSectionAndSavesItsTextsOnce)
{
    StoreRows({{S("Twice"), {S("a")}}, {S("Other"), {}}});
    db.Execute(S("INSERT INTO MacroSections (MacroSection) VALUES ('Twice')"));
    MacroLibrary library;
    library.Load(db);
    EXPECT_EQ(library.SectionList, (std::vector<SMacroText>{{S("Twice"), {S("a")}}, {S("Other"), {}}}));
    library.Save(db);
    EXPECT_EQ(Rows(), (QStringList{S("S Other"), S("S Twice"), S("T 1:text Twice 0:text a")}));
}

TEST_F(MacroLibraryTest, SaveSortsOrdinallyAndWritesPositionsAsText)
{
    MacroLibrary library;
    library.SectionList = {{S("alpha"), {S("b"), S("a\r\nsecond line"), S("B")}},
                           {S("Zeta"), {S("x")}},
                           {S("Zet"), {}},
                           {S("\u00c9t\u00e9"), {S("\u00e9")}}};
    library.Save(db);
    const QStringList expected{
        S("S Zet"), S("S Zeta"), S("S alpha"), S("S \u00c9t\u00e9"),
        S("T 1:text Zeta 0:text x"),
        S("T 2:text alpha 0:text B"), S("T 2:text alpha 1:text a\r\nsecond line"), S("T 2:text alpha 2:text b"),
        S("T 3:text \u00c9t\u00e9 0:text \u00e9"),
    };
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Names(library), (QStringList{S("Zet"), S("Zeta"), S("alpha"), S("\u00c9t\u00e9")}));

    MacroLibrary again;
    again.Load(db);
    EXPECT_EQ(again.SectionList, library.SectionList);

    // A second save replaces everything.
    again.SectionList = {{S("Only"), {S("one")}}};
    again.Save(db);
    EXPECT_EQ(Rows(), (QStringList{S("S Only"), S("T 0:text Only 0:text one")}));
}

TEST_F(MacroLibraryTest, FailedSaveLeavesTablesAndLibraryAsTheyWere)
{
    StoreRows({{S("Kept"), {S("old text")}}});
    const QStringList before = Rows();
    db.Execute(S("CREATE TRIGGER Refuse BEFORE INSERT ON MacroText WHEN NEW.MacroText = 'boom' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    MacroLibrary library;
    library.SectionList = {{S("b"), {S("fine")}}, {S("a"), {S("boom")}}};
    const auto unsaved = library.SectionList;
    EXPECT_THROW(library.Save(db), DatabaseError);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(library.SectionList, unsaved);
    EXPECT_EQ(db.TransactionDepth(), 0);
}

TEST_F(MacroLibraryTest, AddedSectionsGetTheFirstFreeName)
{
    MacroLibrary library;
    EXPECT_EQ(library.AddSection(), 0);
    EXPECT_EQ(library.AddSection(), 1);
    EXPECT_EQ(library.AddSection(), 2);
    EXPECT_EQ(library.OpenSection, 2);
    EXPECT_EQ(Names(library), (QStringList{S("New Section"), S("New Section (1)"), S("New Section (2)")}));
    EXPECT_TRUE(library.SectionList[2].Texts.isEmpty());

    library.DeleteSection(1);
    EXPECT_EQ(library.AddSection(), 2);
    EXPECT_EQ(library.SectionList[2].SectionName, S("New Section (1)"));
}

TEST_F(MacroLibraryTest, DeleteMovesTheLastSectionIntoTheGap)
{
    MacroLibrary library;
    library.SectionList = {{S("A"), {S("a")}}, {S("B"), {S("b")}}, {S("C"), {S("c1"), S("c2")}}};
    library.OpenSection = 0;
    EXPECT_EQ(library.DeleteSection(0), 2);
    EXPECT_EQ(library.OpenSection, -1);
    EXPECT_EQ(Names(library), (QStringList{S("C"), S("B")}));
    EXPECT_EQ(library.SectionList[0].Texts, (QStringList{S("c1"), S("c2")}));
    // The moved section is reached at its new index.
    EXPECT_TRUE(library.RenameSection(0, S("C2")));
    EXPECT_EQ(Names(library), (QStringList{S("C2"), S("B")}));

    EXPECT_EQ(library.DeleteSection(1), -1); // the last: nothing moves
    EXPECT_EQ(library.DeleteSection(5), -1);
    EXPECT_EQ(library.DeleteSection(-1), -1);
    EXPECT_EQ(Names(library), (QStringList{S("C2")}));
}

TEST_F(MacroLibraryTest, RenameChecks)
{
    const struct {
        const char *name;
        bool refused;
        const char *text;
        const char *caption;
    } cases[] = {
        {"Sites", false, "", ""},
        {"Site", false, "", ""}, // its own name
        {"Other", true, "Cannot rename Site: A macro with that name already exists.\nPlease specify a different name.",
         "Macro Name Error"},
        {"", true, "Cannot rename Site: A macro section needs a name.", "Macro Name Error"},
        {"a/b", true, "A filename cannot contain: \n\\ ? # : * / \" < > |", "Name"},
        {"a#b", true, "A filename cannot contain: \n\\ ? # : * / \" < > |", "Name"},
        {"..", true, "A filename cannot be \".\" or \"..\".", "Name"},
        {".", true, "A filename cannot be \".\" or \"..\".", "Name"},
        {"tab\there", true, "A filename cannot contain control characters such as tabs or line breaks.", "Name"},
        {"ends.", true, "A filename cannot end with a blank or a full stop.", "Name"},
        {"ends ", true, "A filename cannot end with a blank or a full stop.", "Name"},
        {"Caf\u00e9 (2)", false, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MacroLibrary library;
        library.SectionList = {{S("Site"), {}}, {S("Other"), {}}};
        const auto check = library.CheckSectionName(0, S(c.name));
        EXPECT_EQ(!check.Ok(), c.refused);
        EXPECT_EQ(check.Text(), S(c.text));
        EXPECT_EQ(check.Caption(), S(c.caption));
        EXPECT_EQ(check.MessageIcon(), c.refused ? Outcome::ErrorIcon : Outcome::NoIcon);
        EXPECT_EQ(library.RenameSection(0, S(c.name)), !c.refused);
        EXPECT_EQ(library.SectionList[0].SectionName, c.refused ? S("Site") : S(c.name));
        EXPECT_EQ(library.SectionList[1].SectionName, S("Other"));
    }
}
