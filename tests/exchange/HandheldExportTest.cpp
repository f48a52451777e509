/*
 * Checks that the macro library's section rename and the handheld export plan apply the same name
 * rule, using the fixture's folder-backed device. Candidate names go through
 * MacroLibrary::RenameSection; the taken and the refused ones all go into
 * HandheldExport::BuildPlan, whose problems must match the library's messages one for one. The
 * taken sections are then sent, and their macro files read back from the device and compared with
 * DeviceMacroFile::Write.
 */
#include "HandheldFixture.h"

#include "exchange/DeviceFileAccess.h"
#include "exchange/DeviceMacroFile.h"
#include "exchange/HandheldExport.h"
#include "projects/MacroLibrary.h"

using HandheldExportTest = HandheldFixture;

// The editor's rename and the export ask one rule: every name the library
// takes arrives on the handheld as its file, and every name it refuses is
// one the export would have refused.
TEST_F(HandheldExportTest, ASectionNameTheEditorTakesIsOneTheExportWrites)
{
    ASSERT_TRUE(HandheldLink().Connect(deviceRoot, {}));
    struct Disconnect
    {
        // Disconnects on every exit, including an ASSERT returning early, so the shared link is
        // not left connected for other tests.
        ~Disconnect() { HandheldLink().Disconnect(); }
    } disconnect;
    DeviceFileAccess files{HandheldLink()};
    // The longest name that keeps the file path within 259 units once the macro folder path and
    // four more units are added; a name of room + 1 units is one over.
    const int room = 259 - int(DeviceMacroFile::FolderPath().size() + 4);
    const QString names[] = {
        QStringLiteral("Tank #2"), QStringLiteral("Misc. notes"), QStringLiteral("Caf\u00e9 \U0001F600"),
        QString(room, u'n'), QString(room + 1, u'm'), QStringLiteral("Site: north"), QStringLiteral("a/b"),
        QStringLiteral("a\\b"), QStringLiteral("what?"), QStringLiteral("q\""), QStringLiteral("<>"),
        QStringLiteral("a|b"), QStringLiteral("a*"), QStringLiteral("line\nbreak"), QStringLiteral("Misc."),
        QStringLiteral("ends "), QStringLiteral(".."), QString(QChar(0xD800)),
    };
    MacroLibrary library;
    std::vector<HandheldExport::MacroSection> taken;
    QStringList refused;
    for (const QString &name : names) {
        // Reset to the single section Old before each rename, so every name is tried alone from
        // the same state.
        library.Replace({{QStringLiteral("Old"), {}}});
        if (library.RenameSection(0, name))
            taken.push_back({name, {QStringLiteral("text")}});
        else
            refused << name;
    }
    // Four of the candidates must pass, among them the name of exactly room units.
    ASSERT_EQ(taken.size(), 4u);

    std::vector<HandheldExport::MacroSection> all = taken;
    for (const QString &name : refused)
        all.push_back({name, {}});
    // Refused names go in with no texts; the plan keeps a macro only for each taken name and one
    // problem for each refused one, in input order.
    const HandheldExport::Plan plan = HandheldExport::BuildPlan(questionDB, {}, {}, true, all);
    EXPECT_EQ(plan.Macros.size(), taken.size());
    ASSERT_EQ(plan.Problems.size(), refused.size());
    for (qsizetype i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(refused[i].toStdString());
        EXPECT_TRUE(plan.Problems[i].startsWith(QStringLiteral("Macro section: ")));
        // mid(15) drops the 15-character prefix "Macro section: ", so the library's message must
        // wrap the same reason text.
        EXPECT_EQ(library.CheckSectionName(0, refused[i]).Text(),
                  QStringLiteral("Cannot rename Old: ") + plan.Problems[i].mid(15)
                      + QStringLiteral("\nPlease specify a different name."));
    }

    // Names the handheld would hold as one file (its file names ignore
    // case): the library refuses the second, the export does not write it
    // over the first.
    library.Replace({{QStringLiteral("Site"), {}}, {QStringLiteral("Other"), {}}});
    // SITE differs from the existing Site only in case.
    const Outcome sameFile = library.RenameSection(1, QStringLiteral("SITE"));
    EXPECT_FALSE(sameFile);
    const HandheldExport::Plan twice = HandheldExport::BuildPlan(
        questionDB, {}, {}, true, {{QStringLiteral("Site"), {QStringLiteral("one")}}, {QStringLiteral("SITE"), {}}});
    // Only the first of the two sections, Site, is planned.
    ASSERT_EQ(twice.Macros.size(), 1u);
    EXPECT_EQ(twice.Macros[0].Name, QStringLiteral("Site"));
    ASSERT_EQ(twice.Problems.size(), 1);
    EXPECT_EQ(sameFile.Text(), QStringLiteral("Cannot rename Other: ") + twice.Problems[0].mid(15)
                                   + QStringLiteral("\nPlease specify a different name."));

    // The callback returns true for every string it is given.
    const QStringList failures = HandheldExport::Send(files, plan, [](const QString &) { return true; });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    for (const auto &section : taken) {
        SCOPED_TRACE(section.Name.toStdString());
        QByteArray bytes;
        ASSERT_TRUE(files.ReadAll(DeviceMacroFile::Path(section.Name), 1 << 20, bytes));
        // Each taken section's file holds exactly what DeviceMacroFile::Write makes from its
        // texts.
        EXPECT_EQ(bytes, DeviceMacroFile::Write(section.Texts));
    }
}
