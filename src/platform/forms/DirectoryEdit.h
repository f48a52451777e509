#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A folder field with a browse button beside it.
class DirectoryEdit : public QWidget
{
    Q_OBJECT

public:
    explicit DirectoryEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *browseButton() const { return m_browse; }

public Q_SLOTS:
    // Asks for a folder, starting at the one in the field.
    void Browse();

private:
    QLineEdit *m_edit;
    QToolButton *m_browse;
};
