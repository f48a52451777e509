#pragma once

#include <QApplication>

// The program's application object. An exception that escapes an event
// handler is shown through the command boundary instead of ending the
// program, as the old framework's default handler did.
class ReportdeskApplication : public QApplication
{
    Q_OBJECT

public:
    ReportdeskApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
