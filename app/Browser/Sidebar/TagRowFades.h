#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class DSMotion;
class QWidget;

// The hover look of the tag rows of one list, moving along the hover animation: each row's
// hover fill follows the pointer, and its count badge follows "selected or hovered". Only a
// row whose look is changing holds motions; every other row is read from the state itself.
// The motions repaint the list's viewport.
class TagRowFades : public QObject {
    Q_OBJECT
public:
    explicit TagRowFades(QWidget *viewport);

    const QString &hoveredTag() const { return m_hovered; }
    // The row under the pointer (an empty tag for none).
    void setHoveredTag(const QString &tag);
    // The sidebar's selected tag.
    void setSelectedTag(const std::optional<QString> &tag);

    // How far each part of a row has faded in, 0 to 1.
    qreal hoverLevel(const QString &tag) const;
    qreal badgeLevel(const QString &tag) const;
    // Whether any row is still changing.
    bool isMoving() const { return !m_moving.isEmpty(); }

private:
    struct Fades {
        DSMotion *hover = nullptr;
        DSMotion *badge = nullptr;
    };

    qreal restingHover(const QString &tag) const;
    qreal restingBadge(const QString &tag) const;
    // Applies `change` to the state, then moves the two rows it concerns from how they
    // looked before it to their new rest.
    void restyle(const QString &left, const QString &reached, const std::function<void()> &change);
    // Starts the row's motions from where it looks now, then moves them to its new state.
    void moveRow(const QString &tag, qreal hoverBefore, qreal badgeBefore);
    void dropIfSettled(const QString &tag);

    QWidget *m_viewport;
    QString m_hovered;
    std::optional<QString> m_selected;
    QHash<QString, Fades> m_moving;
    bool m_startingRow = false;
};
