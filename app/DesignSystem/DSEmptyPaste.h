#pragma once

#include <QObject>

class QApplication;

// A paste from the keys (Ctrl+V, Shift+Insert) into a line field whose clipboard holds no text
// (an empty clipboard, only a picture, only a type nobody knows) leaves the field as it is:
// Qt's own paste deletes the selection in exchange for nothing.
class DSEmptyPaste : public QObject {
public:
    // Watches every widget of `application`.
    explicit DSEmptyPaste(QApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
