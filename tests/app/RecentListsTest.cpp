/*
 * Checks RecentLists, which keeps two newest-first lists, one of projects and one of questionnaire
 * templates, each capped at nine. AddRecentItem fills them. They read back as plain lists or as
 * menus whose rows carry a numbered caption and visible and enabled flags. Template entries join a
 * name and a caption with a comma, which TemplateName and TemplateCaption split again. Write and
 * Read move both lists through a RegIniFile, which the tests inspect with QSettings.
 */
#include "app/RecentLists.h"

#include "platform/RegIniFile.h"

#include "common/TempDir.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {
// Counts down from from to to inclusive, newest first like the lists: names("P", 4, 1) gives P4,
// P3, P2, P1, and from below to gives an empty list.
QStringList names(const QString &prefix, int from, int to)
{
    QStringList list;
    for (int i = from; i >= to; --i)
        list << prefix + QString::number(i);
    return list;
}
} // namespace

// Adding Q10 with caption Q10 stores "Q10,Q10", name and caption joined by a comma. Ten adds into
// nine slots push Q1, the oldest, off the end.
TEST(RecentLists, KeepsTheNineNewestAndMovesAnEqualEntryToTheTop)
{
    RecentLists recent;
    for (int i = 1; i <= 10; ++i)
        recent.AddRecentItem(QStringLiteral("Q%1").arg(i), RecentLists::QuestionnaireKind, QStringLiteral("Q%1").arg(i));
    ASSERT_EQ(recent.Templates().size(), 9);
    EXPECT_EQ(recent.Templates().first(), QStringLiteral("Q10,Q10"));
    EXPECT_EQ(recent.Templates().last(), QStringLiteral("Q2,Q2"));
    // Captions carry a one-based "&N " prefix, so row 0 reads "&1 Q10" with 1 as its accelerator.
    EXPECT_EQ(recent.TemplateMenu()[0].caption, QStringLiteral("&1 Q10"));

    // Q8 is already listed, so it moves to the front instead of being added twice: the list
    // becomes Q8, Q10, Q9, Q7 down to Q2, still nine, and nothing drops off.
    recent.AddRecentItem(QStringLiteral("Q8"), RecentLists::QuestionnaireKind, QStringLiteral("Q8"));
    EXPECT_EQ(recent.Templates().size(), 9);
    EXPECT_EQ(recent.Templates().first(), QStringLiteral("Q8,Q8"));
    EXPECT_EQ(recent.Templates().at(1), QStringLiteral("Q10,Q10"));
    EXPECT_EQ(recent.Templates().at(3), QStringLiteral("Q7,Q7"));
    EXPECT_EQ(recent.TemplateMenu()[2].caption, QStringLiteral("&3 Q9"));

    // Each kind has its own list; an empty entry or an unknown kind changes nothing.
    recent.AddRecentItem(QStringLiteral("Smith"), RecentLists::ProjectKind, QStringLiteral("ignored"));
    recent.AddRecentItem(QString(), RecentLists::ProjectKind, QString());
    recent.AddRecentItem(QStringLiteral("Other"), 7, QString());
    EXPECT_EQ(recent.Projects(), QStringList{QStringLiteral("Smith")});
    EXPECT_EQ(recent.Templates().size(), 9);
}

// A fresh menu shows a visible but disabled "Empty" in row 0 and hides rows 1 to 8.
TEST(RecentLists, MenusShowEmptyOrNumberedCaptions)
{
    RecentLists recent;
    for (const RecentLists::Menu &menu : {recent.TemplateMenu(), recent.ProjectMenu()}) {
        EXPECT_EQ(menu[0].caption, QStringLiteral("Empty"));
        EXPECT_TRUE(menu[0].visible);
        EXPECT_FALSE(menu[0].enabled);
        for (int r = 1; r < 9; ++r)
            EXPECT_FALSE(menu[r].visible);
    }

    recent.AddRecentItem(QStringLiteral("Smith"), RecentLists::ProjectKind, QString());
    recent.AddRecentItem(QStringLiteral("Jones & Sons"), RecentLists::ProjectKind, QString());
    recent.AddRecentItem(QStringLiteral("Phase I"), RecentLists::QuestionnaireKind, QStringLiteral("Phase I"));
    const RecentLists::Menu projects = recent.ProjectMenu();
    // The & in the name is doubled so it shows as text; only the "&1" prefix stays an accelerator.
    EXPECT_EQ(projects[0].caption, QStringLiteral("&1 Jones && Sons"));
    EXPECT_EQ(projects[1].caption, QStringLiteral("&2 Smith"));
    EXPECT_TRUE(projects[1].visible);
    EXPECT_TRUE(projects[1].enabled);
    EXPECT_FALSE(projects[2].visible);
    const RecentLists::Menu templates = recent.TemplateMenu();
    EXPECT_EQ(templates[0].caption, QStringLiteral("&1 Phase I"));
    EXPECT_TRUE(templates[0].enabled);
    EXPECT_FALSE(templates[1].visible);
}

