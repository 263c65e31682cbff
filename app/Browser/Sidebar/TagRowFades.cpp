/*
 * Keeps a pair of motions for each row in transition and answers level queries from them, or from
 * the hovered and selected tags when a row has none. A change of either tag goes through one path:
 * note how both rows look, change the state, then send each row to its new rest. Once both motions
 * of a row have stopped, the pair is removed.
 */
#include "Browser/Sidebar/TagRowFades.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSMotion.h"

#include <QWidget>

TagRowFades::TagRowFades(QWidget *viewport) : QObject(viewport), m_viewport(viewport) {}

qreal TagRowFades::restingHover(const QString &tag) const
{
    return !tag.isEmpty() && tag == m_hovered ? 1.0 : 0.0;
}

qreal TagRowFades::restingBadge(const QString &tag) const
{
    return !tag.isEmpty() && (tag == m_hovered || m_selected == tag) ? 1.0 : 0.0;
}

qreal TagRowFades::hoverLevel(const QString &tag) const
{
    const auto it = m_moving.constFind(tag);
    return it != m_moving.cend() ? it->hover->value() : restingHover(tag);
}

qreal TagRowFades::badgeLevel(const QString &tag) const
{
    const auto it = m_moving.constFind(tag);
    return it != m_moving.cend() ? it->badge->value() : restingBadge(tag);
}

void TagRowFades::setHoveredTag(const QString &tag)
{
    if (tag == m_hovered)
        return;
    const QString before = m_hovered;
    restyle(before, tag, [&] { m_hovered = tag; });
}

void TagRowFades::setSelectedTag(const std::optional<QString> &tag)
{
    if (tag == m_selected)
        return;
    const QString before = m_selected.value_or(QString());
    // No selection becomes the empty tag, which moveRow() skips.
    restyle(before, tag.value_or(QString()), [&] { m_selected = tag; });
}

void TagRowFades::restyle(const QString &left, const QString &reached, const std::function<void()> &change)
{
    // The levels must be read before the change: a row without motions takes them from the state,
    // so its old look would be lost. When the pointer goes from a to b, a's hover runs from 1 to 0
    // and b's from 0 to 1.
    const qreal leftHover = hoverLevel(left);
    const qreal leftBadge = badgeLevel(left);
    const qreal reachedHover = hoverLevel(reached);
    const qreal reachedBadge = badgeLevel(reached);
    change();
    moveRow(left, leftHover, leftBadge);
    moveRow(reached, reachedHover, reachedBadge);
}

void TagRowFades::moveRow(const QString &tag, qreal hoverBefore, qreal badgeBefore)
{
    if (tag.isEmpty())
        return;
    // A row still moving keeps its motions and only gets new targets; the levels passed in serve
    // to start a new pair.
    auto it = m_moving.find(tag);
    if (it == m_moving.end()) {
        // Selecting the hovered row, for example, leaves both levels at 1, so there is nothing to
        // animate.
        if (hoverBefore == restingHover(tag) && badgeBefore == restingBadge(tag))
            return;
        Fades fades{new DSMotion(m_viewport, hoverBefore), new DSMotion(m_viewport, badgeBefore)};
        for (DSMotion *motion : {fades.hover, fades.badge})
            connect(motion, &DSMotion::finished, this, [this, tag] { dropIfSettled(tag); });
        it = m_moving.insert(tag, fades);
    }
    // A motion that lands at once (the list is hidden) must not drop the row half-way.
    const Fades fades = *it;
    m_startingRow = true;
    fades.hover->animateTo(restingHover(tag), DS::Anims::hover());
    fades.badge->animateTo(restingBadge(tag), DS::Anims::hover());
    m_startingRow = false;
    // Signals that arrived while the row was starting were ignored, so the check is made once more
    // here.
    dropIfSettled(tag);
}

void TagRowFades::dropIfSettled(const QString &tag)
{
    if (m_startingRow)
        return;
    const auto it = m_moving.constFind(tag);
    if (it == m_moving.cend() || it->hover->isRunning() || it->badge->isRunning())
        return;
    // Called from a motion's own signal: let it return first.
    it->hover->deleteLater();
    it->badge->deleteLater();
    m_moving.erase(it);
    m_viewport->update();
}
