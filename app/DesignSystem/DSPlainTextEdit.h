#pragma once

#include <QPlainTextEdit>

// A plain text editor that takes only the text of what is pasted or dropped into it, and
// nothing from an offer without text: Qt's own ends the process on a paste whose offer has no
// formats at all (an empty clipboard), from the keys as from the middle button.
class DSPlainTextEdit : public QPlainTextEdit {
public:
    explicit DSPlainTextEdit(const QString &text, QWidget *parent = nullptr);

protected:
    void insertFromMimeData(const QMimeData *source) override;
};
