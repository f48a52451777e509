/*
 * Tests how the project list is saved to and loaded from the main database in the fixture's
 * scratch folder. Save writes rows in list order and backs up to the project folder. Load sorts
 * entries by bytes, so uppercase names come before lowercase. A list may be saved only to the
 * database it was last loaded from, and a failed load leaves the entries in place but blocks
 * saving.
 */
#include "ProjectStoreFixture.h"

#include <QFile>
#include <QFileInfo>

using ProjectListTest = ProjectStoreFixture;

namespace {
QStringList names(const ProjectList &list)
{
    QStringList out;
    for (const SPList &e : list.ProjectEntries)
        out << e.ProjectName;
    return out;
}
} // namespace

TEST_F(ProjectListTest, SavedListLoadsBackSortedByBytes)
{
    ASSERT_TRUE(list.LoadProjectList(mainDB).Ok());
    EXPECT_EQ(list.ProjectCount(), 0);
    // The names differ only in case, to show the sort order on loading.
    list.ProjectEntries = {{QStringLiteral("b"), {}, QStringLiteral("/p/b")},
                           {QStringLiteral("B"), {}, QStringLiteral("/p/B")},
                           {QStringLiteral("a"), {}, QStringLiteral("/p/a")}};
    ASSERT_TRUE(list.SaveProjectList(mainDB, projectDir).Ok());
    // Rows in list order; the backup sits in the project directory.
    QStringList stored;
    // Reading by rowid shows the rows as they were inserted.
    auto q = mainDB.Query(QStringLiteral("SELECT ProjectName FROM Projects ORDER BY rowid"));
    while (q.Next())
        stored << q.Text(0);
    EXPECT_EQ(stored, (QStringList{"b", "B", "a"}));
    // The backup lands in the project directory passed to SaveProjectList, not next to the main
    // database.
    EXPECT_TRUE(Database::IsDatabaseFile(QDir(projectDir).filePath(QStringLiteral("ZizudOProjects.bak"))));

    ProjectList loaded;
    ASSERT_TRUE(loaded.LoadProjectList(mainDB).Ok());
    // Sorted by bytes, so "B" precedes both lowercase names.
    EXPECT_EQ(names(loaded), (QStringList{"B", "a", "b"}));
    EXPECT_EQ(loaded.ProjectEntries[0].Directory, QStringLiteral("/p/B"));
    // The project file is built from the directory, a doubled slash, the name and ".prj".
    EXPECT_EQ(loaded.ProjectEntries[0].ProjectFile, QStringLiteral("/p/B//B.prj"));

    // Created projects take their sorted place.
    loaded.Add({QStringLiteral("C"), {}, QStringLiteral("/p")});
    // Add inserts "C" between "B" and "a" instead of appending it.
    EXPECT_EQ(names(loaded), (QStringList{"B", "C", "a", "b"}));
    EXPECT_TRUE(loaded.Remove(0));
    // Removing index 0 left the former last entry, "b", in its place, so the order after a removal
    // is not sorted.
    EXPECT_EQ(names(loaded), (QStringList{"b", "C", "a"}));

    // A moved project keeps its place; an index that is no entry changes nothing.
    EXPECT_TRUE(loaded.SetDirectory(1, QStringLiteral("/q")));
    EXPECT_EQ(names(loaded), (QStringList{"b", "C", "a"}));
    EXPECT_EQ(loaded.ProjectEntries[1].Directory, QStringLiteral("/q"));
    const auto before = loaded.ProjectEntries;
    EXPECT_FALSE(loaded.SetDirectory(3, QStringLiteral("/r")));
    EXPECT_FALSE(loaded.SetDirectory(-1, QStringLiteral("/r")));
    // Indices 3 and -1 both return false and leave every entry unchanged.
    EXPECT_EQ(loaded.ProjectEntries, before);
}

TEST_F(ProjectListTest, TheListIsSavedOnlyWhereItWasLoadedFrom)
{
    ASSERT_TRUE(list.LoadProjectList(mainDB).Ok());
    list.Add({QStringLiteral("Kept"), {}, QStringLiteral("/p")});
    ASSERT_TRUE(list.SaveProjectList(mainDB, projectDir).Ok());

    // Another main database is not the list's.
    const QString otherDir = dir.file(QStringLiteral("other"));
    BlankDatabases::CreateMissing(otherDir);
    Database other;
    other.SetDatabaseFile(QDir(otherDir).filePath(BlankDatabases::MainDatabase));
    // A database the list was not loaded from is refused, and no rows are written to it.
    EXPECT_FALSE(list.SaveProjectList(other, projectDir).Ok());
    EXPECT_EQ(other.QueryValue(QStringLiteral("SELECT count(*) FROM Projects")).toInt(), 0);

    // A failed load leaves the entries and makes them unsaveable.
    Database missing;
    missing.SetDatabaseFile(dir.file(QStringLiteral("nowhere/ZizudODatabase.mdb")));
    const Outcome result = list.LoadProjectList(missing);
    EXPECT_FALSE(result.Ok());
    // The message, caption and icon of the failed load are fixed, and they name the main database
    // file.
    EXPECT_EQ(result.Text(), QStringLiteral("Cannot open Main Database file. Check directory where the file "
                                             "ZizudODatabase.mdb is located in Preferences."));
    EXPECT_EQ(result.Caption(), QStringLiteral("Error Cannot Locate Main Database"));
    EXPECT_EQ(result.MessageIcon(), Outcome::NoIcon);
    // The entries from before the failed load are still present.
    EXPECT_EQ(names(list), QStringList{"Kept"});
    list.ProjectEntries.clear();
    // After a failed load, even the original main database refuses the save, and its single row
    // stays.
    EXPECT_FALSE(list.SaveProjectList(mainDB, projectDir).Ok());
    EXPECT_EQ(mainDB.QueryValue(QStringLiteral("SELECT count(*) FROM Projects")).toInt(), 1);
    // Loading does not create the missing database file.
    EXPECT_FALSE(QFileInfo::exists(missing.DatabaseFile()));
}

TEST_F(ProjectListTest, AFailedBackupDoesNotStopTheSave)
{
    ASSERT_TRUE(list.LoadProjectList(mainDB).Ok());
    list.Add({QStringLiteral("P"), {}, QStringLiteral("/p")});
    // The backup folder does not exist, yet the save succeeds and writes the row.
    EXPECT_TRUE(list.SaveProjectList(mainDB, dir.file(QStringLiteral("no/such/folder"))).Ok());
    EXPECT_EQ(mainDB.QueryValue(QStringLiteral("SELECT count(*) FROM Projects")).toInt(), 1);
}
