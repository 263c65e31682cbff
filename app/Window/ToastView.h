#pragma once

#include "DesignSystem/DSPaintedButtons.h"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

// A short message floating 24 points above the bottom edge of its host, centred: white
// text on translucent black with the design's toast shadow, and optionally one action
// (the undo toast's "撤销"). It slides in from the bottom edge while fading in, and leaves
// the same way. The host owns it; it follows the host's size. The action is its button.
class ToastView : public QWidget, public DSPaintedButtons {
    Q_OBJECT
public:
    enum class Form {
        // The undo toast: 13-point text and action, a capsule.
        capsuleWithAction,
        // The recovery notice: 12-point text in a rectangle with 8-point corners.
        roundedNotice,
    };

    static constexpr int bottomSpacing = 24;

    ToastView(Form form, QWidget *host);

    // Shows `text` (entering when hidden, changing in place when shown).
    void present(const QString &text, const QString &actionTitle = QString());
    // Leaves; hidden once the animation has ended.
    void dismiss();

    bool isPresented() const { return m_presented; }
    QString text() const { return m_text; }
    QString actionTitle() const { return m_actionTitle; }
    // Where the action is drawn, in the toast's coordinates; empty without an action.
    QRectF actionRect() const;
    bool hasButtonAt(const QPoint &point) const override { return actionRect().contains(point); }

    QSize sizeHint() const override;

Q_SIGNALS:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFont textFont() const;
    QFont actionFont() const;
    QMargins padding() const;
    void place();

    Form m_form;
    QWidget *m_host;
    QString m_text;
    QString m_actionTitle;
    bool m_presented = false;
    // 0 hidden below the bottom edge, 1 fully shown in place.
    qreal m_progress = 0;
    QVariantAnimation m_transition;
};
