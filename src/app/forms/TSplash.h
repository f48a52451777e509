#pragma once

#include <QWidget>

class QLabel;

// The window shown while the program starts; the main window removes it
// when it first shows.
class TSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TSplash(QWidget *parent = nullptr);

    QLabel *Image1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
};
