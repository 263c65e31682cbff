#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <string>

// Pressing a button the ways a user does, and looking at where the keyboard focus went and
// whether the page moved.
namespace ButtonPress {

enum class Way { mouse, space, returnKey };

struct Case {
    const char *what;
    Way way;
};

// Every button answers all three (Return by the application's keyboard rule).
inline constexpr Case mouseAndKeys[] = {{"mouse", Way::mouse}, {"Space", Way::space}, {"Return", Way::returnKey}};
inline constexpr Case mouseAndSpace[] = {{"mouse", Way::mouse}, {"Space", Way::space}};

inline void press(QAbstractButton &button, Way way)
{
    switch (way) {
    case Way::mouse: QTest::mouseClick(&button, Qt::LeftButton); break;
    case Way::space: QTest::keyClick(&button, Qt::Key_Space); break;
    case Way::returnKey: QTest::keyClick(&button, Qt::Key_Return); break;
    }
}

// Scrolls `page` so that `button` stands at the bottom edge of the view: what follows it lies
// below, where only a scroll would show it. Then gives the button the keyboard focus.
inline void focusAtBottomEdge(QScrollArea &page, QAbstractButton &button)
{
    // Laid out first: a page just chosen has not placed its rows yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int bottom = button.mapTo(page.widget(), QPoint(0, button.height())).y();
    page.verticalScrollBar()->setValue(bottom - page.viewport()->height());
    button.setFocus(Qt::TabFocusReason);
}

inline int scrolled(const QScrollArea &page)
{
    return page.verticalScrollBar()->value();
}

// A control that takes typed keys: a field, an editor, a button or switch, a picker, a slider.
inline bool takesKeys(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QAbstractButton *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget);
}

inline std::string describe(const QWidget *widget)
{
    if (!widget)
        return "no widget";
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        text = field->text();
    return (QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") + text
            + QStringLiteral("\""))
        .toStdString();
}

// Letters and a blank typed wherever the keyboard focus is now, as a user goes on typing.
inline void typeOn(QWidget *window)
{
    for (const char key : {'x', 'y', ' '}) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, key);
    }
}

} // namespace ButtonPress
