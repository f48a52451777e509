#pragma once

#include <QPointer>
#include <QTreeWidget>

class TSectionForm;

// The questionnaire window's tree. Its drag and drop, label editing and keys
// are decided by the window: a drop never lets the view re-parent or remove
// nodes on its own, and a label edit starts only where the window allows it.
class SectionTree : public QTreeWidget
{
    Q_OBJECT

public:
    // Item data roles.
    static constexpr int QuestionRole = Qt::UserRole;   // a question node's question index
    static constexpr int ImageRole = Qt::UserRole + 1;  // the node's image index

    explicit SectionTree(TSectionForm *form, QWidget *parent = nullptr);

    static int Level(const QTreeWidgetItem *item);
    static int ImageIndex(const QTreeWidgetItem *item);
    static void SetImageIndex(QTreeWidgetItem *item, int image);
    static QIcon Image(int image);

    // Ends a label edit that is open, keeping what was typed, so a command
    // never works on a node whose edit is still pending.
    void EndEdit();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TSectionForm *m_form;
    QTreeWidgetItem *m_dropTarget = nullptr;
    bool m_dropped = false;
};
