/*
 * Tests the recording word engine that stands in for a real word processor. It logs each command
 * with its arguments as a string, answers finds, selections and text from scripted queues, and
 * throws on commands scripted with FailOn. ScopedRecordingWordEngine installs a factory so
 * WordEngine::Create hands out handles that all talk to one recording engine, counting created and
 * living handles. ScopedWordEngineFactory swaps the factory for a scope and puts the previous one
 * back. readHeadings drives the engine through a real caller's find loop, and the clipboard tests
 * cover the RTF slot, the copy queues and a lazily written fragment.
 */
#include "documents/RtfDocument.h"
#include "testing/RecordingWordEngine.h"

#include <gtest/gtest.h>

namespace {

// Reads the headings of a template the way the keyword check does, so the
// scripted engine is exercised through a real caller's command sequence.
QStringList readHeadings(const QString &path, const QString &style)
{
    // Create uses whatever factory is installed, so the same function runs against the recording
    // engine in the tests.
    std::unique_ptr<WordEngine> word = WordEngine::Create();
    QStringList headings;
    try {
        word->FileOpen(path);
        word->EditFindClearFormatting();
        word->EditFindStyle(style);
        // The first EditFind comes before the loop and each pass ends with the next one.
        // EditFindFound reports only the most recent find, so the loop stops at the first miss.
        word->EditFind();
        while (word->EditFindFound() != 0) {
            const int start = word->GetSelStartPos();
            const int end = word->GetSelEndPos();
            headings << word->GetText(start, end);
            word->EditFind();
        }
    } catch (const WordEngineError &) {
        // On a failure the document is closed without saving before the error is rethrown, so no
        // engine is left open. In the log this close shows as FileExit(2).
        word->FileExit(WordEngine::DoNotSaveChanges);
        throw;
    }
    word->FileExit(WordEngine::DoNotSaveChanges);
    return headings;
}

} // namespace

TEST(RecordingWordEngine, RecordsCommandsAndAnswersScriptedHeadings)
{
    ScopedRecordingWordEngine word;
    // The scripted headings become document text where each one is followed by "Body text.\r".
    word.engine.ScriptHeadings({QStringLiteral("Site Description"), QStringLiteral("Records Review")});

    const QStringList headings = readHeadings(QStringLiteral("C:\\Templates\\Phase I.doc"), QStringLiteral("Phase 1 ESA"));

    // Each heading comes back with its paragraph mark \r, because GetText reads the full
    // selection.
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Site Description\r"), QStringLiteral("Records Review\r")}));
    // "Site Description\r" is 17 characters, then "Body text.\r" (11).
    EXPECT_EQ(word.engine.commands(), (QStringList{
        QStringLiteral("FileOpen(\"C:\\Templates\\Phase I.doc\")"),
        QStringLiteral("EditFindClearFormatting"),
        QStringLiteral("EditFindStyle(\"Phase 1 ESA\")"),
        QStringLiteral("EditFind"),
        QStringLiteral("EditFindFound"),
        QStringLiteral("GetSelStartPos"),
        QStringLiteral("GetSelEndPos"),
        QStringLiteral("GetText(0, 17)"),
        QStringLiteral("EditFind"),
        QStringLiteral("EditFindFound"),
        QStringLiteral("GetSelStartPos"),
        QStringLiteral("GetSelEndPos"),
        QStringLiteral("GetText(28, 43)"),
        QStringLiteral("EditFind"),
        QStringLiteral("EditFindFound"),
        QStringLiteral("FileExit(2)"),
    }));
    // Exactly one handle was created, and it was destroyed when readHeadings returned.
    EXPECT_EQ(word.created(), 1);
    EXPECT_EQ(word.alive(), 0);
}

TEST(RecordingWordEngine, FindFoundFollowsTheLastFindOnly)
{
    RecordingWordEngine engine;
    // Find answers are queued and each EditFind takes the next one: a miss first, then a hit
    // selecting 5 to 9. SetSelection gives the selection before any find.
    engine.AddNotFound();
    engine.AddFound(5, 9);
    engine.SetSelection(1, 2);

    EXPECT_EQ(engine.EditFindFound(), 0) << "nothing was searched yet";
    engine.EditFind();
    EXPECT_EQ(engine.EditFindFound(), 0);
    EXPECT_EQ(engine.EditFindFound(), 0) << "asking twice does not consume a find";
    EXPECT_EQ(engine.GetSelStartPos(), 1) << "a failed find keeps the selection";
    engine.EditFind();
    EXPECT_NE(engine.EditFindFound(), 0);
    EXPECT_EQ(engine.GetSelStartPos(), 5);
    EXPECT_EQ(engine.GetSelEndPos(), 9);
    engine.EditFind();
    EXPECT_EQ(engine.EditFindFound(), 0) << "beyond the script nothing is found";
    // count matches exact command names, so the EditFindFound entries are not counted as EditFind.
    EXPECT_EQ(engine.count(QStringLiteral("EditFind")), 3);
}

