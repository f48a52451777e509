#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A pair of arrow buttons that step the number in a buddy edit. The arrows
// step within the range; a value set from code is kept as it is, and the
// buddy's text is never rewritten except by an arrow, so a stored number
// outside the range (or beyond 16 bits) survives being shown.
class UpDown : public QWidget
{
    Q_OBJECT

public:
    explicit UpDown(QWidget *parent = nullptr);

    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    // The arrow keys in the buddy step it as the buttons do.
    void SetBuddy(QLineEdit *buddy);
    QLineEdit *Buddy() const { return m_buddy; }
    // The position, limited to the range.
    void SetPosition(int position);
    int Position() const { return m_position; }

    void StepUp() { step(1); }
    void StepDown() { step(-1); }

    QToolButton *UpButton() const { return m_up; }
    QToolButton *DownButton() const { return m_down; }

Q_SIGNALS:
    void stepped();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int delta);

    QLineEdit *m_buddy = nullptr;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
};
