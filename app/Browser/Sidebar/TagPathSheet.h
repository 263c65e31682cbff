#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

// The sheet that asks for a tag path: renaming a tag (the field starts with its path) or
// merging it into another (the field starts empty). The confirming button is the default
// and stays disabled while the field holds only spaces and tabs. Reports once through
// answered(): the typed text, or nothing for "取消"; the presenter closes it.
class TagPathSheet : public QDialog {
    Q_OBJECT
public:
    enum class Kind { rename, merge };

    TagPathSheet(Kind kind, const QString &tag, QWidget *parent = nullptr);

    QLineEdit &field() const { return *m_field; }
    QPushButton &confirmButton() const { return *m_confirm; }
    QPushButton &cancelButton() const { return *m_cancel; }

Q_SIGNALS:
    void answered(const std::optional<QString> &text);

private:
    QLineEdit *m_field = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