TEST(RecordingWordEngine, GetTextAnswersFromQueueOrDocumentText)
{
    RecordingWordEngine engine;
    // A queued text answers one GetText call. Once the queue is empty, and with no document text
    // set, GetText answers with an empty string.
    engine.AddText(QStringLiteral("first"));
    EXPECT_EQ(engine.GetText(0, 3), QStringLiteral("first"));
    EXPECT_EQ(engine.GetText(0, 3), QString());

    engine.SetDocumentText(QStringLiteral("Heading\rBody"));
    // With document text set, GetText slices it. (8, 100) clamps the end to the length 12, (-4, 2)
    // clamps the start to 0, and (6, 3) has its end before its start, so it gives nothing.
    EXPECT_EQ(engine.GetText(0, 8), QStringLiteral("Heading\r"));
    EXPECT_EQ(engine.GetText(8, 100), QStringLiteral("Body")) << "positions are clamped to the text";
    EXPECT_EQ(engine.GetText(-4, 2), QStringLiteral("He"));
    EXPECT_EQ(engine.GetText(6, 3), QString());
}

TEST(RecordingWordEngine, ScriptedFailuresThrowAfterBeingRecorded)
{
    RecordingWordEngine engine;
    // Without a count, the failure hits every call to that command. With 2, only the second call
    // fails, as the three paste calls below show.
    engine.FailOn(QStringLiteral("EditFindStyle"), QStringLiteral("No such style"));
    engine.FailOn(QStringLiteral("EditPasteSpecial"), QStringLiteral("Paste failed"), 2);

    try {
        engine.EditFindStyle(QStringLiteral("Phase 1 ESA"));
        FAIL() << "EditFindStyle should fail";
    } catch (const WordEngineError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("No such style"));
        EXPECT_STREQ(error.what(), "No such style");
    }
    EXPECT_THROW(engine.EditFindStyle(QStringLiteral("Other")), WordEngineError) << "0 fails every call";

    engine.SetClipboardRtf("{\\rtf1 one}");
    EXPECT_NO_THROW(engine.EditPasteSpecial());
    EXPECT_THROW(engine.EditPasteSpecial(), WordEngineError);
    EXPECT_NO_THROW(engine.EditPasteSpecial());

    // Calls that threw are logged like any other, so the log holds all five.
    EXPECT_EQ(engine.commands(), (QStringList{
        QStringLiteral("EditFindStyle(\"Phase 1 ESA\")"),
        QStringLiteral("EditFindStyle(\"Other\")"),
        QStringLiteral("EditPasteSpecial"),
        QStringLiteral("EditPasteSpecial"),
        QStringLiteral("EditPasteSpecial"),
    }));
    EXPECT_EQ(engine.pastes().size(), 2) << "the failed paste inserted nothing";
}

TEST(RecordingWordEngine, ClipboardSlotCarriesCopiesAndPastes)
{
    RecordingWordEngine engine;
    // The clipboard starts empty, and EditCopy puts nothing in it until copies are scripted.
    EXPECT_TRUE(engine.ClipboardRtf().isEmpty());
    engine.EditCopy();
    EXPECT_TRUE(engine.ClipboardRtf().isEmpty()) << "no RTF unless scripted";

    // EditCopy takes from the AddCopyRtf queue first and falls back to the default once the queue
    // is used up. That is why the second copy gives the default.
    engine.AddCopyRtf("{\\rtf1 heading one}");
    engine.SetDefaultCopyRtf("{\\rtf1 heading}");
    engine.EditCopy();
    EXPECT_EQ(engine.ClipboardRtf(), QByteArray("{\\rtf1 heading one}"));
    engine.SetClipboardRtf("{\\rtf1 answer}");
    // Each paste records its command name together with the clipboard RTF at that moment.
    engine.EditPasteSpecial();
    engine.EditCopy();
    EXPECT_EQ(engine.ClipboardRtf(), QByteArray("{\\rtf1 heading}"));
    engine.EditPaste();

    ASSERT_EQ(engine.pastes().size(), 2);
    EXPECT_EQ(engine.pastes()[0].command, QStringLiteral("EditPasteSpecial"));
    EXPECT_EQ(engine.pastes()[0].rtf, QByteArray("{\\rtf1 answer}"));
    EXPECT_EQ(engine.pastes()[1].command, QStringLiteral("EditPaste"));
    EXPECT_EQ(engine.pastes()[1].rtf, QByteArray("{\\rtf1 heading}"));
}

