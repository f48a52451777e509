/*
 * Prepares and carries out the export to the handheld in two stages. BuildPlan turns macro
 * sections and checked questionnaires into in-memory files with device paths, and collects refused
 * names and build errors in Problems rather than stopping. Send then writes the plan through
 * DeviceFileAccess: folders, macro files, questionnaires, and last a questionnaire list rebuilt
 * from the .qtn files found on the device. Send asks the status callback before each step; a false
 * answer ends it with the failures so far plus an interruption line.
 */
#include "HandheldExport.h"

#include "DeviceFileAccess.h"
#include "DeviceMacroFile.h"
#include "DeviceQuestionnaireList.h"
#include "platform/Error.h"
#include "projects/MacroStore.h"
#include "questionnaires/HandheldFileName.h"
#include "questionnaires/QuestionnaireFile.h"
#include "rapi/RapiTypes.h"

#include <QBuffer>
#include <QHash>
#include <QSet>

QStringList HandheldExport::Folders()
{
    return {QStringLiteral("Program Files\\Velmora"), QStringLiteral("Program Files\\Velmora\\Sitelark"),
            QStringLiteral("Program Files\\Velmora\\Sitelark\\Questionnaire"),
            QStringLiteral("Program Files\\Velmora\\Sitelark\\Questionnaire\\Macros")};
}

// Moves each section's name and texts out of the store's result, keeping the order
// MacroStore::Read gives.
std::vector<HandheldExport::MacroSection> HandheldExport::ReadMacroSections(Database &mainDB)
{
    std::vector<MacroSection> sections;
    for (SMacroText &section : MacroStore::Read(mainDB))
        sections.push_back({std::move(section.SectionName), std::move(section.Texts)});
    return sections;
}

// Names are checked against HandheldFileName::MaxPath, so it must equal the device's path limit; a
// mismatch fails the build.
static_assert(HandheldFileName::MaxPath == CE_MAX_PATH);

HandheldExport::Plan HandheldExport::BuildPlan(Database &questionDB, const std::vector<SQList> &entries,
                                               const std::vector<int> &checked, bool updateMacros,
                                               const std::vector<MacroSection> &macros)
{
    Plan plan;
    plan.UpdateMacros = updateMacros;
    if (updateMacros) {
        // Keyed by FileKey so that two names giving the same key are caught; the value is the
        // first section's name, which the problem quotes.
        QHash<QString, QString> planned; // file key -> section
        for (const MacroSection &section : macros) {
            QString problem = HandheldFileName::MacroSectionProblem(section.Name);
            const QString key = HandheldFileName::FileKey(section.Name);
            // Two sections the handheld would hold as one file: the second
            // would replace the first.
            if (problem.isEmpty() && planned.contains(key))
                problem = HandheldFileName::SameFileProblem(section.Name, planned.value(key));
            // A refused section gets a problem line and no file; the remaining sections are still
            // planned.
            if (!problem.isEmpty()) {
                plan.Problems << QStringLiteral("Macro section: ") + problem;
                continue;
            }
            planned.insert(key, section.Name);
            plan.Macros.push_back({section.Name, DeviceMacroFile::Path(section.Name), DeviceMacroFile::Write(section.Texts)});
        }
    }
    const QString folder = DeviceQuestionnaireList::FolderPath();
    for (int index : checked) {
        // Indexes outside entries are skipped without a problem line.
        if (index < 0 || size_t(index) >= entries.size())
            continue;
        const SQList &entry = entries[size_t(index)];
        const QString problem = HandheldFileName::Problem(entry.Name, folder, HandheldFileName::QuestionnaireExtension);
        if (!problem.isEmpty()) {
            plan.Problems << QStringLiteral("Questionnaire: ") + problem;
            continue;
        }
        // An Error thrown while building affects only this questionnaire: its message goes to
        // Problems and the loop moves on.
        try {
            QByteArray bytes;
            // The questionnaire is serialized into a byte array through a QBuffer, so it exists in
            // full before anything reaches the handheld.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QuestionnaireFile::Write(buffer, QuestionnaireFile::FromDatabase(questionDB, entry));
            plan.Questionnaires.push_back({entry.Name, folder + entry.Name + HandheldFileName::QuestionnaireExtension, bytes});
        } catch (const Error &e) {
            plan.Problems << QStringLiteral("Questionnaire '%1': ").arg(entry.Name) + e.message();
        }
    }
    return plan;
}

QStringList HandheldExport::Send(const DeviceFileAccess &files, const Plan &plan,
                                 const std::function<bool(const QString &)> &status)
{
    QStringList failures;
    const QString interrupted = QStringLiteral("The export was interrupted.");
    // A handheld always has "Program Files"; a fresh device folder may not.
    for (const QString &folder : QStringList{QStringLiteral("Program Files")} + Folders()) {
        // A folder that cannot be made is recorded, but the export goes on.
        if (!files.EnsureDirectory(folder))
            failures << QStringLiteral("The folder '%1' could not be created on the handheld.").arg(folder);
    }
    QString error;
    if (plan.UpdateMacros) {
        if (!status(QStringLiteral("Exporting Macros...")))
            return failures << interrupted;
        bool allWritten = true;
        // Holds the FileKey of each macro file written, extension included, so it can be compared
        // with the FileKey of the names found on the device.
        QSet<QString> written;
        for (const File &file : plan.Macros) {
            if (!status(QStringLiteral("Exporting Macro ") + file.Name))
                return failures << interrupted;
            if (files.WriteAll(file.Path, file.Bytes, &error)) {
                written.insert(HandheldFileName::FileKey(file.Name + HandheldFileName::MacroExtension));
            } else {
                failures << error;
                allWritten = false;
            }
        }
        // Old sections go only once every new one is there, so a failure
        // never leaves the handheld with fewer macros than before.
        if (allWritten) {
            const QString folder = DeviceMacroFile::FolderPath();
            // Any *.mcr file whose key was not written this time is deleted, which includes files
            // of sections no longer in the plan.
            for (const QString &name : files.FindFiles(folder + QStringLiteral("*.mcr"))) {
                if (!written.contains(HandheldFileName::FileKey(name)) && !files.Delete(folder + name))
                    failures << QStringLiteral("The old macro file '%1' could not be deleted on the handheld.").arg(name);
            }
        }
    }
    if (!status(QStringLiteral("Exporting Questionnaires...")))
        return failures << interrupted;
    for (const File &file : plan.Questionnaires) {
        if (!status(QStringLiteral("Exporting Questionnaire ") + file.Name))
            return failures << interrupted;
        if (!files.WriteAll(file.Path, file.Bytes, &error))
            failures << error;
    }
    if (!status(QStringLiteral("Updating List...")))
        return failures << interrupted;
    // The list is rebuilt from what the device holds, so it covers questionnaires exported earlier
    // as well as this time.
    const QStringList found = files.FindFiles(DeviceQuestionnaireList::FolderPath() + QStringLiteral("*.qtn"));
    // This loop writes nothing. It only gives a status, and so a chance to stop, for each found
    // file after the first.
    for (qsizetype i = 1; i < found.size(); ++i) {
        if (!status(QStringLiteral("Updating List (") + found.at(i) + QStringLiteral(")...")))
            return failures << interrupted;
    }
    // The list is written even when some questionnaire writes failed; an empty found list still
    // gives a file whose count is 0.
    if (!files.WriteAll(DeviceQuestionnaireList::Path(), DeviceQuestionnaireList::Write(found), &error))
        failures << error;
    return failures;
}
