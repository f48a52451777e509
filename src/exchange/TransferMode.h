#pragma once

#include <QtGlobal>

// What a transfer job does. The first six reach the handheld on a worker
// thread; the two merge modes run on the user-interface thread.
enum TransferMode : qint32 {
    tmListProjects = 0,
    tmQuerySurvey = 1,
    tmQueryProject = 2,
    tmImportSurvey = 3,
    tmImportProject = 4,
    tmExportQuestionnaires = 5,
    tmMergeSurvey = 6,
    tmMergeAll = 7,
};

// Which dialog's status bar a job's status text goes to.
enum class StatusBarTarget { ImportDialog, ExportDialog };

// The steps of the import modes that run on the user-interface thread.
enum class TransferStep {
    ReadSurveyHeader,
    DisplaySurveyInfo,
    QueryProjectSurveys,
    ImportSurveyFile,
    ImportProjectSurveys,
    ImportCompleted, // the import dialog's completion notice
};
