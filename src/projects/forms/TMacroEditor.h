#pragma once

#include "projects/MacroLibrary.h"

#include <QDialog>

class Database;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolBar;

// The macro editor: the text-macro library of the main database, its
// sections on the left and the open section's macros on the right. Made
// once and shown modally for every use, in one of two modes given by each
// showing: the editor (Edit Macros) changes the library and writes it back
// on OK; the picker (Insert Macro) lets the user choose a macro, which OK
// hands back in PickedMacro as shown. Every change is made in the library
// (MacroLibrary) and the lists follow it; the picker offers only an import
// and the memo, and OK writes what they changed, as the editor does.
class TMacroEditor : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Editor, Picker };

    // Item data: a section item's index in the library, and an item's image.
    static constexpr int StateIndexRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;
    static constexpr int SectionImage = 16;
    static constexpr int MacroImage = 17;

    explicit TMacroEditor(Database &projectDB, QWidget *parent = nullptr);
    ~TMacroEditor() override;

    // Loads the library and shows the editor modally in `mode`; true when it
    // closed with OK. The mode lasts for this showing only. A library that
    // cannot be read is reported and the editor is not shown.
    bool ShowModal(Mode mode);
    Mode CurrentMode() const { return m_mode; }

    // Where the import and export dialogs start; the caller keeps it current.
    QString QuestionDirectory;
    // The macro chosen by OK in picker mode, as shown (a memo edit
    // included); emptied at every showing.
    QString PickedMacro;
    // The library while the editor is shown; the lists follow its signals.
    const MacroLibrary &Library() const { return m_library; }
    // A macro's caption is being edited in place.
    bool CaptionEditing = false;

    QLabel *SectionHeader;
    QToolBar *MacroSectionBar;
    QAction *AddMacroSection;
    QAction *DeleteMacroSection; // tag 1
    QListWidget *MacroSection;
    QSplitter *SectionSplitter; // sections | macros
    QToolBar *MacroBar;
    QAction *AddMacro;
    QAction *DeleteMacro; // tag 1
    QAction *DoneBtn;     // tag 1
    QLabel *SelectedMacro;
    QListWidget *Macro;
    QPlainTextEdit *MacroMemo;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QPushButton *ImportBtn;
    QPushButton *ExportBtn;

    // The handlers, as the controls call them.
    void FormActivate();
    void FormClose();
    void OkBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    void AddMacroSectionClick();
    void DeleteMacroSectionClick();
    void AddMacroClick();
    void DeleteMacroClick();
    void DoneBtnClick();
    void ImportBtnClick();
    void ExportBtnClick();
    void MacroSectionSelectItem();
    void MacroSectionEnter();
    void MacroEnter();
    void MacroClick(QListWidgetItem *item);
    void MacroDblClick(QListWidgetItem *item);
    void MacroMemoExit();

    void OpenMacroSection(int index);

    // The section item showing the library's section `index`, or null.
    QListWidgetItem *SectionItem(int index) const;

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QIcon image(int index);
    void applyMode();
    void addSectionItem(const QString &name, int index);
    QListWidgetItem *insertMacroItem(int row, const QString &text);
    void rebuildSectionItems();
    void libraryReset();
    void sectionDeleted(int index, int moved);
    void sectionRenamed(int index);
    void showOpenSection(int index);
    void textAdded(int index, int row);
    void textChanged(int index, int row);
    void textRemoved(int index, int row);
    void setHeaderNone();
    void endCaptionEdits();
    void editSectionCaption(QListWidgetItem *item);
    void editMacroCaption(QListWidgetItem *item);
    void sectionEditEnded();
    void macroEditEnded();
    bool sectionKey(int key, Qt::KeyboardModifiers modifiers);
    bool macroKey(int key, Qt::KeyboardModifiers modifiers);
    QListWidgetItem *selectedSectionItem() const;
    QListWidgetItem *selectedMacroItem() const;
    static void enableBar(QToolBar *bar, bool tagged);

    Database &m_db;
    MacroLibrary m_library;
    Mode m_mode = Mode::Editor;
    bool m_rebuilding = false;
    QListWidgetItem *m_editingSection = nullptr;
    QString m_editOldCaption;
    QListWidgetItem *m_editingMacro = nullptr;
    bool m_memoOpen = false;
    QListWidgetItem *m_memoItem = nullptr;
};
