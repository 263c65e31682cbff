#pragma once

#include "Editor/DayFeed/ComposerAIAction.h"
#include "Editor/DayFeed/ComposerPopover.h"

#include <QList>
#include <optional>

class QAbstractButton;
class QLabel;

// The AI button's panel: a title and a note, the three rewriting actions, the two that
// append and the greeting, and the last error at its foot. A row closes the panel and then
// starts its action.
class ComposerAIPopover : public ComposerPopover {
    Q_OBJECT
public:
    static constexpr int panelWidth = 300;

    explicit ComposerAIPopover(QWidget *anchor);

    void setError(const std::optional<QString> &error);
    QString errorText() const;
    QAbstractButton *row(ComposerAIAction action) const;

Q_SIGNALS:
    void actionChosen(ComposerAIAction action);

private:
    QList<QAbstractButton *> m_rows;
    QLabel *m_error;
};