// An entry holding the same text twice around a comma keeps that text whole even when it has its
// own comma. An entry without a comma is both name and caption, and ",x" has an empty name.
TEST(RecentLists, TemplateEntriesSplitIntoNameAndCaption)
{
    const struct {
        const char *entry;
        const char *name;
        const char *caption;
    } cases[] = {
        {"Phase I,Phase I", "Phase I", "Phase I"},
        {"A, B,A, B", "A, B", "A, B"},  // a name holding a comma stays whole
        {"Name,Shown", "Name", "Shown"},
        {"NoComma", "NoComma", "NoComma"},
        {",x", "", "x"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RecentLists::TemplateName(QString::fromLatin1(c.entry)), QString::fromLatin1(c.name)) << c.entry;
        EXPECT_EQ(RecentLists::TemplateCaption(QString::fromLatin1(c.entry)), QString::fromLatin1(c.caption)) << c.entry;
    }
}

TEST(RecentLists, ShortenMenuPathEndsOnEveryInput)
{
    const QString fifty(50, QLatin1Char('x'));
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("&1 Smith"), QStringLiteral("&1 Smith")},
        {fifty, fifty},
        // A long name without any folder is cut to fit.
        {fifty + QStringLiteral("yz"), QString(47, QLatin1Char('x')) + QStringLiteral("...")},
        {QString(500, QLatin1Char('n')), QString(47, QLatin1Char('n')) + QStringLiteral("...")},
        // Folders are dropped from the head until it fits.
        {QStringLiteral("C:\\Projects\\Environmental\\Assessments\\Northern Region\\2004\\Smith"),
         QStringLiteral("C:\\Projects\\Environmental\\Assessments\\...\\Smith")},
        // Longer than 50 with a head that fits still gets the marker.
        {QStringLiteral("C:\\Jobs\\") + QString(50, QLatin1Char('s')), QStringLiteral("C:\\Jobs\\...\\") + QString(50, QLatin1Char('s'))},
        // A head with no separator left is cut as well.
        {QString(80, QLatin1Char('h')) + QStringLiteral("\\tail"), QString(50, QLatin1Char('h')) + QStringLiteral("\\...\\tail")},
        {QStringLiteral("/") + QString(60, QLatin1Char('a')) + QStringLiteral("/b"), QStringLiteral("/.../b")},
        {QStringLiteral("/home/user/") + QString(45, QLatin1Char('d')) + QStringLiteral("/file"),
         QStringLiteral("/home/user/.../file")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecentLists::ShortenMenuPath(c.text), c.expected) << c.text.toStdString();
}

// Four rounds add P1 to P4, so P4 is newest. In the file Recent1 is the newest, so projects'
// Recent1 is P4 and templates' Recent4 is the oldest, "Q, 1,Q, 1".
TEST(RecentLists, StoredListsComeBackInTheirOrder)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    RecentLists written;
    for (int i = 1; i <= 4; ++i) {
        written.AddRecentItem(QStringLiteral("P%1").arg(i), RecentLists::ProjectKind, QString());
        written.AddRecentItem(QStringLiteral("Q, %1").arg(i), RecentLists::QuestionnaireKind, QStringLiteral("Q, %1").arg(i));
    }
    {
        // The inner block ends the store after Sync reports success, so the file is complete
        // before QSettings opens it.
        RegIniFile store(path);
        written.Write(store);
        ASSERT_TRUE(store.Sync());
    }
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Recent/Recent Projects/Recent1")).toString(), QStringLiteral("P4"));
    EXPECT_EQ(raw.value(QStringLiteral("Recent/Recent Templates/Recent4")).toString(), QStringLiteral("Q, 1,Q, 1"));

    RegIniFile store(path);
    RecentLists read;
    read.Read(store);
    EXPECT_EQ(read.Projects(), names(QStringLiteral("P"), 4, 1));
    EXPECT_EQ(read.Templates(), written.Templates());
}

