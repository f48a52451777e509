#pragma once

#include "QuestionnaireModel.h"

#include <QString>

class Database;
class TemplateLoaderControls;
class TemplateLoaderWindow;

// Reads one stored questionnaire into a window's tagTEMPLATEHEADER and builds
// the window's tree through TemplateLoaderWindow. In spite of its name it is
// a plain object that runs synchronously on the caller's thread. Database
// errors are not caught here: they throw DatabaseError to the window.
class TTemplateThread
{
public:
    explicit TTemplateThread(Database &questionDB);

    void SetControls(TemplateLoaderControls *controls);
    void SetTemplateHeader(tagTEMPLATEHEADER *header);
    // The window that receives sections and questions; none for a new
    // questionnaire, so that nothing is sent.
    void SetOwnerWindow(TemplateLoaderWindow *window);

    // Reads the questionnaire's Questionnaires row into the header (Name,
    // Standard, ReportTemplate, NumberOfQuestions) and FileName; the count
    // sets the progress bar's maximum. False when
    // the questionnaire has no row; the header is then left as it was.
    bool ReadHeader(const QString &name);
    // Reads questions, sections, subsections and report texts and builds
    // the tree. Every Questions row becomes a question: rows are taken in
    // QuestionNum order, so a gap in the numbers or a header count that is
    // too small never drops one, and each question keeps the report texts
    // stored under its own number.
    void LoadQuestionnaire();

    QString FileName; // the FileName column of the questionnaire's row

    // Statuses shown while loading.
    static const QString LoadingQuestionsText;  // "Loading questions..."
    static const QString LoadingReportsText;    // "Loading report template..."
    static const QString BuildingTreeText;      // "Building tree..."

private:
    Database &m_db;
    tagTEMPLATEHEADER *m_header = nullptr;
    TemplateLoaderControls *m_controls = nullptr;
    TemplateLoaderWindow *m_window = nullptr;
};
