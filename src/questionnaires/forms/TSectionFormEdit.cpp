// The questionnaire window's tree commands: add, move, rename, drag and drop,
// delete, copy and paste, properties, the question editor and the commands
// supplied by other parts (find, keywords, blank form).
#include "TSectionForm.h"

#include "SectionTree.h"
#include "TQuestionGeneralForm.h"
#include "TQuestionnaireForm.h"
#include "platform/PromptService.h"
#include "platform/forms/DialogRunner.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireName.h"

#include <QLineEdit>

namespace {
int dataOf(const QTreeWidgetItem *node)
{
    return node->data(0, SectionTree::QuestionRole).toInt();
}

} // namespace

// Enables the add-subsection commands only on a section node and the add-question commands only on
// a subsection node. The root and question nodes disable both. With no current item, or a level
// outside 0 to 3, the enabled states stay as they were.
void TSectionForm::SectionTreeClick()
{
    QTreeWidgetItem *node = SectionTreeView->currentItem();
    if (!node)
        return;
    bool addSubsection = false;
    bool addQuestion = false;
    switch (SectionTree::Level(node)) {
    case 0:
        break;
    case 1:
        addSubsection = true;
        break;
    case 2:
        addQuestion = true;
        break;
    case 3:
        break;
    default:
        return;
    }
    for (QAction *a : {SubSection, AddSubsectionMenuItem, AddSubsectionPopup})
        a->setEnabled(addSubsection);
    for (QAction *a : {NewQuestion, AddQuestionMenuItem, AddQuestionPopup})
        a->setEnabled(addQuestion);
}

// Does nothing until the question editor exists, or when the index lies outside the document's
// questions. The caption falls back to the document's name while FileName is empty. Exec then runs
// the editor modally on that question.
void TSectionForm::showEditor(int index, bool setEditorCaption)
{
    if (!QuestionEditor || index < 0 || index >= Document->QuestionCount())
        return;
    if (setEditorCaption)
        QuestionEditor->setWindowTitle(FileName.isEmpty() ? Document->Name() : FileName);
    QuestionEditor->GoToQuestion(-1, index);
    DialogRunner::Exec(*QuestionEditor);
}

void TSectionForm::OpenQuestion(int index)
{
    // Leaves the editor's caption as it is.
    showEditor(index, false);
}

// ---- adding ------------------------------------------------------------------

void TSectionForm::NewSectionClick()
{
    // AddSection returns the new section's index, and sectionNode finds its node by that index.
    // The root is expanded so the node can be seen. Inline editing then starts at once, so the
    // user names the section and the new name goes through SectionTreeEdited.
    QTreeWidgetItem *node = sectionNode(Document->AddSection(QStringLiteral("New Section")), -1);
    RootNode->setExpanded(true);
    SectionTreeView->setCurrentItem(node);
    SectionTreeView->editItem(node);
}

void TSectionForm::SubSectionClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    // Only a section node (level 1) can take a subsection. The subsection's index comes back from
    // AddSubsection and locates its node under the selected section.
    if (SectionTree::Level(selected) == 1) {
        const int section = sectionIndex(selected);
        QTreeWidgetItem *node = sectionNode(section, Document->AddSubsection(section, QStringLiteral("New Subsection")));
        selected->setExpanded(true);
        SectionTreeView->setCurrentItem(node);
        SectionTreeView->editItem(node);
    }
}

void TSectionForm::NewQuestionClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    // A question is added only under a subsection. The new question's index, returned by
    // AppendQuestion, finds its node and opens the editor on it with the caption set.
    if (SectionTree::Level(selected) != 2)
        return;
    const int n = Document->AppendQuestion(sectionIndex(selected), siblingIndex(selected), tagRQuestion::NewQuestion());
    selected->setExpanded(true);
    SectionTreeView->setCurrentItem(QuestionNode(n));
    showEditor(n, true);
}

// ---- moving ------------------------------------------------------------------

void TSectionForm::MoveUpClick()
{
    swapWithSibling(-1);
}

void TSectionForm::MoveDownClick()
{
    swapWithSibling(+1);
}

