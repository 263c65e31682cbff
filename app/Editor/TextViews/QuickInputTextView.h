#pragma once

#include "Editor/TextViews/LiveMarkdownTextView.h"

#include <optional>

// The composer's text box: plain Markdown styled as it is typed, attachment placeholders
// removed the moment they appear, its selection shared through a selection store.
class QuickInputTextView : public LiveMarkdownTextView {
    Q_OBJECT

public:
    explicit QuickInputTextView(QWidget *parent = nullptr);

    // A view that cannot be edited keeps the keyboard focus and refuses what is typed.
    void setEditable(bool editable);
    // Takes the keyboard focus once the current event is handled, when editable.
    void requestFocus();
    // The height a layout gives the view when it has the room; none for the text box's own.
    void setPreferredHeight(std::optional<int> height);
    QSize sizeHint() const override;
    // Puts the caret at the end of the text and keeps the end in view while the text is
    // styled and laid out, which changes the heights of the lines above it, until the reader
    // scrolls or moves the caret away.
    void showEnd();

Q_SIGNALS:
    void focusChanged(bool focused);

protected:
    void userChangedText() override;

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void followEnd();

    std::optional<int> m_preferredHeight;
    bool m_followsEnd = false;
};