TEST(RecordingWordEngine, AFragmentInTheSlotIsRecordedAsTheRtfItWrites)
{
    ScopedRecordingWordEngine word;
    auto engine = WordEngine::Create();
    int writes = 0;
    // The fragment comes with a writer function. The writer is called only when the RTF is needed,
    // here by the paste, and its result is kept, so the later ClipboardRtf call does not run it
    // again.
    engine->SetClipboardFragment(std::make_shared<RtfDocument>(), [&writes] {
        ++writes;
        return QByteArray("{\\rtf1 answer}");
    });
    EXPECT_EQ(writes, 0) << "written only when asked for";
    EXPECT_NE(word.engine.ClipboardFragment(), nullptr) << "the handle hands the fragment on";
    engine->EditPasteSpecial();
    EXPECT_EQ(engine->ClipboardRtf(), QByteArray("{\\rtf1 answer}"));
    EXPECT_EQ(writes, 1) << "written once";

    // RTF put in afterwards replaces the fragment.
    engine->SetClipboardRtf("{\\rtf1 heading}");
    // Setting RTF drops the fragment from the slot.
    EXPECT_EQ(word.engine.ClipboardFragment(), nullptr);
    engine->EditPaste();
    ASSERT_EQ(word.engine.pastes().size(), 2);
    EXPECT_EQ(word.engine.pastes()[0].rtf, QByteArray("{\\rtf1 answer}"));
    EXPECT_EQ(word.engine.pastes()[1].rtf, QByteArray("{\\rtf1 heading}"));
}

TEST(RecordingWordEngine, RecordsEveryCommandWithItsArguments)
{
    RecordingWordEngine engine;
    // String arguments are logged in double quotes and numbers as they are; commands without
    // arguments are logged by name alone.
    engine.FileNew();
    engine.FormShading();
    engine.StartOfDocument();
    engine.EndOfLine();
    engine.LineDown();
    engine.CheckBoxFormField();
    engine.InsertPicture(QStringLiteral("C:\\Photos\\tank1.jpg"));
    engine.InsertFile(QStringLiteral("/data/notes.rtf"));
    engine.FileSave();
    engine.FileSaveAs(QStringLiteral("/out/Form.doc"));
    engine.AppShow();
    engine.FileExit(0);
    EXPECT_EQ(engine.commands(), (QStringList{
        QStringLiteral("FileNew"), QStringLiteral("FormShading"), QStringLiteral("StartOfDocument"),
        QStringLiteral("EndOfLine"), QStringLiteral("LineDown"), QStringLiteral("CheckBoxFormField"),
        QStringLiteral("InsertPicture(\"C:\\Photos\\tank1.jpg\")"), QStringLiteral("InsertFile(\"/data/notes.rtf\")"),
        QStringLiteral("FileSave"), QStringLiteral("FileSaveAs(\"/out/Form.doc\")"), QStringLiteral("AppShow"),
        QStringLiteral("FileExit(0)"),
    }));
    // clearLog empties both the command list and the counts.
    engine.clearLog();
    EXPECT_TRUE(engine.commands().isEmpty());
    EXPECT_EQ(engine.count(QStringLiteral("FileNew")), 0);
}

TEST(WordEngineFactory, CreateUsesTheInstalledFactoryAndFailsWithoutOne)
{
    {
        // A guard holding an empty factory makes Create throw a WordEngineError with a message.
        ScopedWordEngineFactory none{WordEngine::Factory()};
        try {
            WordEngine::Create();
            FAIL() << "no engine is installed";
        } catch (const WordEngineError &error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
    {
        // A factory that returns a null engine is also turned into a thrown error instead of a
        // null handle.
        ScopedWordEngineFactory nullProduct([] { return std::unique_ptr<WordEngine>(); });
        EXPECT_THROW(WordEngine::Create(), WordEngineError);
    }
    {
        ScopedRecordingWordEngine word;
        {
            // Every handle from Create reaches the one recording engine, so a clipboard set
            // through one handle is seen through the other, and both logs go to one list.
            auto first = WordEngine::Create();
            auto second = WordEngine::Create();
            EXPECT_EQ(word.alive(), 2);
            first->FileNew();
            second->SetClipboardRtf("{\\rtf1 x}");
            EXPECT_EQ(first->ClipboardRtf(), QByteArray("{\\rtf1 x}")) << "both talk to the one recording engine";
        }
        EXPECT_EQ(word.created(), 2);
        EXPECT_EQ(word.alive(), 0);
        EXPECT_EQ(word.engine.commands(), QStringList{QStringLiteral("FileNew")});

        // After FailCreate, Create throws that message and the created count stays at 2.
        word.FailCreate(QStringLiteral("Word cannot start"));
        try {
            WordEngine::Create();
            FAIL() << "creation was scripted to fail";
        } catch (const WordEngineError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Word cannot start"));
        }
        EXPECT_EQ(word.created(), 2);
        {
            // A nested guard takes over Create for its scope only.
            ScopedRecordingWordEngine inner;
            WordEngine::Create()->AppShow();
            EXPECT_EQ(inner.engine.commands(), QStringList{QStringLiteral("AppShow")});
        }
        // The outer guard's factory is back once the inner one ends.
        EXPECT_THROW(WordEngine::Create(), WordEngineError);
    }
}
