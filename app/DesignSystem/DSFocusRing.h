#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QPainter;

// The mark of the keyboard focus: a ring in the accent colour around the control that holds
// it. It shows only while the focus came by the keyboard (Tab, Shift+Tab, an arrow key or a
// shortcut, which Qt records on the window as Qt::WA_KeyboardFocusChange) and no pointer
// press in that window has come since: a click draws no ring.
//
// An instance rings a button whatever draws it, a picker, a slider, and a page that scrolls
// (a list, a row of chips): it lies over the control's parent (for a control the nearest
// ancestor that holds the whole ring, up to the page a scroll area shows), takes no pointer
// events, paints the ring just outside a control's outline or just inside a page's edge, and
// moves with it; a control as wide as the page it scrolls in (a row of a list) is ringed just
// inside its outline. Fields show their caret instead.
class DSFocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal width = 3;

    // Whether `widget`, holding the focus, shows it now.
    static bool isShown(const QWidget &widget);
    // The ring around `control` (in the painter's coordinates, the ring outside it) with
    // corners of `radius`; dashed for the place of a control that is gone.
    static void paint(QPainter &painter, const QRectF &control, qreal radius, Qt::PenStyle style = Qt::SolidLine);
    // The corner radius of `control`'s outline.
    static qreal cornerRadius(const QWidget &control);
    // Whether an instance rings `control` (a button, a picker, a slider or a page that scrolls).
    static bool rings(const QWidget &control);

    explicit DSFocusRing(QWidget *parent = nullptr);

    // Rings `control` when it is one it rings and shows the focus; hides otherwise.
    void follow(QWidget *control);
    QWidget *control() const { return m_control; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void stopWatching();

    QPointer<QWidget> m_control;
    // The ring lies just inside the control: it fills its page's width.
    bool m_inside = false;
    // The control and the widgets between it and the ring's parent: a move of any of them
    // moves the control under the ring.
    QList<QPointer<QWidget>> m_watched;
};
