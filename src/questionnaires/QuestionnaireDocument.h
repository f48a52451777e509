#pragma once

#include "QuestionnaireModel.h"

#include <QObject>
#include <QString>
#include <vector>

// One open questionnaire: its header, its sections and subsections with the
// questions placed in each, the questions with their multiple-choice texts,
// their report texts, the exchange file it came from and whether it changed
// since it was loaded or saved. Windows observe it through its signals and
// change it only through its operations; a tree on screen is a view of it.
//
// Sections are addressed by position; `subsection` -1 means the section
// itself. The questions of a subsection stand in ascending index order, and
// each placed question's QuestionSection is its place. A question may have
// no place (its section was deleted): it is kept, but never saved.
class QuestionnaireDocument : public QObject
{
    Q_OBJECT

public:
    explicit QuestionnaireDocument(QObject *parent = nullptr);

    // Replaces everything and counts as unchanged. The outline is taken as
    // given: question indexes outside the questions, or given twice, are the
    // saver's concern, not refused here.
    void Load(tagTEMPLATEHEADER header, QuestionnaireOutline outline);

    const tagTEMPLATEHEADER &Header() const { return m_header; }
    const QString &Name() const { return m_header.Name; }
    const QString &Standard() const { return m_header.Standard; }
    const QString &ReportTemplate() const { return m_header.ReportTemplate; }
    const std::vector<tagRQuestion> &Questions() const { return m_header.Questions; }
    int QuestionCount() const { return int(m_header.Questions.size()); }
    const ReportStream &ReportTexts() const { return m_header.ReportTexts; }
    // A report text; empty (never null) for a question or response without one.
    QString ReportText(int question, int response) const;
    const QuestionnaireOutline &Outline() const { return m_outline; }

    // The exchange file the questionnaire was imported from, if any.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified);
    // What is in memory is what is stored: unchanged, report texts included.
    void MarkSaved();

    // ---- header
    void SetHeader(const QString &name, const QString &standard, const QString &reportTemplate);

    // ---- sections and subsections
    int SectionCount() const { return int(m_outline.size()); }
    int SubsectionCount(int section) const;
    bool HasSection(int section, int subsection = -1) const;
    QString SectionName(int section, int subsection = -1) const;
    // Whether another section (or another subsection of the same section)
    // already has the name.
    bool SiblingHasName(int section, int subsection, const QString &name) const;
    // Adds a section at the end, or a subsection at the end of a section;
    // a name a sibling has gets " (1)", " (2)", ... Returns its position.
    int AddSection(const QString &name);
    int AddSubsection(int section, const QString &name);
    // A name equal to the current one changes nothing.
    void RenameSection(int section, int subsection, const QString &name);
    // The questions placed there lose their place.
    void RemoveSection(int section, int subsection);
    // Exchanges a section (or subsection) with its sibling at `other`.
    void SwapSections(int section, int subsection, int other);
    // Moves a subsection to the end of another section.
    void MoveSubsection(int section, int subsection, int toSection);

    // ---- questions
    // A new question at the end of the list, placed in that subsection.
    int AppendQuestion(int section, int subsection, const tagRQuestion &question, const CharPointer &texts = {});
    // A new question at `index` (later ones move up by one) with empty
    // report texts, placed by its QuestionSection.
    void InsertQuestion(int index, const tagRQuestion &question);
    void RemoveQuestion(int index);
    // Two questions of one subsection exchange their places.
    void SwapQuestions(int a, int b);
    // Places a question in another subsection.
    void MoveQuestion(int index, int section, int subsection);
    // Stores a question's texts and type (its place stays as it is).
    void SetQuestion(int index, const tagRQuestion &question);
    // Stores an edited report text (see ReportStream::SetReportText).
    bool SetReportText(int index, int response, const QString &text);

    // Where a question is placed; false when it has none.
    bool PlaceOf(int index, int *section, int *subsection, int *position) const;

    // Places question `index` at (section, subsection) of an outline, or at
    // the last existing place before it, or else in the first subsection
    // there is (made when there is none); sets its QuestionSection.
    static void Place(QuestionnaireOutline &outline, std::vector<tagRQuestion> &questions, int index, int section,
                      int subsection);
    // `name`, or `name (n)` with the first n no sibling name takes.
    static QString UniqueName(const std::vector<QString> &siblings, const QString &name);

Q_SIGNALS:
    // Everything was replaced.
    void reset();
    void headerChanged();
    void sectionInserted(int section, int subsection);
    void sectionRenamed(int section, int subsection);
    void sectionRemoved(int section, int subsection);
    void sectionsSwapped(int section, int subsection, int other);
    // The subsection is now the last one of `toSection`.
    void subsectionMoved(int section, int subsection, int toSection);
    void questionInserted(int index);
    void questionRemoved(int index);
    void questionsSwapped(int a, int b);
    void questionMoved(int index);
    void questionChanged(int index);
    void reportTextChanged(int index, int response);
    void modifiedChanged(bool modified);

private:
    std::vector<qint32> *questionsAt(int section, int subsection);
    void renumber(int section);
    void changed();

    tagTEMPLATEHEADER m_header;
    QuestionnaireOutline m_outline;
    QString m_fileName;
    bool m_modified = false;
};