// Moves the selected node one place within its parent by swapping it in the document. The root has
// no parent and never moves. An out-of-range neighbour makes this a no-op: the first child with
// step -1 gives -1, and the last of three with step +1 gives 3, equal to childCount.
void TSectionForm::swapWithSibling(int step)
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    if (!selected || !selected->parent())
        return;
    QTreeWidgetItem *parent = selected->parent();
    const int position = parent->indexOfChild(selected);
    const int otherPosition = position + step;
    if (position < 0 || otherPosition < 0 || otherPosition >= parent->childCount())
        return;
    QTreeWidgetItem *other = parent->child(otherPosition);
    // A section's position under the root is its section index, so -1 marks a section swap.
    // Subsections swap by position within their section. Questions swap by their document indexes,
    // not by their tree positions.
    switch (SectionTree::Level(selected)) {
    case 1:
        Document->SwapSections(position, -1, otherPosition);
        break;
    case 2:
        Document->SwapSections(sectionIndex(selected), position, otherPosition);
        break;
    case 3:
        Document->SwapQuestions(dataOf(selected), dataOf(other));
        break;
    default:
        return;
    }
    // The node that was selected before the swap is selected again. SectionTreeEndDrag's repeated
    // moves depend on this, because each step acts on the current item.
    SectionTreeView->setCurrentItem(selected);
}

// ---- renaming ----------------------------------------------------------------

bool TSectionForm::SectionTreeEditing(QTreeWidgetItem *node)
{
    // Inline editing is allowed for the root, sections and subsections only; question captions
    // change through the editor. LabelEditing stops the Delete key from deleting a node while its
    // label is being typed.
    const int level = SectionTree::Level(node);
    const bool allowed = level >= 0 && level <= 2;
    LabelEditing = allowed;
    if (allowed)
        m_editingNode = node;
    return allowed;
}

bool TSectionForm::nameTakenByOther(const QString &name) const
{
    // The questionnaire's own current name never counts as taken, so keeping it always passes.
    // Without a list, no name is taken.
    return name != Document->Name() && m_context.List && m_context.List->Find(name) >= 0;
}

void TSectionForm::SectionTreeEdited(QTreeWidgetItem *node, const QString &text)
{
    // The editing state is cleared only when the finished edit belongs to the node that started
    // it.
    if (node == m_editingNode) {
        m_editingNode = nullptr;
        LabelEditing = false;
    }
    if (!node)
        return;
    QString name = text;
    const int level = SectionTree::Level(node);
    // A name already used by a sibling is refused with a message. An empty name is refused
    // silently. Either way the old name is written back. The caption is then taken from the
    // document, so the tree shows what the document holds and not the typed text.
    if (level == 1 || level == 2) {
        const int section = sectionIndex(node);
        // The subsection index is the node's position under its section; -1 names the section
        // itself.
        const int subsection = level == 2 ? siblingIndex(node) : -1;
        const QString oldName = Document->SectionName(section, subsection);
        if (Document->SiblingHasName(section, subsection, name)) {
            MessageBox(this,
                       QStringLiteral("Error renaming ") + (level == 1 ? QStringLiteral("section") : QStringLiteral("subsection"))
                           + QStringLiteral(" '") + oldName + QStringLiteral("' to '") + name
                           + QStringLiteral("': a section with that name already exists, please choose another name."),
                       QStringLiteral("Error renaming section"), PromptService::Ok, PromptService::Error);
            name = oldName;
        } else if (name.isEmpty()) {
            // An empty name cannot be loaded again.
            name = oldName;
        }
        Document->RenameSection(section, subsection, name);
        setCaption(node, Document->SectionName(section, subsection));
    } else if (level == 0) {
        // An invalid name, or one held by another questionnaire, is refused and the current name
        // kept. SetHeader keeps the standard and report template unchanged.
        if (name != Document->Name()) {
            QString problem;
            if (!QuestionnaireName::IsValid(name))
                problem = QStringLiteral("': the name cannot be used for a questionnaire, please choose another name.");
            else if (nameTakenByOther(name))
                problem = QStringLiteral("': a questionnaire with that name already exists, please choose another name.");
            if (!problem.isEmpty()) {
                MessageBox(this,
                           QStringLiteral("Error renaming questionnaire '") + Document->Name() + QStringLiteral("' to '")
                               + name + problem,
                           QStringLiteral("Error renaming questionnaire"), PromptService::Ok, PromptService::Error);
                name = Document->Name();
            }
        }
        Document->SetHeader(name, Document->Standard(), Document->ReportTemplate());
        setCaption(node, Document->Name());
        setWindowTitle(Document->Name());
    }
}

