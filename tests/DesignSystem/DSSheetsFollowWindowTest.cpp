#include "Core/Ui/WindowFirstShow.h"
#include "DesignSystem/DSAlert.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// A window with a field, which sheets open over.
struct SheetOwner {
    explicit SheetOwner(QPoint at)
    {
        window.setMinimumSize(320, 240);
        window.setGeometry(QRect(at, QSize(640, 480)));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QLineEdit *field = new QLineEdit(&window);
};

// A question, as the application asks its own.
QDialog *openAlert(QWidget &over)
{
    auto *alert = new DSAlert(QStringLiteral("删除这条记录？"), QStringLiteral("删除后可以在回收站里找回。"), &over);
    alert->addChoice(QStringLiteral("删除"), QMessageBox::DestructiveRole);
    alert->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
    alert->open();
    return alert;
}

// A sheet of fields, opened as a card opens its sheets: shown once its buffer is ready.
QDialog *openCardSheet(QWidget &over)
{
    auto *sheet = new QDialog(&over);
    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(new QLineEdit(sheet));
    sheet->resize(360, 260);
    WindowFirstShow::open(sheet);
    return sheet;
}

// Where a window stands, for readable failures.
std::string place(const QRect &geometry)
{
    return QStringLiteral("%1x%2 at (%3, %4)")
        .arg(geometry.width())
        .arg(geometry.height())
        .arg(geometry.x())
        .arg(geometry.y())
        .toStdString();
}

bool shows(const QPointer<QDialog> &sheet)
{
    return QTest::qWaitFor([&] { return sheet && sheet->isVisible(); });
}

} // namespace

// A sheet is a window of its own, which a window manager leaves where it is when the window
// under it moves. Every sheet, an alert as a sheet of fields, stands over its window as one
// opened then would, after the window moved, changed its size or was maximised; an alert
// over a sheet follows the sheet. Another window moving leaves it where it is.
TEST(DSSheetsFollowWindowTest, ASheetStaysCentredOverItsWindowAsTheWindowMovesOrChangesSize)
{
    {
        SheetOwner other(QPoint(400, 300));
        SheetOwner owner(QPoint(20, 20));
        const QPointer<QDialog> sheet = openCardSheet(owner.window);
        ASSERT_TRUE(shows(sheet));
        const QRect opened = sheet->geometry();
        const QRect before = other.window.geometry();
        other.window.windowHandle()->setPosition(other.window.windowHandle()->position() + QPoint(40, 30));
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.window.geometry() != before; }));
        EXPECT_EQ(place(sheet->geometry()), place(opened)) << "another window moved";
    }
    struct Change {
        const char *what;
        std::function<void(QWidget &)> apply;
    };
    const Change changes[] = {
        {"moved by the window manager",
         [](QWidget &window) {
             window.windowHandle()->setPosition(window.windowHandle()->position() + QPoint(150, 20));
         }},
        {"shrunk to its least size by the window manager",
         [](QWidget &window) { window.windowHandle()->resize(window.minimumSize()); }},
        {"moved by the application", [](QWidget &window) { window.move(window.pos() + QPoint(0, 60)); }},
        {"maximised", [](QWidget &window) { window.showMaximized(); }},
    };
    struct Kind {
        const char *what;
        std::function<QDialog *(QWidget &)> open;
    };
    const Kind kinds[] = {{"an alert", openAlert}, {"a sheet of fields", openCardSheet}};
    for (const Change &change : changes) {
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + ", the window " + change.what);
            SheetOwner owner(QPoint(20, 20));
            QPointer<QDialog> sheet = kind.open(owner.window);
            ASSERT_TRUE(shows(sheet));
            QPointer<QDialog> alertOver = openAlert(*sheet);
            ASSERT_TRUE(shows(alertOver));
            const QRect opened = sheet->geometry();
            const QRect alertOpened = alertOver->geometry();

            const QRect before = owner.window.geometry();
            change.apply(owner.window);
            ASSERT_TRUE(QTest::qWaitFor([&] { return owner.window.geometry() != before; }));
            EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->geometry() != opened; }));
            EXPECT_TRUE(QTest::qWaitFor([&] { return alertOver->geometry() != alertOpened; }));
            const QRect followed = sheet->geometry();
            const QRect alertFollowed = alertOver->geometry();

            // Where sheets opened now stand.
            delete sheet;
            sheet = kind.open(owner.window);
            ASSERT_TRUE(shows(sheet));
            alertOver = openAlert(*sheet);
            ASSERT_TRUE(shows(alertOver));
            EXPECT_EQ(place(followed), place(sheet->geometry()));
            EXPECT_EQ(place(alertFollowed), place(alertOver->geometry()));
        }
    }
}
