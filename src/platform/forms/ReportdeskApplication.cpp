/*
 * Wraps each QApplication::notify call in CommandBoundary::Deliver; the constructor only passes
 * argc and argv on.
 */
#include "ReportdeskApplication.h"

#include "CommandBoundary.h"

ReportdeskApplication::ReportdeskApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool ReportdeskApplication::notify(QObject *receiver, QEvent *event)
{
    return CommandBoundary::Deliver([&] { return QApplication::notify(receiver, event); });
}
