#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;

// The one-line description editor of an attachment: a window-modal dialog with the
// attachment's name, a field starting from the stored description and "取消"/"确定"
// (Return). Only "确定" hands the text on; cancelling stores nothing.
class MemoCardDescriptionEditor : public QDialog {
    Q_OBJECT
public:
    MemoCardDescriptionEditor(const QString &displayName, const QString &description, QWidget *parent = nullptr);

    // Opens it over `parent`'s window; `confirmed` gets the field's text. Deleted once closed.
    static MemoCardDescriptionEditor *open(const QString &displayName, const QString &description, QWidget *parent,
                                           std::function<void(const QString &text)> confirmed);

    QLineEdit *field() const { return m_field; }

private:
    QLineEdit *m_field;
};
