/*
 * Edits the text macros stored in the project database in a modal dialog: sections on the left,
 * the open section's macros on the right, each macro renamed in place or rewritten in a multi-line
 * memo. Commands change only the MacroLibrary member; its signals then add, rename, relabel or
 * remove the list items, and m_rebuilding keeps those changes from opening sections. ShowModal
 * loads the library through MacroStore, OK saves it, and every close empties the lists. In Picker
 * mode the tool bars and caption editing are gone, but the memo still works, and OK leaves the
 * selected macro's text in PickedMacro.
 */
#include "TMacroEditor.h"

#include "platform/forms/ToolbarImageList.h"

#include "platform/Database.h"
#include "platform/HelpSystem.h"
#include "platform/PromptService.h"
#include "platform/forms/CommandBoundary.h"
#include "platform/forms/DialogRunner.h"
#include "platform/forms/ProgramPictures.h"
#include "projects/MacroFile.h"
#include "projects/MacroStore.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A dynamic property on each tool action: enableBar turns off the actions tagged 1 while the other
// list has the focus, and leaves the actions tagged 0 enabled.
const char *TagProperty = "tag";

const QString NoSectionText = QStringLiteral("No Macro Section Selected");
const QString OpenSectionText = QStringLiteral("Open Macro Section: ");
const QString MacroFilter = QStringLiteral("Macros|*.mcb");
const QString MacroSuffix = QStringLiteral("mcb");

// Adds the action with a program picture and a tooltip, and names the tool button Qt makes for it
// after the action, so the button can be found by object name.
QAction *toolButton(QToolBar *bar, const QString &objectName, const QString &hint, QStyle::StandardPixmap icon,
                    int tag)
{
    QAction *action = bar->addAction(ProgramPictures::Get(icon), hint);
    action->setObjectName(objectName);
    action->setToolTip(hint);
    action->setProperty(TagProperty, tag);
    if (QWidget *button = bar->widgetForAction(action)) {
        button->setObjectName(objectName + QStringLiteral("Button"));
        button->setFocusPolicy(Qt::NoFocus); // a click keeps the focus on the list
    }
    return action;
}

QLabel *panel(const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setMargin(2);
    return label;
}

QListWidget *listView(const QString &objectName)
{
    auto *list = new QListWidget;
    list->setObjectName(objectName);
    list->setIconSize(QSize(16, 16));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers); // edits start from the keys and double clicks
    list->setUniformItemSizes(false);
    return list;
}

// The memo shows line feeds; the library keeps CR LF.
QString toMemo(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}
QString fromMemo(const QString &text)
{
    // Normalising first keeps existing CR LF pairs from turning into CR CR LF; for example
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    QString s = toMemo(text);
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}
} // namespace

