#pragma once

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// Widgets of a window moved, resized, raised, shown, hidden, added, taken away or deleted
// while a paint of that window runs. Qt paints the window's backing store from the lists of
// widgets and regions it made before the paint began: a change in the middle of it is left
// out of them, and the part of the window it touches may stop showing what its widgets hold.
// Watches every window of the application while it lives.
class PaintTimeChanges : public QObject {
public:
    PaintTimeChanges() { QApplication::instance()->installEventFilter(this); }
    ~PaintTimeChanges() override { QApplication::instance()->removeEventFilter(this); }

    // What changed, one line each: the event and the widget it reached, and the widget painting.
    const QStringList &seen() const { return m_seen; }
    void clear() { m_seen.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint) {
            paintingNow();
            m_painting.append(widget);
            return false;
        }
        if (!isChange(*event))
            return false;
        if (QWidget *painting = paintingNow(); painting && painting->window() == widget->window())
            m_seen.append(QStringLiteral("%1 of %2 while %3 paints")
                              .arg(QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type())),
                                   nameOf(*widget), nameOf(*painting)));
        return false;
    }

private:
    static bool isChange(const QEvent &event)
    {
        switch (event.type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange: return true;
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved: return static_cast<const QChildEvent &>(event).child()->isWidgetType();
        default: return false;
        }
    }

    static QString nameOf(const QWidget &widget)
    {
        return QString::fromLatin1(widget.metaObject()->className()) + QLatin1Char(' ') + widget.objectName();
    }

    // The widget whose paint runs now, innermost first; none outside painting. Paints nest,
    // so those that have ended are the last ones begun.
    QWidget *paintingNow()
    {
        while (!m_painting.isEmpty()
               && (!m_painting.constLast() || !m_painting.constLast()->testAttribute(Qt::WA_WState_InPaintEvent)))
            m_painting.removeLast();
        return m_painting.isEmpty() ? nullptr : m_painting.constLast().data();
    }

    QList<QPointer<QWidget>> m_painting;
    QStringList m_seen;
};