void TSectionForm::RenameMenuItemClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    if (!selected)
        return;
    // Question nodes cannot be edited inline, so Rename opens the question editor instead.
    if (SectionTree::Level(selected) == 3)
        showEditor(dataOf(selected), false);
    else
        SectionTreeView->editItem(selected);
}

void TSectionForm::SectionTreeDblClick(QTreeWidgetItem *under)
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    // Opens the editor only when both the selected node and the node under the cursor are
    // questions.
    if (under && SectionTree::Level(selected) == 3 && SectionTree::Level(under) == 3)
        showEditor(dataOf(selected), true);
}

bool TSectionForm::SectionTreeKeyDown(int key)
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    // Returning true marks the key as handled. Return and Enter are consumed even on non-question
    // nodes. Other keys return false so the tree handles them.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (SectionTree::Level(selected) == 3)
            showEditor(dataOf(selected), false);
        return true;
    case Qt::Key_F2:
        if (SectionTree::Level(selected) == 3)
            showEditor(dataOf(selected), false);
        else if (selected)
            SectionTreeView->editItem(selected);
        return true;
    case Qt::Key_Delete:
        if (!LabelEditing)
            DeleteMenuItemClick();
        return true;
    default:
        return false;
    }
}

// ---- drag and drop -------------------------------------------------------------

void TSectionForm::SectionTreeStartDrag()
{
    // The dragged node is recorded here; SectionTreeDragDrop and SectionTreeEndDrag act on it.
    DragNode = SectionTreeView->currentItem();
}

void TSectionForm::SectionTreeDragOver(QTreeWidgetItem *under)
{
    if (!under || under == DragOverNode)
        return;
    // The question node under the cursor is given image 2, and the previously marked node is set
    // back to image 10. Hovering over any other kind of node clears the mark.
    if (SectionTree::Level(under) == 3) {
        SectionTree::SetImageIndex(under, 2);
        if (DragOverNode)
            SectionTree::SetImageIndex(DragOverNode, 10);
        DragOverNode = under;
    } else {
        if (DragOverNode)
            SectionTree::SetImageIndex(DragOverNode, 10);
        DragOverNode = nullptr;
    }
}

void TSectionForm::SectionTreeDragDrop(QTreeWidgetItem *target)
{
    if (!DragNode || !target)
        return;
    const int dragLevel = SectionTree::Level(DragNode);
    const int targetLevel = SectionTree::Level(target);
    // Only two drops are handled: a question onto another subsection, and a subsection onto
    // another section. Dropping on the current parent, or any other pairing, changes nothing and
    // leaves DropDone false.
    if (dragLevel == 3 && targetLevel == 2 && target != DragNode->parent()) {
        const int index = dataOf(DragNode);
        Document->MoveQuestion(index, sectionIndex(target), siblingIndex(target));
        // The node is looked up again by the same question index after the move, so DragNode
        // points at the node that now sits under the target.
        DragNode = QuestionNode(index);
        target->setExpanded(true);
        SectionTreeView->setCurrentItem(DragNode);
        DropDone = true;
    } else if (dragLevel == 2 && targetLevel == 1 && target != DragNode->parent()) {
        QTreeWidgetItem *moved = DragNode;
        Document->MoveSubsection(sectionIndex(moved), siblingIndex(moved), sectionIndex(target));
        target->setExpanded(true);
        SectionTreeView->setCurrentItem(moved);
        DropDone = true;
    }
}