// Builds the two panels side by side in a splitter with the button row below, routes every command
// through CommandBoundary, and connects the library's signals last, so the lists follow the
// library from the first load on.
TMacroEditor::TMacroEditor(Database &projectDB, QWidget *parent)
    : QDialog(parent), m_db(projectDB)
{
    setObjectName(QStringLiteral("MacroEditor"));
    setWindowTitle(QStringLiteral("Macro Editor"));
    setModal(true);
    resize(640, 420);

    // Sections.
    auto *sectionPanel = new QWidget;
    auto *sectionLayout = new QVBoxLayout(sectionPanel);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(2);
    MacroSectionBar = new QToolBar;
    MacroSectionBar->setObjectName(QStringLiteral("MacroSectionBar"));
    MacroSectionBar->setIconSize(QSize(16, 16));
    AddMacroSection = toolButton(MacroSectionBar, QStringLiteral("AddMacroSection"), QStringLiteral("Add a new section"),
                                 QStyle::SP_FileDialogNewFolder, 0);
    DeleteMacroSection = toolButton(MacroSectionBar, QStringLiteral("DeleteMacroSection"),
                                    QStringLiteral("Delete a section"), QStyle::SP_TrashIcon, 1);
    SectionHeader = panel(QStringLiteral("SectionHeader"), QStringLiteral("Macro Section"));
    MacroSection = listView(QStringLiteral("MacroSection"));
    // One selection only, because the selected section is the one that opens.
    MacroSection->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorted by name, so a row does not tell a section's library index; SectionItem finds items by
    // the index stored under StateIndexRole.
    MacroSection->setSortingEnabled(true);
    sectionLayout->addWidget(MacroSectionBar);
    sectionLayout->addWidget(SectionHeader);
    sectionLayout->addWidget(MacroSection, 1);

    // Macros.
    auto *macroPanel = new QWidget;
    auto *macroLayout = new QVBoxLayout(macroPanel);
    macroLayout->setContentsMargins(0, 0, 0, 0);
    macroLayout->setSpacing(2);
    MacroBar = new QToolBar;
    MacroBar->setObjectName(QStringLiteral("MacroBar"));
    MacroBar->setIconSize(QSize(16, 16));
    AddMacro = toolButton(MacroBar, QStringLiteral("AddMacro"), QStringLiteral("Add a new text macro"),
                          QStyle::SP_FileIcon, 0);
    DeleteMacro = toolButton(MacroBar, QStringLiteral("DeleteMacro"), QStringLiteral("Delete text macro"),
                             QStyle::SP_TrashIcon, 1);
    // Tagged 1 like Delete, and visible only while the memo is open.
    DoneBtn = toolButton(MacroBar, QStringLiteral("DoneBtn"), QStringLiteral("Done editing"),
                         QStyle::SP_DialogApplyButton, 1);
    DoneBtn->setVisible(false);
    SelectedMacro = panel(QStringLiteral("SelectedMacro"), NoSectionText);
    Macro = listView(QStringLiteral("Macro"));
    // Several macros may be selected so that Delete can remove them in one step; the memo and the
    // picker use a single item.
    Macro->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Macro->setWordWrap(true);
    MacroMemo = new QPlainTextEdit;
    MacroMemo->setObjectName(QStringLiteral("MacroMemo"));
    // Tab moves on, as in every other text field of the program.
    MacroMemo->setTabChangesFocus(true);
    MacroMemo->setVisible(false);
    macroLayout->addWidget(MacroBar);
    macroLayout->addWidget(SelectedMacro);
    macroLayout->addWidget(Macro, 1);
    macroLayout->addWidget(MacroMemo, 1);

    SectionSplitter = new QSplitter(Qt::Horizontal);
    SectionSplitter->setObjectName(QStringLiteral("SectionSplitter"));
    SectionSplitter->addWidget(sectionPanel);
    SectionSplitter->addWidget(macroPanel);
    SectionSplitter->setChildrenCollapsible(false);
    SectionSplitter->setStretchFactor(1, 1);
    SectionSplitter->setSizes({220, 420});

    // Buttons.
    const auto button = [this](const QString &objectName, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(objectName);
        b->setToolTip(hint);
        // With auto-default off, a focused Import, Export or Cancel button does not take Enter; OK
        // stays the only default button.
        b->setAutoDefault(false);
        return b;
    };
    ImportBtn = button(QStringLiteral("ImportBtn"), QStringLiteral("Import"), QStringLiteral("Import macros from a file"));
    ExportBtn = button(QStringLiteral("ExportBtn"), QStringLiteral("Export"), QStringLiteral("Export macros to a file"));
    OkBtn = button(QStringLiteral("OkBtn"), QStringLiteral("OK"), QString());
    OkBtn->setDefault(true);
    CancelBtn = button(QStringLiteral("CancelBtn"), QStringLiteral("Cancel"), QString());
    HelpBtn = button(QStringLiteral("HelpBtn"), QStringLiteral("Help"), QString());
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ImportBtn);
    buttons->addWidget(ExportBtn);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SectionSplitter, 1);
    layout->addLayout(buttons);

    CommandBoundary::Connect(OkBtn, &QPushButton::clicked, this, &TMacroEditor::OkBtnClick);
    CommandBoundary::Connect(CancelBtn, &QPushButton::clicked, this, &TMacroEditor::CancelBtnClick);
    CommandBoundary::Connect(HelpBtn, &QPushButton::clicked, this, &TMacroEditor::HelpBtnClick);
    CommandBoundary::Connect(ImportBtn, &QPushButton::clicked, this, &TMacroEditor::ImportBtnClick);
    CommandBoundary::Connect(ExportBtn, &QPushButton::clicked, this, &TMacroEditor::ExportBtnClick);
    CommandBoundary::Connect(AddMacroSection, &QAction::triggered, this, &TMacroEditor::AddMacroSectionClick);
    CommandBoundary::Connect(DeleteMacroSection, &QAction::triggered, this, &TMacroEditor::DeleteMacroSectionClick);
    CommandBoundary::Connect(AddMacro, &QAction::triggered, this, &TMacroEditor::AddMacroClick);
    CommandBoundary::Connect(DeleteMacro, &QAction::triggered, this, &TMacroEditor::DeleteMacroClick);
    CommandBoundary::Connect(DoneBtn, &QAction::triggered, this, &TMacroEditor::DoneBtnClick);

    // Selecting a section opens it; the library then signals openSectionChanged and
    // showOpenSection refills the macro list.
    CommandBoundary::Connect(MacroSection, &QListWidget::itemSelectionChanged, this,
                             &TMacroEditor::MacroSectionSelectItem);
    // Only the editor renames sections in place; in the picker the items are not editable anyway.
    CommandBoundary::Connect(MacroSection, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (m_mode == Mode::Editor && item)
            editSectionCaption(item);
    });
    // closeEditor is emitted however a caption edit ends, whether by Enter, Escape or the focus
    // leaving, so the rename checks all run in sectionEditEnded.
    CommandBoundary::Connect(MacroSection->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                             [this] { sectionEditEnded(); });
    CommandBoundary::Connect(Macro, &QListWidget::itemClicked, this, &TMacroEditor::MacroClick);
    CommandBoundary::Connect(Macro, &QListWidget::itemDoubleClicked, this, &TMacroEditor::MacroDblClick);
    CommandBoundary::Connect(Macro->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                             [this] { macroEditEnded(); });

    // The filter tracks which list has the focus for the tool-bar states, takes the lists' editing
    // keys, and ends a memo edit when the memo loses the focus.
    MacroSection->installEventFilter(this);
    Macro->installEventFilter(this);
    MacroMemo->installEventFilter(this);

    connect(&m_library, &MacroLibrary::reset, this, &TMacroEditor::libraryReset);
    connect(&m_library, &MacroLibrary::sectionAdded, this, [this](int index) {
        // Set while the item goes in, so a selection change caused by the insertion does not open
        // a section; AddMacroSectionClick selects the new item itself.
        m_rebuilding = true;
        addSectionItem(m_library.SectionName(index), index);
        m_rebuilding = false;
    });
    connect(&m_library, &MacroLibrary::sectionDeleted, this, &TMacroEditor::sectionDeleted);
    connect(&m_library, &MacroLibrary::sectionRenamed, this, &TMacroEditor::sectionRenamed);
    connect(&m_library, &MacroLibrary::openSectionChanged, this, &TMacroEditor::showOpenSection);
    connect(&m_library, &MacroLibrary::textAdded, this, &TMacroEditor::textAdded);
    connect(&m_library, &MacroLibrary::textChanged, this, &TMacroEditor::textChanged);
    connect(&m_library, &MacroLibrary::textRemoved, this, &TMacroEditor::textRemoved);
}

