#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Runs part of a test in a forked child of the test process, for what a
// test cannot change in its own process: who it runs as, and the file
// systems it sees. The child runs `work` and hands back what it returns;
// the test checks that in the parent (no test macros in the child).
class ForkedChild
{
public:
    struct Result
    {
        bool ran = false;  // false: the child could not be set up (see problem)
        QByteArray output; // what work returned
        QString problem;
    };

    // As the test's own user.
    static Result Run(const std::function<QByteArray()> &work);
    // As a user that cannot write where the test's own user can: root
    // becomes "nobody"; another user stays itself. A folder the test takes
    // write permission from (chmod 0555) then refuses new files to either.
    static Result AsUserThatCannotWrite(const std::function<QByteArray()> &work);
    // With a file system of `bytes` bytes (tmpfs, empty) on the existing
    // folder, in a mount namespace of the child's own (and a user namespace
    // where the test does not run as root). What the child writes there is
    // gone with it.
    static Result WithSmallDisk(const QString &folder, qint64 bytes, const std::function<QByteArray()> &work);
    // Fills the file system holding `folder` with a file named `name`, then
    // frees `leave` bytes of it again.
    static bool FillDisk(const QString &folder, const QString &name, qint64 leave);
};