void TSectionForm::SectionTreeEndDrag(QTreeWidgetItem *under)
{
    if (DragOverNode) {
        SectionTree::SetImageIndex(DragOverNode, 10);
        DragOverNode = nullptr;
    }
    // When no drop was handled and the drag ended on a question of the same subsection, the
    // question is moved there one step at a time. For example, d = 4 and t = 1 gives three
    // MoveUpClick calls. Updates are disabled so the tree repaints once at the end.
    if (!DropDone && under && DragNode && SectionTree::Level(under) == 3 && SectionTree::Level(DragNode) == 3
        && under->parent() == DragNode->parent()) {
        QTreeWidgetItem *parent = DragNode->parent();
        const int d = parent->indexOfChild(DragNode);
        const int t = parent->indexOfChild(under);
        SectionTreeView->setUpdatesEnabled(false);
        SectionTreeView->setCurrentItem(DragNode);
        for (int k = 0; k < d - t; ++k)
            MoveUpClick();
        for (int k = 0; k < t - d; ++k)
            MoveDownClick();
        SectionTreeView->setUpdatesEnabled(true);
        SectionTreeView->viewport()->update();
    }
    // Reset for the next drag.
    DropDone = false;
    DragNode = nullptr;
}

// ---- deleting ------------------------------------------------------------------

void TSectionForm::DeleteMenuItemClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    const int level = SectionTree::Level(selected);
    // A section or subsection is removed after a confirmation that counts its children. For
    // example, 1 child gives "has 1 question" and 3 children give "has 3 questions". Sections pass
    // -1 as the subsection. A question is removed by its document index. The root, or no
    // selection, does nothing.
    if (level == 1 || level == 2) {
        const int n = selected->childCount();
        QString text;
        if (n == 0) {
            text = QStringLiteral("Delete section '") + selected->text(0) + QStringLiteral("'");
        } else {
            text = (level == 1 ? QStringLiteral("Section ") : QStringLiteral("Subsection ")) + selected->text(0)
                + QStringLiteral(" has ") + QString::number(n)
                + (level == 1 ? QStringLiteral(" subsection") : QStringLiteral(" question"))
                + (n >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" delete anyway?");
        }
        if (MessageBox(this, text, QStringLiteral("Confirm Deletion"), PromptService::YesNo, PromptService::Question)
            != PromptService::IdYes)
            return;
        Document->RemoveSection(sectionIndex(selected), level == 2 ? siblingIndex(selected) : -1);
    } else if (level == 3) {
        const int q = dataOf(selected);
        const QString text = QStringLiteral("Do you wish to delete the question '") + selected->text(0)
            + QStringLiteral("'?\n(Question Number: ") + QString::number(q) + QStringLiteral(")");
        if (MessageBox(this, text, QStringLiteral("Delete Question"), PromptService::YesNo, PromptService::Question)
            != PromptService::IdYes)
            return;
        Document->RemoveQuestion(q);
    }
}

// ---- copy and paste ------------------------------------------------------------

void TSectionForm::CopyQuestionClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    if (SectionTree::Level(selected) != 3) {
        MessageBox(nullptr, QStringLiteral("Can not copy sections or subsections."), QStringLiteral("Can Not Copy"));
        return;
    }
    const int q = dataOf(selected);
    if (q < 0 || q >= Document->QuestionCount())
        return;
    // Keeps the question record and its six report texts (indexes 0 to 5) in the window's buffers.
    // A paste then needs nothing from the source question.
    CopyBuffer = Document->Questions()[size_t(q)];
    for (int a = 0; a < 6; ++a)
        CopyTexts[size_t(a)] = Document->ReportText(q, a);
    PasteQuestion->setEnabled(true);
}

void TSectionForm::PasteQuestionClick()
{
    QTreeWidgetItem *selected = SectionTreeView->currentItem();
    const int level = SectionTree::Level(selected);
    if (level != 2 && level != 3) {
        MessageBox(nullptr, QStringLiteral("Can not paste into  sections. Select a subsection or question."),
                   QStringLiteral("Can Not Paste"));
        return;
    }
    if (!CopyBuffer || !PasteQuestion->isEnabled())
        return;
    // The paste goes into the selected subsection, or into the subsection of the selected
    // question.
    QTreeWidgetItem *subsection = level == 2 ? selected : selected->parent();
    const int section = sectionIndex(subsection);
    const int sub = siblingIndex(subsection);
    CharPointer texts;
    texts.Texts = CopyTexts;
    const int n = Document->AppendQuestion(section, sub, *CopyBuffer, texts);
    QTreeWidgetItem *node = QuestionNode(n);
    subsection->setExpanded(true);
    if (level == 3) {
        SectionTreeView->setCurrentItem(node);
        // Pasting onto a question moves the new node up until it sits just below that question.
        // For example, selected at position 1 and new node at 4 gives k = 2, ending at position 2.
        const int k = subsection->indexOfChild(node) - subsection->indexOfChild(selected) - 1;
        for (int i = 0; i < k; ++i)
            MoveUpClick();
    }
    // Each copy can be pasted once; Copy must run again to enable Paste.
    PasteQuestion->setEnabled(false);
}

