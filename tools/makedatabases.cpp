// Creates the program's blank databases in a folder, leaving existing files alone.
//   makedatabases FOLDER [REPORT_TEMPLATE_FOLDER]
#include "projects/BlankDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Creates every folder named after the first, then asks BlankDatabases::CreateMissing to fill the
// first folder, printing each created name as a path in it; any error text ends the run with exit
// code 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        err << "usage: makedatabases FOLDER [MORE_FOLDERS...]\n";
        return 2;
    }
    // Only the extra folders are made here; the first is passed as given.
    for (int i = 2; i < args.size(); ++i)
        QDir().mkpath(args.at(i));
    QString error;
    const QStringList created = BlankDatabases::CreateMissing(args.at(1), &error);
    for (const QString &name : created)
        out << "created " << QDir(args.at(1)).filePath(name) << "\n";
    // Files created before an error are still listed above.
    if (!error.isEmpty()) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