// Recent2 and Recent9 are read in that order as the only projects. "Plain" with no comma counts as
// name and caption both, so it equals "Plain,Plain" and one copy is kept. ",nameless", whose name
// is empty, is not in the result.
TEST(RecentLists, ReadingSkipsGapsAndKeepsValuesWithoutComma)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    {
        QSettings raw(path, QSettings::IniFormat);
        raw.setValue(QStringLiteral("Recent/Recent Projects/Recent2"), QStringLiteral("B"));
        raw.setValue(QStringLiteral("Recent/Recent Projects/Recent9"), QStringLiteral("Z"));
        raw.setValue(QStringLiteral("Recent/Recent Templates/Recent1"), QStringLiteral("Plain"));
        raw.setValue(QStringLiteral("Recent/Recent Templates/Recent2"), QStringLiteral(",nameless"));
        raw.setValue(QStringLiteral("Recent/Recent Templates/Recent3"), QStringLiteral("Plain,Plain"));
    }
    RegIniFile store(path);
    RecentLists read;
    read.Read(store);
    EXPECT_EQ(read.Projects(), (QStringList{QStringLiteral("B"), QStringLiteral("Z")}));
    // "Plain" and "Plain,Plain" are the same entry.
    EXPECT_EQ(read.Templates(), QStringList{QStringLiteral("Plain,Plain")});
}

TEST(RecentLists, HandEditedEntriesWithCommasComeBackAsTyped)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written as a person might edit it: in QSettings' INI format %20 stands for a space in a
        // key and a backslash separates group from key.
        file.write("[Recent]\n"
                   "Recent%20Templates\\Recent1=Phase I,Phase I\n"
                   "Recent%20Templates\\Recent2=Site, North,Site, North\n"
                   "Recent%20Projects\\Recent1=Smith, Jones\n");
    }
    RegIniFile store(path);
    RecentLists read;
    read.Read(store);
    EXPECT_EQ(read.Templates(), (QStringList{QStringLiteral("Phase I,Phase I"), QStringLiteral("Site, North,Site, North")}));
    EXPECT_EQ(read.TemplateMenu()[0].caption, QStringLiteral("&1 Phase I"));
    EXPECT_EQ(read.TemplateMenu()[1].caption, QStringLiteral("&2 Site, North"));
    EXPECT_EQ(read.Projects(), QStringList{QStringLiteral("Smith, Jones")});
}

// The whole numbered caption is cut before & is doubled. "&1 " plus 43 a's is 46 characters, so
// the 47-character cut keeps the & and doubling gives "&&...". With 44 a's the & falls past the
// cut. In the third case the folder holding "R&D" becomes "...", and only "A&B" is doubled.
TEST(RecentLists, ProjectCaptionsAreShortenedBeforeTheirAmpersandsAreDoubled)
{
    const struct {
        QString name;
        QString caption;
    } cases[] = {
        // Cut right after the ampersand: it stays a literal one.
        {QString(43, QLatin1Char('a')) + QLatin1Char('&') + QString(20, QLatin1Char('b')),
         QStringLiteral("&1 ") + QString(43, QLatin1Char('a')) + QStringLiteral("&&...")},
        {QString(44, QLatin1Char('a')) + QLatin1Char('&') + QString(20, QLatin1Char('b')),
         QStringLiteral("&1 ") + QString(44, QLatin1Char('a')) + QStringLiteral("...")},
        // A dropped folder takes its ampersand with it.
        {QStringLiteral("/jobs/R&D") + QString(45, QLatin1Char('d')) + QStringLiteral("/A&B"),
         QStringLiteral("&1 /jobs/.../A&&B")},
        {QStringLiteral("Jones & Sons"), QStringLiteral("&1 Jones && Sons")},
    };
    for (const auto &c : cases) {
        RecentLists recent;
        recent.AddRecentItem(c.name, RecentLists::ProjectKind, QString());
        const QString caption = recent.ProjectMenu()[0].caption;
        EXPECT_EQ(caption, c.caption) << c.name.toStdString();
        // Removing every && must leave one &, the prefix's accelerator, so no cut leaves a stray
        // accelerator.
        QString withoutLiterals = caption;
        withoutLiterals.remove(QStringLiteral("&&"));
        EXPECT_EQ(withoutLiterals.count(QLatin1Char('&')), 1) << caption.toStdString();
    }
}