// ---- properties --------------------------------------------------------------------

void TSectionForm::GeneralMenuItemClick()
{
    // The dialog is made on first use, owned by this window and reused afterwards. Its fields are
    // filled from the document each time.
    if (!QuestionGeneralForm)
        QuestionGeneralForm = new TQuestionGeneralForm(this);
    TQuestionGeneralForm &form = *QuestionGeneralForm;
    form.NameEdit->setText(Document->Name());
    form.StandardEdit->setText(Document->Standard());
    form.ReportEdit->setText(Document->ReportTemplate());
    // The name rule that the dialog applies on OK and that is checked again below. An unchanged
    // name is always accepted.
    auto problem = [this](const QString &name) -> QString {
        if (name == Document->Name())
            return QString();
        if (!QuestionnaireName::IsValid(name))
            return QStringLiteral("The name '") + name + QStringLiteral("' cannot be used for a questionnaire.");
        if (nameTakenByOther(name))
            return QStringLiteral("A questionnaire named '") + name
                + QStringLiteral("' already exists, please choose another name.");
        return QString();
    };
    form.NameCheck = problem;
    if (DialogRunner::Exec(form) != QDialog::Accepted)
        return;
    const QString name = form.NameEdit->text();
    const QString standard = form.StandardEdit->text();
    const QString report = form.ReportEdit->text();
    // The dialog checks on OK; checked again for a dialog closed any other way.
    const QString refused = problem(name);
    if (!refused.isEmpty()) {
        MessageBox(this, refused, QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
        return;
    }
    // With nothing changed, neither the list nor the document is touched.
    if (name == Document->Name() && standard == Document->Standard() && report == Document->ReportTemplate())
        return;
    // The list entry of this questionnaire, found by its name. A new name is
    // not written into the entry: the stored rows still carry the old one,
    // and Save adds the entry of the new name.
    if (name == Document->Name() && m_context.List) {
        const int entry = m_context.List->Find(name);
        if (entry >= 0) {
            // The stored entry's standard and template are updated in place in the list.
            SQList &e = m_context.List->QuestionnaireEntries[size_t(entry)];
            e.Standard = standard;
            e.ReportTemplate = report;
        }
    }
    Document->SetHeader(name, standard, report);
}

// ---- commands of other parts ----------------------------------------------------------

void TSectionForm::BlankFormBtnClick()
{
    // Without the hook the command does nothing. When the window has not agreed to close and there
    // are unsaved changes, the user is asked first. Yes saves before the hook runs with this
    // window.
    if (!m_context.Hooks.BlankForm)
        return;
    // Answered No, the changes stay unsaved: the close prompt still asks.
    if (!CloseAgreed() && IsModified()) {
        const PromptService::Result answer = MessageBox(this, saveQuestionText(), SaveQuestionCaption,
                                                        PromptService::YesNoCancel, PromptService::Question);
        if (answer == PromptService::IdYes)
            SaveQuestionnaire();
    }
    m_context.Hooks.BlankForm(*this);
}

void TSectionForm::Find1Click()
{
    // Find is supplied by the hook; when it is absent the command does nothing.
    if (m_context.Hooks.OpenFind)
        m_context.Hooks.OpenFind(*this);
}

void TSectionForm::RefreshKeywordBynClick()
{
    if (!QuestionEditor)
        return;
    // Cleared first so the list holds only the headings of the current template, not those of an
    // earlier read.
    QuestionEditor->SetKeywords({});
    // Asked for by the user: a missing template is told, not passed over.
    ReadReportKeywords(true);
}

void TSectionForm::CheckKeywordBtnClick()
{
    // The keyword check is supplied by the hook and skipped when it is absent.
    if (m_context.Hooks.CheckKeywords)
        m_context.Hooks.CheckKeywords(*this);
}

void TSectionForm::OpenReportBtnClick()
{
    if (m_context.Hooks.OpenReportTemplate)
        m_context.Hooks.OpenReportTemplate(*this);
}
