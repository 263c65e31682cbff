/*
 * Floats a badge over a host widget, outside any layout, by placing it again whenever the host is
 * resized or gains a child. The host is the parent of both this object and the badge, so they are
 * destroyed with it.
 */
#include "Settings/VersionBadgeOverlay.h"

#include "Settings/AppVersionHistoryView.h"
#include "Settings/VersionBadge.h"

#include <QEvent>
#include <QWidget>

VersionBadgeOverlay::VersionBadgeOverlay(QWidget *host) : QObject(host), m_host(host), m_badge(new VersionBadge(host))
{
    host->installEventFilter(this);
    connect(m_badge, &QAbstractButton::clicked, this, &VersionBadgeOverlay::openNotes);
    place();
    // A child made after its parent is already visible stays hidden until shown.
    m_badge->show();
}

bool VersionBadgeOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        place();
    return QObject::eventFilter(watched, event);
}

int VersionBadgeOverlay::reservedHeight()
{
    return bottomInset + VersionBadge::badgeHeight() + 6;
}

void VersionBadgeOverlay::place()
{
    m_badge->resize(m_badge->sizeHint());
    m_badge->move(leftInset, m_host->height() - bottomInset - m_badge->height());
    m_badge->raise();
}

void VersionBadgeOverlay::openNotes()
{
    auto *notes = new AppVersionHistoryView(m_host->window());
    notes->setAttribute(Qt::WA_DeleteOnClose);
    notes->setWindowModality(Qt::WindowModal);
    // The view deletes itself on closing, which resets this QPointer to null.
    m_notes = notes;
    notes->open();
}
