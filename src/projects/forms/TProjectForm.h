#pragma once

#include <QDialog>
#include <functional>

class DirectoryEdit;
class QKeyEvent;
class QLineEdit;
class QPushButton;

// The New Project dialog: a project name and the folder its database goes
// in. The caller fills both fields; OK closes only on a usable name that the
// project list does not hold yet and a folder.
class TProjectForm : public QDialog
{
    Q_OBJECT

public:
    // Answers whether the project list already holds a name.
    using IsListed = std::function<bool(const QString &)>;

    explicit TProjectForm(QWidget *parent = nullptr);

    void SetIsListed(IsListed isListed) { m_isListed = std::move(isListed); }
    // Fills the fields and puts the focus on the name.
    void Prepare(const QString &name, const QString &directory);

    static const QString ForbiddenText; // "A filename cannot contain: " and the characters
    static const QString OddNameText;   // a name of dots only or with blanks at an end

    QLineEdit *ProjectName;
    DirectoryEdit *ProjectLocation;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    void OkClick();
    // A typed character a file name cannot hold is dropped and explained;
    // true when the key was dropped.
    bool SavedNameKeyPress(const QKeyEvent &event);
    // The fields' checks of OkClick; true when they pass (the refusal shown).
    bool CheckEntries();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    IsListed m_isListed;
};