TMacroEditor::~TMacroEditor() = default;

QIcon TMacroEditor::image(int index)
{
    return ToolbarImageList::Icon(index);
}

// Returns true only when OK closed the dialog after a successful save; a database error while
// loading leaves the dialog unshown with emptied lists and reports the message.
bool TMacroEditor::ShowModal(Mode mode)
{
    // Set before the load, because addSectionItem and insertMacroItem read the mode to make items
    // editable only in the editor.
    m_mode = mode;
    applyMode();
    // Cleared first, so a cancelled or failed showing never returns an earlier pick.
    PickedMacro.clear();
    try {
        FormActivate();
    } catch (const DatabaseError &e) {
        FormClose();
        MessageBox(parentWidget(), e.message(), QStringLiteral("Error"), PromptService::Ok, PromptService::Error);
        return false;
    }
    // Centred on the parent's screen, or on the primary screen when there is no parent.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return DialogRunner::Exec(*this) == QDialog::Accepted;
}

void TMacroEditor::applyMode()
{
    // Each showing starts with the list visible, the memo and Done hidden and every action
    // enabled; the picker hides both tool bars.
    const bool editor = m_mode == Mode::Editor;
    MacroSectionBar->setVisible(editor);
    MacroBar->setVisible(editor);
    MacroMemo->setVisible(false);
    DoneBtn->setVisible(false);
    Macro->setVisible(true);
    enableBar(MacroSectionBar, true);
    enableBar(MacroBar, true);
}

