/*
 * Scales the height it reports to the layout by how far it is open, while the content is placed at
 * full height. Each motion value invalidates the box's geometry, the layout asks for the height
 * again, and the resize places the content anew. When a fold ends, settle hides the box and emits
 * folded.
 */
#include "DesignSystem/DSUnfoldBox.h"

#include "DesignSystem/DSMotion.h"

#include <QEvent>
#include <cmath>

DSUnfoldBox::DSUnfoldBox(QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content), m_openness(new DSMotion(this, 1.0))
{
    content->setParent(this);
    content->show();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Growing the box uncovers more of the content, which paints itself: nothing to repaint.
    m_openness->setRepaintsOwner(false);
    connect(m_openness, &DSMotion::valueChanged, this, &QWidget::updateGeometry);
    connect(m_openness, &DSMotion::finished, this, &DSUnfoldBox::settle);
}

qreal DSUnfoldBox::openness() const
{
    return m_openness->value();
}

bool DSUnfoldBox::isMoving() const
{
    return m_openness->isRunning();
}

void DSUnfoldBox::setOpen(bool open, const DS::Animation &animation)
{
    m_open = open;
    if (open)
        show();
    m_openness->animateTo(open ? 1.0 : 0.0, animation);
    // An animation that leaves nothing running is settled here. If finished has already led to
    // settle, the isHidden check there keeps folded from being sent twice.
    if (!isMoving())
        settle();
}

void DSUnfoldBox::setOpenAtOnce(bool open)
{
    m_open = open;
    m_openness->jumpTo(open ? 1.0 : 0.0);
    setVisible(open);
    updateGeometry();
}

void DSUnfoldBox::settle()
{
    updateGeometry();
    // isHidden looks at the box's own state, so a fold also completes while a parent is hidden.
    if (!m_open && !isHidden()) {
        hide();
        Q_EMIT folded();
    }
}

int DSUnfoldBox::contentHeight(int width) const
{
    return m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
}

QSize DSUnfoldBox::sizeHint() const
{
    const QSize content = m_content->sizeHint();
    // Content 200 high at openness 0.25 asks for 50.
    return QSize(content.width(), qRound(content.height() * openness()));
}

QSize DSUnfoldBox::minimumSizeHint() const
{
    // The minimum height equals the hint, so a tight layout does not squeeze the box below its
    // current openness.
    return QSize(m_content->minimumSizeHint().width(), sizeHint().height());
}

bool DSUnfoldBox::hasHeightForWidth() const
{
    return m_content->hasHeightForWidth();
}

int DSUnfoldBox::heightForWidth(int width) const
{
    return qRound(contentHeight(width) * openness());
}

void DSUnfoldBox::placeContent()
{
    m_content->setGeometry(0, 0, width(), contentHeight(width()));
}

void DSUnfoldBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

bool DSUnfoldBox::event(QEvent *event)
{
    // The content's own size changed (a row more, a longer text): follow it.
    if (event->type() == QEvent::LayoutRequest) {
        placeContent();
        updateGeometry();
    }
    return QWidget::event(event);
}
