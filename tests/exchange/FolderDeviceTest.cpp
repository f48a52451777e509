/*
 * Runs the device functions of the library named by RD_RAPI_LIBRARY against a host folder that
 * stands for the handheld, through one RapiBinding shared by every test. Each test connects that
 * binding to a fresh folder, then calls the Ce functions with UTF-16 device paths and checks the
 * results both through those functions and on the host files directly. The cases cover which paths
 * resolve beneath the root, case-insensitive matching of existing names, sorted find snapshots,
 * replacing files without writing through hard links, seeks and truncation, copy, move and delete,
 * waiting for and cancelling a connection, and a library that is missing or lacks the functions.
 */
#include "common/TempDir.h"
#include "common/TestFiles.h"
#include "exchange/RapiBinding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const RapiBinding &Link()
{
    // Loaded once and shared by every test in the process, so each test must Connect it to its own
    // root before calling anything, as SetUp does.
    static const RapiBinding binding(QStringList{QStringLiteral(RD_RAPI_LIBRARY)});
    return binding;
}

const RapiFunctions &Ce()
{
    return Link().Functions();
}

void Put(const QString &path, const QByteArray &data)
{
    // Creates any missing parent folders first, so tests can place files at any depth.
    QDir().mkpath(QFileInfo(path).path());
    TestFiles::Write(path, data);
}

std::u16string U(const QString &text)
{
    // The Ce functions take null-terminated UTF-16; callers keep the returned string in a local
    // while its c_str() pointer is in use.
    return text.toStdU16String();
}

class FolderDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Link().IsUsable()) << Link().Problem().toStdString();
        // The device root is a subfolder of the temporary directory, so tests can also place files
        // outside it, beside the device.
        root = dir.file(QStringLiteral("device"));
        ASSERT_TRUE(QDir().mkpath(root));
        // An empty callback means no way to cancel; the root was just created, so the connection
        // must succeed.
        ASSERT_TRUE(Link().Connect(root, {}));
    }

    QString Host(const QString &relative) const { return QDir(root).filePath(relative); }

    QByteArray ReadAll(const QString &devicePath) const
    {
        const std::u16string path = U(devicePath);
        CeHandle file = Ce().CeCreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        // EXPECT rather than ASSERT because the helper returns a value; the empty result then
        // fails the caller's comparison as well.
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        if (file == INVALID_HANDLE_VALUE)
            return {};
        // Prefilled with 0xEE so bytes the read fails to fill show up as a mismatch rather than as
        // zeros.
        QByteArray bytes(int(Ce().CeGetFileSize(file, nullptr)), '\xEE');
        uint32_t done = 0;
        EXPECT_TRUE(Ce().CeReadFile(file, bytes.data(), uint32_t(bytes.size()), &done, nullptr));
        EXPECT_EQ(done, uint32_t(bytes.size()));
        Ce().CeCloseHandle(file);
        return bytes;
    }

    CeHandle OpenForWriting(const QString &devicePath, uint32_t creation) const
    {
        const std::u16string path = U(devicePath);
        // Share mode 0; the tests pass CREATE_ALWAYS or OPEN_ALWAYS as the creation mode.
        return Ce().CeCreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    QStringList Find(const QString &pattern) const
    {
        QStringList names;
        const std::u16string text = U(pattern);
        CeFindData found{};
        // An invalid handle means no match and gives an empty list; otherwise the first entry is
        // already in found, so the loop takes it before asking for the next.
        CeHandle search = Ce().CeFindFirstFile(text.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do
            names << QString::fromUtf16(found.cFileName);
        while (Ce().CeFindNextFile(search, &found));
        EXPECT_TRUE(Ce().CeFindClose(search));
        return names;
    }

    TempDir dir;
    QString root;
};

TEST_F(FolderDeviceTest, PathsNameFoldersBeneathTheRootOnly)
{
    Put(Host(QStringLiteral("Program Files/X/f")), "inside");
    Put(dir.file(QStringLiteral("outside/f")), "outside");
    // A symbolic link inside the root whose target is the outside folder.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("outside")), Host(QStringLiteral("out"))));
    // A real path of exactly 260 units opens; one unit more is refused even
    // though the file exists.
    const QString longFolder(200, u'a');
    // With the leading backslash added in the cases, 1 + 200 + 1 + 58 gives 260 units, and 59
    // gives 261.
    Put(Host(longFolder + u'/' + QString(58, u'b')), "limit");
    Put(Host(longFolder + u'/' + QString(59, u'b')), "over");
    // A lone high surrogate, invalid as UTF-16, appended to an otherwise good path below.
    const QString lone = QString(QChar(0xD800));

    struct Case {
        const char *what;
        QString path;
        bool opens;
    };
    // Either slash works, case is ignored and the leading backslash is optional, but dot-dot is
    // refused even when it would land back inside, and the link out is not followed.
    const Case cases[] = {
        {"leading backslash", QStringLiteral("\\Program Files\\X\\f"), true},
        {"no leading backslash", QStringLiteral("Program Files\\X\\f"), true},
        {"slashes and other case", QStringLiteral("/program files/x/F"), true},
        {"exactly 260 units", u'\\' + longFolder + u'\\' + QString(58, u'b'), true},
        {"dot-dot out of the root", QStringLiteral("\\a\\..\\..\\etc\\passwd"), false},
        {"dot-dot to a file inside", QStringLiteral("\\Program Files\\..\\Program Files\\X\\f"), false},
        {"link inside the root pointing out", QStringLiteral("\\out\\f"), false},
        {"261 units", u'\\' + longFolder + u'\\' + QString(59, u'b'), false},
        {"unpaired surrogate", QStringLiteral("\\Program Files\\X\\f") + lone, false},
        {"empty component", QStringLiteral("\\Program Files\\\\X\\f"), false},
        {"dot component", QStringLiteral("\\Program Files\\.\\X\\f"), false},
        {"drive colon", QStringLiteral("C:\\Program Files\\X\\f"), false},
        {"control character", QStringLiteral("\\Program Files\\X\\f\n"), false},
        {"C1 control character", QStringLiteral(u"\\Program Files\\X\\f\u0085"), false},
        {"the root itself", QStringLiteral("\\"), false},
    };
    for (const Case &c : cases) {
        const std::u16string path = U(c.path);
        CeHandle file = Ce().CeCreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.what;
        if (file != INVALID_HANDLE_VALUE)
            Ce().CeCloseHandle(file);
    }
    // A refused path creates nothing either, and a link out cannot be
    // written through.
    EXPECT_EQ(OpenForWriting(QStringLiteral("\\Program Files\\X\\new") + lone, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenForWriting(QStringLiteral("\\out\\f"), CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenForWriting(QStringLiteral("\\out\\g"), CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Ce().CeCreateDirectory(U(QStringLiteral("\\out\\sub")).c_str(), nullptr));
    // The outside folder still holds only f, so neither a new file nor a subfolder got through the
    // link, and the refused lone-surrogate name left nothing in X besides f.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("outside"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("f")});
    EXPECT_EQ(QDir(Host(QStringLiteral("Program Files/X"))).entryList(QDir::Files), QStringList{QStringLiteral("f")});
}

TEST_F(FolderDeviceTest, ExistingNamesMatchWithoutCaseNewNamesAsGiven)
{
    ASSERT_TRUE(QDir().mkpath(Host(QStringLiteral("Program Files/Velmora"))));
    // The export's folders: an existing one matched in any case, a new one
    // created as written, a second create failing harmlessly.
    EXPECT_FALSE(Ce().CeCreateDirectory(U(QStringLiteral("PROGRAM FILES\\velmora")).c_str(), nullptr));
    EXPECT_TRUE(Ce().CeCreateDirectory(U(QStringLiteral("Program Files\\Velmora\\Sitelark")).c_str(), nullptr));
    EXPECT_FALSE(Ce().CeCreateDirectory(U(QStringLiteral("\\Program Files\\Velmora\\Sitelark")).c_str(), nullptr));
    EXPECT_TRUE(QFileInfo(Host(QStringLiteral("Program Files/Velmora/Sitelark"))).isDir());

    // The path is all lower case, yet it lands in the existing folders, and the new file keeps its
    // given spelling Tank.qtn, as the host check below shows.
    CeHandle file = OpenForWriting(QStringLiteral("\\program files\\velmora\\sitelark\\Tank.qtn"), CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    uint32_t done = 0;
    EXPECT_TRUE(Ce().CeWriteFile(file, "abc", 3, &done, nullptr));
    EXPECT_EQ(done, 3u);
    Ce().CeCloseHandle(file);
    EXPECT_EQ(ReadAll(QStringLiteral("\\Program Files\\Velmora\\Sitelark\\TANK.QTN")), QByteArray("abc"));
    EXPECT_TRUE(QFileInfo(Host(QStringLiteral("Program Files/Velmora/Sitelark/Tank.qtn"))).isFile());
}

TEST_F(FolderDeviceTest, FindsListASortedSnapshotOfFilesAndFolders)
{
    // A null find-data pointer is refused outright, and an empty root or a missing folder gives no
    // handle rather than an empty search.
    EXPECT_EQ(Ce().CeFindFirstFile(U(QStringLiteral("\\*.qtn")).c_str(), nullptr), INVALID_HANDLE_VALUE);
    CeFindData found{};
    EXPECT_EQ(Ce().CeFindFirstFile(U(QStringLiteral("\\*.qtn")).c_str(), &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Ce().CeFindFirstFile(U(QStringLiteral("\\missing\\*")).c_str(), &found), INVALID_HANDLE_VALUE);

    for (const char *name : {"b.qtn", "A.qtn", "c.txt", "Tank.QTN", "a1.qtn"})
        Put(Host(QString::fromLatin1(name)), "x");
    ASSERT_TRUE(QDir().mkpath(Host(QStringLiteral("Folder.qtn"))));
    ASSERT_TRUE(QFile::link(Host(QStringLiteral("b.qtn")), Host(QStringLiteral("link.qtn"))));
    // Results are sorted without regard to case (A.qtn, a1.qtn, b.qtn), include the folder
    // Folder.qtn and match the extension in any case; the symbolic link link.qtn and c.txt are
    // left out.
    EXPECT_EQ(Find(QStringLiteral("\\*.qtn")), (QStringList{"A.qtn", "a1.qtn", "b.qtn", "Folder.qtn", "Tank.QTN"}));
    // ? stands for exactly one character, and the pattern works without the leading backslash.
    EXPECT_EQ(Find(QStringLiteral("?.QTN")), (QStringList{"A.qtn", "b.qtn"}));
    EXPECT_EQ(Find(QStringLiteral("\\nomatch*")), QStringList());

    // Deleting every file while walking still returns the whole snapshot.
    const std::u16string pattern = U(QStringLiteral("\\*.qtn"));
    CeHandle search = Ce().CeFindFirstFile(pattern.c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    QStringList walked;
    do {
        const QString name = QString::fromUtf16(found.cFileName);
        walked << name;
        // Only files are deleted; the folder entry is skipped, since CeDeleteFile deletes files.
        if (found.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY) {
            EXPECT_TRUE(Ce().CeDeleteFile(U(u'\\' + name).c_str())) << name.toStdString();
        }
    } while (Ce().CeFindNextFile(search, &found));
    Ce().CeFindClose(search);
    // The walk still returns all five names because the list was taken when the search began; a
    // fresh search afterwards finds only the folder.
    EXPECT_EQ(walked, (QStringList{"A.qtn", "a1.qtn", "b.qtn", "Folder.qtn", "Tank.QTN"}));
    EXPECT_EQ(Find(QStringLiteral("*.qtn")), QStringList{QStringLiteral("Folder.qtn")});
    // The handle was closed just above, so stepping it further fails.
    EXPECT_FALSE(Ce().CeFindNextFile(search, &found)); // closed
}

TEST_F(FolderDeviceTest, ReplacingAFileNeverWritesThroughToItsOtherNames)
{
    // A device file hard-linked to a file outside the device folder, and
    // the ways a device file is written over.
    const QString outside = dir.file(QStringLiteral("elsewhere.qtn"));
    Put(outside, "kept elsewhere");
    Put(Host(QStringLiteral("source.qtn")), "copied");
    struct Case {
        const char *what;
        uint32_t creation; // 0: a copy from "source.qtn"
        const char *path;  // the device file as the writer names it
        QByteArray written;
        QByteArray after;
    };
    // Each case names the device file with a different case from the host's Linked.qtn.
    const Case cases[] = {
        {"replaced (CREATE_ALWAYS)", CREATE_ALWAYS, "\\linked.qtn", "new", "new"},
        {"copied onto", 0, "\\linked.qtn", {}, "copied"},
        // Writing in place starts from the file's content, and still replaces it.
        {"written in place (OPEN_ALWAYS)", OPEN_ALWAYS, "\\LINKED.qtn", "K", "Kept elsewhere"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case recreates the hard link so an earlier replacement does not carry over;
        // unlink's result is ignored because the file is missing on the first pass.
        const QByteArray linked = QFile::encodeName(Host(QStringLiteral("Linked.qtn")));
        ::unlink(linked.constData());
        ASSERT_EQ(::link(QFile::encodeName(outside).constData(), linked.constData()), 0);
        const QString path = QString::fromLatin1(c.path);
        if (c.creation == 0) {
            // Fail-if-exists is 0, so the copy may replace the existing linked file.
            EXPECT_TRUE(Ce().CeCopyFile(U(QStringLiteral("\\source.qtn")).c_str(), U(path).c_str(), 0));
        } else {
            CeHandle file = OpenForWriting(path, c.creation);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            uint32_t done = 0;
            EXPECT_TRUE(Ce().CeWriteFile(file, c.written.constData(), uint32_t(c.written.size()), &done, nullptr));
            // Until the handle closes, readers see the old file whole.
            EXPECT_EQ(ReadAll(QStringLiteral("\\Linked.qtn")), QByteArray("kept elsewhere"));
            EXPECT_TRUE(Ce().CeCloseHandle(file));
        }
        // After closing, the device name shows the new content; for OPEN_ALWAYS the single byte K
        // over the old "kept elsewhere" gives "Kept elsewhere".
        EXPECT_EQ(ReadAll(QStringLiteral("\\Linked.qtn")), c.after);
        QFile kept(outside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The other name of the same hard-linked file keeps its old bytes, so the device put a new
        // file in place instead of writing into the shared one.
        EXPECT_EQ(kept.readAll(), QByteArray("kept elsewhere"));
        // The existing spelling stays and nothing is left beside it.
        EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("Linked.qtn"), QStringLiteral("source.qtn")}));
    }
}

TEST_F(FolderDeviceTest, WritesSeeksAndTruncation)
{
    const QString path = QStringLiteral("\\data.bin");
    CeHandle file = OpenForWriting(path, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    uint32_t done = 0;
    EXPECT_TRUE(Ce().CeWriteFile(file, "ab", 2, &done, nullptr));
    // Past the end: the gap reads back as zeros.
    EXPECT_EQ(Ce().CeSetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
    EXPECT_TRUE(Ce().CeWriteFile(file, "z", 1, &done, nullptr));
    EXPECT_EQ(Ce().CeGetFileSize(file, nullptr), 7u);
    // The count the list writer puts back at the start.
    EXPECT_EQ(Ce().CeSetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_TRUE(Ce().CeWriteFile(file, "A", 1, &done, nullptr));
    // A negative absolute position fails.
    EXPECT_EQ(Ce().CeSetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    int32_t high = 0x7FFFFFFF; // far beyond any file, and no overflow on the way
    // With high set to 0x7FFFFFFF the 64-bit move is far forward, and from the current position it
    // must fail rather than wrap.
    EXPECT_EQ(Ce().CeSetFilePointer(file, -1, &high, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    high = 0;
    // Both failed seeks left the pointer where the one-byte write at 0 put it, so a zero move from
    // the current position reports 1 with high 0.
    EXPECT_EQ(Ce().CeSetFilePointer(file, 0, &high, FILE_CURRENT), 1u);
    EXPECT_EQ(high, 0);
    // A write handle does not read.
    char byte = 0;
    EXPECT_FALSE(Ce().CeReadFile(file, &byte, 1, &done, nullptr));
    EXPECT_TRUE(Ce().CeCloseHandle(file));
    // A handle closes only once; the second close fails.
    EXPECT_FALSE(Ce().CeCloseHandle(file));
    // A, b, four zeros from the gap, then z.
    EXPECT_EQ(ReadAll(path), QByteArray("Ab\0\0\0\0z", 7));

    // OPEN_ALWAYS keeps the content, CREATE_ALWAYS truncates it.
    file = OpenForWriting(path, OPEN_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Ce().CeWriteFile(file, "X", 1, &done, nullptr));
    Ce().CeCloseHandle(file);
    // OPEN_ALWAYS started at position 0, so X replaced only the first byte.
    EXPECT_EQ(ReadAll(path), QByteArray("Xb\0\0\0\0z", 7));
    file = OpenForWriting(path, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS on the existing 7-byte file starts it at size 0.
    EXPECT_EQ(Ce().CeGetFileSize(file, nullptr), 0u);
    Ce().CeCloseHandle(file);
    // OPEN_ALWAYS makes a file that is not there yet.
    file = OpenForWriting(QStringLiteral("\\fresh.bin"), OPEN_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Ce().CeWriteFile(file, "new", 3, &done, nullptr));
    EXPECT_TRUE(Ce().CeCloseHandle(file));
    EXPECT_EQ(ReadAll(QStringLiteral("\\fresh.bin")), QByteArray("new"));

    // Reads report the real count at the end of the file.
    Put(Host(QStringLiteral("short.bin")), "xyz");
    // A file put there directly on the host and opened by a path with no leading backslash.
    file = Ce().CeCreateFile(U(QStringLiteral("short.bin")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[8] = {};
    // Asking for 8 bytes of a 3-byte file succeeds with done 3, and a further read still succeeds,
    // with done 0 at the end.
    EXPECT_TRUE(Ce().CeReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 3u);
    EXPECT_TRUE(Ce().CeReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 0u);
    Ce().CeCloseHandle(file);
    // A closed handle reports INVALID_FILE_SIZE.
    EXPECT_EQ(Ce().CeGetFileSize(file, nullptr), INVALID_FILE_SIZE);

    // Only the offered access and creation pairs open anything.
    EXPECT_EQ(Ce().CeCreateFile(U(QStringLiteral("short.bin")).c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(Ce().CeCreateFile(U(QStringLiteral("missing.bin")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
}

TEST_F(FolderDeviceTest, MoveCopyAndDeleteStayBeneathTheRoot)
{
    Put(Host(QStringLiteral("a.txt")), "one");
    // The last argument 1 makes the copy fail if the target exists; B.txt matches the new b.txt
    // without regard to case, so the second copy fails.
    EXPECT_TRUE(Ce().CeCopyFile(U(QStringLiteral("\\A.TXT")).c_str(), U(QStringLiteral("\\b.txt")).c_str(), 1));
    EXPECT_FALSE(Ce().CeCopyFile(U(QStringLiteral("\\a.txt")).c_str(), U(QStringLiteral("\\B.txt")).c_str(), 1));
    // Onto itself, in another case: refused, the content kept.
    EXPECT_FALSE(Ce().CeCopyFile(U(QStringLiteral("\\a.txt")).c_str(), U(QStringLiteral("\\A.TXT")).c_str(), 0));
    EXPECT_EQ(ReadAll(QStringLiteral("a.txt")), QByteArray("one"));
    EXPECT_TRUE(Ce().CeMoveFile(U(QStringLiteral("\\b.txt")).c_str(), U(QStringLiteral("\\c.txt")).c_str()));
    // Moving onto an existing name fails, and a target leaving the root through .. is refused, so
    // c.txt keeps its content.
    EXPECT_FALSE(Ce().CeMoveFile(U(QStringLiteral("\\c.txt")).c_str(), U(QStringLiteral("\\a.txt")).c_str()));
    EXPECT_FALSE(Ce().CeMoveFile(U(QStringLiteral("\\c.txt")).c_str(), U(QStringLiteral("\\..\\c.txt")).c_str()));
    EXPECT_EQ(ReadAll(QStringLiteral("c.txt")), QByteArray("one"));
    // Deleting matches names in any case, and a second delete of the same file fails.
    EXPECT_TRUE(Ce().CeDeleteFile(U(QStringLiteral("\\C.txt")).c_str()));
    EXPECT_FALSE(Ce().CeDeleteFile(U(QStringLiteral("\\c.txt")).c_str()));
    // Of the three names used, only a.txt remains.
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

TEST_F(FolderDeviceTest, InitWaitsForTheRootAndCancellingReleasesIt)
{
    const QString later = dir.file(QStringLiteral("later"));
    // Name the missing root, then wait for it without a way out.
    ASSERT_FALSE(Link().Connect(later, [] { return true; }));
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        Ce().CeRapiInit();
        returned = true;
    });
    // After 150 ms with no return the call counts as blocked; creating the folder must release it,
    // or join would hang the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(returned.load());
    ASSERT_TRUE(QDir().mkpath(later));
    waiter.join();
    EXPECT_TRUE(returned.load());

    // A cancellable wait for a root that never appears ends when asked.
    std::atomic<bool> cancel{false};
    std::atomic<bool> connected{true};
    std::thread canceller([&] {
        // The callback reads cancel, so Connect keeps waiting for the missing root until the main
        // thread sets cancel after 100 ms.
        connected = Link().Connect(dir.file(QStringLiteral("never")), [&] { return cancel.load(); });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel = true;
    canceller.join();
    EXPECT_FALSE(connected.load());

    // Disconnecting more often than connecting never goes below zero and
    // leaves open handles working.
    ASSERT_TRUE(Link().Connect(root, {}));
    Put(Host(QStringLiteral("kept.bin")), "kept");
    CeHandle file = Ce().CeCreateFile(U(QStringLiteral("kept.bin")).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Each of the five uninits reports CE_OK though only one connect preceded them.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Ce().CeRapiUninit(), CE_OK);
    char buffer[4] = {};
    uint32_t done = 0;
    EXPECT_TRUE(Ce().CeReadFile(file, buffer, 4, &done, nullptr));
    EXPECT_EQ(QByteArray(buffer, int(done)), QByteArray("kept"));
    Ce().CeCloseHandle(file);
}

TEST(RapiBindingTest, AMissingLibraryIsNamedAndNeverCalled)
{
    // A path that cannot exist, so loading fails and Problem must name the file.
    const RapiBinding missing(QStringList{QStringLiteral("/nonexistent/folder/librapi.so")});
    EXPECT_FALSE(missing.IsUsable());
    EXPECT_TRUE(missing.Problem().contains(QStringLiteral("librapi.so"))) << missing.Problem().toStdString();
    EXPECT_EQ(missing.Functions().CeRapiInit, nullptr);
    // Connect on an unusable binding fails.
    EXPECT_FALSE(missing.Connect(QStringLiteral("/"), {}));
    missing.Disconnect(); // calls nothing

    // A library without the link's functions: the first one missing is named.
    const RapiBinding wrong(QStringList{QStringLiteral("libsqlite3.so.0")});
    // The check runs only when Problem mentions lacks, so a system where this library cannot be
    // loaded at all skips it.
    if (wrong.Problem().contains(QStringLiteral("lacks"))) {
        EXPECT_FALSE(wrong.IsUsable());
        // CeRapiInitEx is expected to be the first function looked up, so it is the one named.
        EXPECT_TRUE(wrong.Problem().contains(QStringLiteral("CeRapiInitEx"))) << wrong.Problem().toStdString();
        EXPECT_EQ(wrong.Functions().CeRapiInitEx, nullptr);
    }

    // The library the other tests use loads with every function, leaving Problem empty.
    EXPECT_TRUE(Link().IsUsable());
    EXPECT_TRUE(Link().Problem().isEmpty());
}

} // namespace