// With tagged true every action is enabled; with false only the actions tagged 1 are disabled, for
// example Delete Section while the macro list has the focus.
void TMacroEditor::enableBar(QToolBar *bar, bool tagged)
{
    for (QAction *action : bar->actions())
        action->setEnabled(tagged || action->property(TagProperty).toInt() != 1);
}

// ---- loading and closing -----------------------------------------------------

void TMacroEditor::FormActivate()
{
    // Each showing starts from what closing leaves: empty lists, no memo,
    // no edit under way.
    FormClose();
    Macro->setToolTip(QString());
    // Load may throw DatabaseError, which ShowModal catches to close the dialog again.
    MacroStore::Load(m_db, m_library);
}

void TMacroEditor::FormClose()
{
    // Clearing the section list changes its selection; the flag keeps that change from reaching
    // MacroSectionSelectItem.
    m_rebuilding = true;
    MacroSection->clear();
    Macro->clear();
    m_rebuilding = false;
    MacroMemo->setVisible(false);
    DoneBtn->setVisible(false);
    Macro->setVisible(true);
    // Every edit pointer is dropped together with the items it pointed into.
    m_memoOpen = false;
    m_memoItem = nullptr;
    m_editingSection = nullptr;
    m_editingMacro = nullptr;
    CaptionEditing = false;
}

void TMacroEditor::done(int result)
{
    // accept, reject and closing the window all end here, so every way out empties the lists after
    // the result is set, and the next showing reloads from the database.
    QDialog::done(result);
    FormClose();
}

void TMacroEditor::OkBtnClick()
{
    // Open caption edits and the memo are written into the library first, so both the save and the
    // picked text include them.
    endCaptionEdits();
    if (m_memoOpen)
        MacroMemoExit();
    // Taken before the save, which may put the lists in the sorted order.
    QString picked;
    if (m_mode == Mode::Picker) {
        if (QListWidgetItem *item = selectedMacroItem())
            picked = item->text();
    }
    // The picker saves what was changed in it (an import, a macro edited in
    // the memo) as the editor does, so nothing the user did there is lost
    // when it closes; with nothing changed it writes nothing.
    try {
        if (m_mode == Mode::Editor || m_library.IsModified())
            MacroStore::Save(m_db, m_library);
    } catch (const DatabaseError &e) {
        // The tables are as they were; the user may try again or cancel.
        MessageBox(this, QStringLiteral("The text macros could not be saved.\n") + e.message(), QStringLiteral("Error"),
                   PromptService::Ok, PromptService::Error);
        // The dialog stays open and PickedMacro stays empty.
        return;
    }
    PickedMacro = picked;
    accept();
}

void TMacroEditor::CancelBtnClick()
{
    // The library's changes are dropped with the lists; the next showing loads the database again.
    reject();
}

void TMacroEditor::HelpBtnClick()
{
    HelpSystem::ShowTopic(HelpSystem::MacroEditor);
}

// ---- sections ------------------------------------------------------------------

void TMacroEditor::addSectionItem(const QString &name, int index)
{
    // The library index is stored under StateIndexRole, because in the sorted list an item's row
    // can differ from it.
    auto *item = new QListWidgetItem(image(SectionImage), name);
    item->setData(StateIndexRole, index);
    item->setData(ImageRole, SectionImage);
    if (m_mode == Mode::Editor)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    MacroSection->addItem(item);
}

QListWidgetItem *TMacroEditor::insertMacroItem(int row, const QString &text)
{
    auto *item = new QListWidgetItem(image(MacroImage), text);
    item->setData(ImageRole, MacroImage);
    if (m_mode == Mode::Editor)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    // The macro list is not sorted, so a macro's row here is its row in the library's texts of the
    // open section.
    Macro->insertItem(row, item);
    return item;
}

void TMacroEditor::rebuildSectionItems()
{
    // clear deletes the items, so the pointer to the item being edited is dropped first.
    m_editingSection = nullptr;
    m_rebuilding = true;
    MacroSection->clear();
    for (int i = 0; i < m_library.SectionCount(); ++i)
        addSectionItem(m_library.SectionName(i), i);
    // No section stays selected after a rebuild; libraryReset shows the open one in the macro list
    // without selecting it.
    MacroSection->clearSelection();
    m_rebuilding = false;
}

