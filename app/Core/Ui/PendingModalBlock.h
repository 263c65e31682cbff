#pragma once

#include <QObject>
#include <QSet>

class QDialog;
class QWidget;

// A window-modal dialog shown a moment after it is opened (its buffer is prepared first)
// blocks its windows from the moment it is opened: until it shows, the windows it will block
// take no click, wheel turn, key or shortcut, as they take none once it shows. A click or key
// meant for the window behind would otherwise act there while the dialog is on its way, on a
// busy machine for seconds. Releases pass, so a press made before the dialog was opened ends.
class PendingModalBlock : public QObject {
public:
    // Blocks the windows `dialog` is opened over for as long as this object lives.
    explicit PendingModalBlock(const QDialog &dialog);
    ~PendingModalBlock() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isBlocked(QObject *receiver) const;

    QSet<const QWidget *> m_blocked;
};
