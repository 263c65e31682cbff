#pragma once

#include "Core/DetectedLink.h"

#include <QList>
#include <QWidget>
#include <optional>

class DSButton;
class FocusLinkRow;
class PlainLabel;
class QLineEdit;
class QVBoxLayout;

// The inspector's link section: "链接收藏" with the number of links and the add button, the
// input row while adding or correcting a link, then one row per link found in the body, or
// a hint when there is none. It shows what it is told and reports what the user asks for.
class FocusLinkSection : public QWidget {
    Q_OBJECT
public:
    explicit FocusLinkSection(QWidget *parent = nullptr);

    void setLinks(const QList<DetectedLink> &links);
    // The input row's state: its text, the source text of the link being corrected (none
    // while adding), whether it was opened with the add button, and whether the text can be
    // saved.
    void setInput(const QString &text, const std::optional<QString> &editingSourceText, bool opened, bool canSave);

    PlainLabel *countLabel() const { return m_count; }
    DSButton *addButton() const { return m_add; }
    QWidget *inputRow() const { return m_inputRow; }
    QLineEdit *inputField() const { return m_field; }
    DSButton *saveButton() const { return m_save; }
    DSButton *cancelButton() const { return m_cancel; }
    PlainLabel *emptyHint() const { return m_hint; }
    QList<FocusLinkRow *> rows() const;

Q_SIGNALS:
    void addToggled();
    void inputTextEdited(const QString &text);
    void saveRequested();
    void editRequested(const DetectedLink &link);
    void cancelEditRequested();

private:
    // After the add button or a link's pencil asked for the input row: its field, when shown.
    void focusOpenedField();

    QList<DetectedLink> m_links;
    bool m_linksShown = false;
    PlainLabel *m_count;
    DSButton *m_add;
    QWidget *m_inputRow;
    QLineEdit *m_field;
    DSButton *m_save;
    DSButton *m_cancel;
    PlainLabel *m_hint;
    QWidget *m_rowArea;
    QVBoxLayout *m_rowLayout;
};