void TMacroEditor::setHeaderNone()
{
    SelectedMacro->setText(NoSectionText);
}

QListWidgetItem *TMacroEditor::SectionItem(int index) const
{
    // A linear search by stored index, null when no item carries it; for example with index 0
    // named "Zeta" and index 1 named "Alpha", index 0 is found at row 1.
    for (int row = 0; row < MacroSection->count(); ++row) {
        if (MacroSection->item(row)->data(StateIndexRole).toInt() == index)
            return MacroSection->item(row);
    }
    return nullptr;
}

QListWidgetItem *TMacroEditor::selectedSectionItem() const
{
    const QList<QListWidgetItem *> selected = MacroSection->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

QListWidgetItem *TMacroEditor::selectedMacroItem() const
{
    // The current item wins when it is selected, so with several selected the one last clicked is
    // used; otherwise the first item selectedItems returns.
    QListWidgetItem *current = Macro->currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QListWidgetItem *> selected = Macro->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void TMacroEditor::OpenMacroSection(int index)
{
    // An index the library does not have, such as one for no open section, does nothing.
    if (!m_library.IsSection(index))
        return;
    // MacroMemoExit writes to the open section, so the memo's text has to be stored before another
    // section opens.
    if (m_memoOpen)
        MacroMemoExit();
    // Choosing the section that is already open refills its macros directly; any other index is
    // shown through the library's openSectionChanged signal.
    if (m_library.OpenSection() == index)
        showOpenSection(index);
    else
        m_library.SetOpenSection(index);
}

// ---- following the library -------------------------------------------------------

void TMacroEditor::libraryReset()
{
    // After a reset every section index may have changed, so the section items are made anew
    // before the open section is shown.
    rebuildSectionItems();
    showOpenSection(m_library.OpenSection());
}

void TMacroEditor::showOpenSection(int index)
{
    // Clearing the macro list deletes its items, so every pointer into them is dropped, and the
    // caption edit ends with them.
    m_rebuilding = true;
    Macro->clear();
    m_rebuilding = false;
    CaptionEditing = false;
    m_editingMacro = nullptr;
    m_memoItem = nullptr;
    Macro->setToolTip(QString());
    // With no valid open section the list stays empty and the header says none is selected.
    if (!m_library.IsSection(index)) {
        setHeaderNone();
        return;
    }
    const QStringList texts = m_library.Texts(index);
    for (qsizetype row = 0; row < texts.size(); ++row)
        insertMacroItem(int(row), texts[row]);
    SelectedMacro->setText(OpenSectionText + m_library.SectionName(index));
}

// The macro list shows the open section's texts row for row.
void TMacroEditor::textAdded(int index, int row)
{
    // A text added to another section has no row here and is left for when that section opens.
    if (index == m_library.OpenSection())
        insertMacroItem(row, m_library.Texts(index).value(row));
}

void TMacroEditor::textChanged(int index, int row)
{
    if (index != m_library.OpenSection())
        return;
    const QString text = m_library.Texts(index).value(row);
    // Set only when it differs, so a caption the editor has already written is not written again.
    if (QListWidgetItem *item = Macro->item(row); item && item->text() != text)
        item->setText(text);
}

void TMacroEditor::textRemoved(int index, int row)
{
    QListWidgetItem *item = index == m_library.OpenSection() ? Macro->item(row) : nullptr;
    if (!item)
        return;
    // The memo's item is forgotten, so MacroMemoExit writes nothing for a macro that is gone.
    if (item == m_memoItem)
        m_memoItem = nullptr;
    // The list drops the caption editor of a removed item without telling,
    // so the edit ends here.
    if (item == m_editingMacro) {
        m_editingMacro = nullptr;
        CaptionEditing = false;
    }
    delete Macro->takeItem(row);
}

// moved is the index of the section that took the deleted one's place, or negative when none
// moved; for example deleting index 1 of 3 moves index 2 to 1.
void TMacroEditor::sectionDeleted(int index, int moved)
{
    m_rebuilding = true;
    // The deleted item is looked up before the moved one is relabelled to its index; in the other
    // order SectionItem would find the moved item and delete it.
    QListWidgetItem *gone = SectionItem(index);
    if (moved >= 0) {
        if (QListWidgetItem *movedItem = SectionItem(moved))
            movedItem->setData(StateIndexRole, index);
    }
    if (gone) {
        if (gone == m_editingSection)
            m_editingSection = nullptr;
        delete MacroSection->takeItem(MacroSection->row(gone));
    }
    // No section stays selected, so nothing opens by selection as a result of the deletion.
    MacroSection->clearSelection();
    m_rebuilding = false;
}

void TMacroEditor::sectionRenamed(int index)
{
    const QString name = m_library.SectionName(index);
    if (QListWidgetItem *item = SectionItem(index); item && item->text() != name)
        item->setText(name);
    // The header names the open section, so it follows a rename of that section.
    if (m_library.OpenSection() == index)
        SelectedMacro->setText(OpenSectionText + name);
}

void TMacroEditor::MacroSectionSelectItem()
{
    // Selection changes made while the lists are being filled or cleared are not the user's and
    // open nothing.
    if (m_rebuilding)
        return;
    if (QListWidgetItem *item = selectedSectionItem())
        OpenMacroSection(item->data(StateIndexRole).toInt());
}

void TMacroEditor::AddMacroSectionClick()
{
    if (m_mode != Mode::Editor)
        return;
    endCaptionEdits();
    if (m_memoOpen)
        MacroMemoExit();
    // The library adds the item and opens the new, empty section.
    const int index = m_library.AddSection();
    QListWidgetItem *item = SectionItem(index);
    MacroSection->setCurrentItem(item); // opens the new, empty section
    MacroSection->setFocus();
    // The new section starts with its caption in an editor, so the user can name it at once.
    editSectionCaption(item);
}

void TMacroEditor::DeleteMacroSectionClick()
{
    if (m_mode != Mode::Editor)
        return;
    endCaptionEdits();
    QListWidgetItem *item = selectedSectionItem();
    if (!item)
        return;
    // The macro list shows the open section, which is the selected one because selecting opens it;
    // for example three macros give "contains 3 macros." and ask before deleting, while an empty
    // section goes without asking.
    const int n = Macro->count();
    if (n > 0) {
        const QString text = QStringLiteral("Macro section '") + item->text() + QStringLiteral("' contains ")
            + QString::number(n) + (n == 1 ? QStringLiteral(" macro.") : QStringLiteral(" macros."))
            + QStringLiteral("\nDelete anyway?");
        if (MessageBox(this, text, QStringLiteral("Delete Macro Section"), PromptService::YesNo, PromptService::Question)
            != PromptService::IdYes)
            return;
    }
    if (m_memoOpen) {
        m_memoItem = nullptr; // its section goes
        MacroMemoExit();
    }
    // The library closes the section and the lists follow: the item goes,
    // the moved section's item takes its index.
    m_library.DeleteSection(item->data(StateIndexRole).toInt());
}

void TMacroEditor::endCaptionEdits()
{
    // A tool button keeps the focus where it was, so a caption editor may
    // still be open. The focus going back to its list ends the edit as a
    // click would, with the rename checks; moving the current item under an
    // open editor would store its text unchecked.
    if (m_editingSection)
        MacroSection->setFocus(Qt::OtherFocusReason);
    if (CaptionEditing)
        Macro->setFocus(Qt::OtherFocusReason);
}

void TMacroEditor::editSectionCaption(QListWidgetItem *item)
{
    if (m_mode != Mode::Editor || !item)
        return;
    // The old caption is kept so a refused rename can put it back.
    m_editingSection = item;
    m_editOldCaption = item->text();
    MacroSection->editItem(item);
}

void TMacroEditor::sectionEditEnded()
{
    QListWidgetItem *item = m_editingSection;
    m_editingSection = nullptr;
    if (!item)
        return;
    const QString text = item->text();
    const int index = item->data(StateIndexRole).toInt();
    // Unchanged text is no rename, for example Escape or a click away without typing.
    if (text == m_editOldCaption && m_library.SectionName(index) == text)
        return;
    const Outcome renamed = m_library.RenameSection(index, text);
    // When the library refuses the name, the item gets its old caption back and the reason is
    // shown.
    if (!renamed) {
        item->setText(m_editOldCaption);
        ShowOutcome(this, renamed);
    }
}

// ---- macros ----------------------------------------------------------------------

void TMacroEditor::AddMacroClick()
{
    // Without an open section the new macro would belong nowhere.
    if (m_mode != Mode::Editor || !m_library.HasOpenSection())
        return;
    endCaptionEdits();
    if (m_memoOpen)
        MacroMemoExit();
    // The library adds the macro and the list follows.
    QListWidgetItem *item = Macro->item(m_library.AddText(m_library.OpenSection(), MacroLibrary::NewTextName));
    // Only the new macro is selected, so F2 or Delete that follow act on it alone.
    Macro->clearSelection();
    Macro->setCurrentItem(item);
    Macro->setFocus();
    editMacroCaption(item);
}

void TMacroEditor::DeleteMacroClick()
{
    if (m_mode != Mode::Editor)
        return;
    endCaptionEdits();
    // The rows of every selected macro; the library removes them, and textRemoved takes each item
    // out of the list.
    QList<int> rows;
    for (QListWidgetItem *item : Macro->selectedItems())
        rows.append(Macro->row(item));
    m_library.RemoveTexts(m_library.OpenSection(), rows);
}

void TMacroEditor::editMacroCaption(QListWidgetItem *item)
{
    if (m_mode != Mode::Editor || !item)
        return;
    CaptionEditing = true;
    m_editingMacro = item;
    Macro->editItem(item);
}

void TMacroEditor::macroEditEnded()
{
    QListWidgetItem *item = m_editingMacro;
    // The edit state is cleared before SetText, whose textChanged signal leaves the item alone
    // because it already shows the text.
    CaptionEditing = false;
    m_editingMacro = nullptr;
    // The caption editor wrote into the item; the library takes it from there.
    if (item && Macro->row(item) >= 0)
        m_library.SetText(m_library.OpenSection(), Macro->row(item), item->text());
}

void TMacroEditor::MacroClick(QListWidgetItem *item)
{
    // The tooltip carries the whole text of the clicked macro, which can be longer than the list
    // shows.
    if (item && item->isSelected())
        Macro->setToolTip(item->text());
}

void TMacroEditor::MacroDblClick(QListWidgetItem *item)
{
    // In both modes: the picker may adjust a macro before inserting it, and
    // keeps the adjusted macro as the editor would.
    if (!item || !item->isSelected())
        return;
    // The list is hidden behind a multi-line editor for this item; MacroMemoExit writes the text
    // back on Done, on the focus leaving, or before another command runs.
    m_memoItem = item;
    m_memoOpen = true;
    MacroMemo->setPlainText(toMemo(item->text()));
    Macro->setVisible(false);
    MacroMemo->setVisible(true);
    DoneBtn->setVisible(true);
    MacroMemo->setFocus();
}

void TMacroEditor::MacroMemoExit()
{
    // Does nothing without an open memo, so callers such as DoneBtnClick can call it without
    // checking.
    if (!m_memoOpen)
        return;
    // Cleared first: hiding the memo moves the focus, and the FocusOut filter then calls this
    // again, which returns at once.
    m_memoOpen = false;
    QListWidgetItem *item = m_memoItem;
    m_memoItem = nullptr;
    // The text goes to the item's row in the open section, converted back to CR LF.
    if (item && Macro->row(item) >= 0)
        m_library.SetText(m_library.OpenSection(), Macro->row(item), fromMemo(MacroMemo->toPlainText()));
    // Hidden before the list shows again, so the focus leaving the memo
    // does not come back here.
    MacroMemo->setVisible(false);
    DoneBtn->setVisible(false);
    Macro->setVisible(true);
}

void TMacroEditor::DoneBtnClick()
{
    MacroMemoExit();
    // The focus goes back to the list the memo covered.
    Macro->setFocus();
}

// ---- macro files -----------------------------------------------------------------

void TMacroEditor::ExportBtnClick()
{
    endCaptionEdits();
    // The file holds what the user sees, an edit in the memo included.
    if (m_memoOpen)
        MacroMemoExit();
    PromptService::FileDialog dialog;
    dialog.caption = QStringLiteral("Export Macros File Name");
    dialog.directory = QuestionDirectory;
    dialog.filter = MacroFilter;
    dialog.defaultSuffix = MacroSuffix;
    dialog.mustExist = false;
    dialog.confirmOverwrite = true;
    const QString path = PromptService::Current().SaveFileName(this, dialog);
    if (path.isEmpty())
        return;
    // The file gets every section of the library, and the result of the save goes to ShowOutcome.
    ShowOutcome(this, MacroFile::Save(path, m_library.Sections()));
}

void TMacroEditor::ImportBtnClick()
{
    endCaptionEdits();
    if (m_memoOpen)
        MacroMemoExit();
    PromptService::FileDialog dialog;
    dialog.caption = QStringLiteral("Import Macros File Name");
    dialog.directory = QuestionDirectory;
    dialog.filter = MacroFilter;
    dialog.defaultSuffix = MacroSuffix;
    dialog.mustExist = true;
    const QString path = PromptService::Current().OpenFileName(this, dialog);
    if (path.isEmpty())
        return;
    MacroFile::Imported imported = MacroFile::Load(path);
    // A file that fails to load leaves the library and the lists as they were.
    if (!imported.outcome) {
        ShowOutcome(this, imported.outcome);
        return;
    }
    // The open section's index is kept across the replace and opened again; an index the new
    // library lacks opens nothing, since OpenMacroSection checks it.
    const int wasOpen = m_library.OpenSection();
    // The lists follow the replaced library.
    m_library.Replace(std::move(imported.sections));
    OpenMacroSection(wasOpen);
}

// ---- focus and keys ----------------------------------------------------------------

void TMacroEditor::MacroSectionEnter()
{
    enableBar(MacroSectionBar, true);
    // While the section list has the focus, the macro bar's tag-1 actions, Delete Macro and Done,
    // are disabled.
    enableBar(MacroBar, false);
}

void TMacroEditor::MacroEnter()
{
    enableBar(MacroBar, true);
    // And the other way round: Delete Section is disabled while the macro list has the focus.
    enableBar(MacroSectionBar, false);
}

bool TMacroEditor::sectionKey(int key, Qt::KeyboardModifiers modifiers)
{
    // In the picker every key goes on to the list unchanged.
    if (m_mode != Mode::Editor)
        return false;
    if (key == Qt::Key_N && (modifiers & Qt::ControlModifier)) {
        AddMacroSectionClick();
        return true;
    }
    // Ctrl+N is handled above; other Ctrl or Alt combinations are left to the list and the dialog.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        // Enter, Return and F2 rename the selected section, and editSectionCaption ignores a
        // missing selection; taking the key here also keeps Enter from pressing OK.
        editSectionCaption(selectedSectionItem());
        return true;
    case Qt::Key_Delete:
        DeleteMacroSectionClick();
        return true;
    default:
        return false;
    }
}

bool TMacroEditor::macroKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (m_mode != Mode::Editor)
        return false;
    if (key == Qt::Key_N && (modifiers & Qt::ControlModifier)) {
        AddMacroClick();
        return true;
    }
    // As in the section list, only Ctrl+N is taken among the Ctrl and Alt combinations.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key) {
    case Qt::Key_Delete:
        DeleteMacroClick();
        return true;
    case Qt::Key_F2:
        // F2 renames the macro selectedMacroItem picks, the current item when it is selected.
        editMacroCaption(selectedMacroItem());
        return true;
    default:
        return false;
    }
}

bool TMacroEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MacroSection || watched == Macro) {
        if (event->type() == QEvent::FocusIn) {
            // The tool bars follow the focus: the list that has it gets its full bar, and the
            // other bar loses its tag-1 actions.
            if (watched == MacroSection)
                MacroSectionEnter();
            else
                MacroEnter();
        } else if (event->type() == QEvent::KeyPress) {
            // Keys of a caption editor that reach the list are the editor's.
            if (watched == MacroSection ? m_editingSection != nullptr : CaptionEditing)
                return QDialog::eventFilter(watched, event);
            auto *key = static_cast<QKeyEvent *>(event);
            const bool handled = watched == MacroSection ? sectionKey(key->key(), key->modifiers())
                                                         : macroKey(key->key(), key->modifiers());
            // A key the list handlers did not take goes on to the list's own handling.
            if (handled)
                return true;
        }
    } else if (watched == MacroMemo && event->type() == QEvent::FocusOut) {
        // Only the focus moving to another control ends the edit, not a
        // box or another program taking the activation.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            MacroMemoExit();
    }
    return QDialog::eventFilter(watched, event);
}
