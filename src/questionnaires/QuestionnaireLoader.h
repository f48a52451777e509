#pragma once

#include <QString>

class Database;
class QuestionnaireDocument;
class TemplateLoaderControls;

// Reads one stored questionnaire into a questionnaire document, on the
// caller's thread (the window shows its progress as it goes). Database
// errors are not caught here: they throw DatabaseError to the caller, and
// the document is then left as it was.
class QuestionnaireLoader
{
public:
    explicit QuestionnaireLoader(Database &questionDB);

    void SetControls(TemplateLoaderControls *controls);
    void SetDocument(QuestionnaireDocument *document);

    // Reads the questionnaire's Questionnaires row into the document's
    // header (Name, Standard, ReportTemplate, NumberOfQuestions) and its
    // FileName; the count sets the progress bar's maximum. False when the
    // questionnaire has no row; the document is then left as it was.
    bool ReadHeader(const QString &name);
    // Reads the questions, sections, subsections and report texts of the
    // document's name and loads them into the document in one step. Every
    // Questions row becomes a question: rows are taken in QuestionNum order,
    // so a gap in the numbers or a header count that is too small never
    // drops one, and each question keeps the report texts stored under its
    // own number. Each question is placed by its QuestionSection (see
    // QuestionnaireDocument::Place); sibling sections of one name are told
    // apart with " (1)", " (2)", ...
    void LoadQuestionnaire();

    // How many things in the stored questionnaire were out of order in the
    // last load (an empty subsection name, a question number that is
    // repeated or negative, too many sections); loading goes on with what
    // can be read.
    int LoadErrors() const { return m_errors; }

    QString FileName; // the FileName column of the questionnaire's row

    // Statuses shown while loading.
    static const QString LoadingQuestionsText;  // "Loading questions..."
    static const QString LoadingReportsText;    // "Loading report template..."
    static const QString BuildingTreeText;      // "Building tree..."

private:
    Database &m_db;
    QuestionnaireDocument *m_document = nullptr;
    TemplateLoaderControls *m_controls = nullptr;
    int m_errors = 0;
};
