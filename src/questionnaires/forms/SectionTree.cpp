#include "SectionTree.h"

#include "platform/forms/ToolbarImageList.h"

#include "TSectionForm.h"
#include "platform/forms/CommandBoundary.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>

SectionTree::SectionTree(TSectionForm *form, QWidget *parent)
    : QTreeWidget(parent), m_form(form)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

int SectionTree::Level(const QTreeWidgetItem *item)
{
    int level = 0;
    for (const QTreeWidgetItem *p = item ? item->parent() : nullptr; p; p = p->parent())
        ++level;
    return item ? level : -1;
}

int SectionTree::ImageIndex(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ImageRole).toInt() : -1;
}

QIcon SectionTree::Image(int image)
{
    return ToolbarImageList::Icon(image);
}

void SectionTree::SetImageIndex(QTreeWidgetItem *item, int image)
{
    if (!item)
        return;
    item->setData(0, ImageRole, image);
    item->setIcon(0, Image(image));
}

bool SectionTree::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Every label edit starts here, whether by a click or by editItem(). The
    // view also asks on each selection change and key press; those never
    // open an editor here and so never count as an edit.
    const bool opens = trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger);
    if (opens && trigger != QAbstractItemView::NoEditTriggers && index.isValid() && index.column() == 0) {
        QTreeWidgetItem *item = itemFromIndex(index);
        if (!m_form->SectionTreeEditing(item))
            return false;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void SectionTree::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidgetItem *node = m_form->m_editingNode;
    QTreeWidget::closeEditor(editor, hint);
    // However the edit ended (Enter, Escape, a click elsewhere), the window
    // hears of it; an edit whose text changed has already been handled, and
    // Tab may have started the next one.
    if (node && m_form->m_editingNode == node)
        CommandBoundary::Run([&] { m_form->SectionTreeEdited(node, node->text(0)); }, m_form);
}

void SectionTree::EndEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    const QModelIndex index = m_form->m_editingNode ? indexFromItem(m_form->m_editingNode) : currentIndex();
    if (QWidget *editor = indexWidget(index)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void SectionTree::keyPressEvent(QKeyEvent *event)
{
    if (state() != QAbstractItemView::EditingState) {
        bool handled = false;
        // A key that failed counts as taken: it must not go on to the view.
        if (!CommandBoundary::Run([&] { handled = m_form->SectionTreeKeyDown(event->key()); }, m_form) || handled) {
            event->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void SectionTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidgetItem *under = itemAt(event->position().toPoint());
    CommandBoundary::Run([&] { m_form->SectionTreeDblClick(under); }, m_form);
    event->accept();
}

void SectionTree::startDrag(Qt::DropActions)
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    if (!CommandBoundary::Run([&] { m_form->SectionTreeStartDrag(); }, m_form))
        return;
    m_dropTarget = nullptr;
    m_dropped = false;
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeData({item}));
    drag->setPixmap(item->icon(0).pixmap(16, 16));
    // The drop only tells the window; nodes change in the window's handlers,
    // never through the view's own move, which would re-parent or remove them.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    CommandBoundary::Run([&] { m_form->SectionTreeEndDrag(m_dropped ? m_dropTarget : nullptr); }, m_form);
    m_dropTarget = nullptr;
    m_dropped = false;
}

void SectionTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SectionTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    CommandBoundary::Run([&] { m_form->SectionTreeDragOver(itemAt(event->position().toPoint())); }, m_form);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void SectionTree::dropEvent(QDropEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    m_dropTarget = itemAt(event->position().toPoint());
    m_dropped = true;
    CommandBoundary::Run([&] { m_form->SectionTreeDragDrop(m_dropTarget); }, m_form);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
