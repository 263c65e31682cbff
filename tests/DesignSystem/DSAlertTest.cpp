/*
 * Tests the alert dialog as the user meets it: its texts and colours, whether long texts fit, how
 * choices are drawn, and what keys, clicks and closing answer. Most tests build an alert, add
 * choices, show it, wait for the window and then inspect its labels or send events. The answer is
 * read from clickedButton(), which stays null when the alert closes without one. A fixture shields
 * the stored settings and puts the theme back after each test. The last test drives time through a
 * manual clock instead of waiting.
 */
#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSApplicationStyle.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSTheme.h"
#include "DesignSystem/DSThemeChange.h"
#include "support/ApplicationStyleScope.h"
#include "support/ManualAnimationClock.h"
#include "support/PrivateUserDefaults.h"
#include "support/QtTestPrinters.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <tuple>

namespace {

// The alert every question and notice of the application shows. With ZAVELO_ALERT_SCREENSHOTS
// set to a folder, a confirmation is saved there as "alert-<theme>.png".
class DSAlertTest : public ::testing::Test {
protected:
    // Runs before the test body, so themes stored by a test do not land in the settings of the
    // user who runs it.
    DSAlertTest() { usePrivateUserDefaults(); }
    ~DSAlertTest() override
    {
        // The theme is stored first because applyTheme() takes no argument and works from the
        // stored one. Without this, a test that ends in another theme would hand it to the next.
        DS::Theme::store(DS::Theme::morning);
        DSApplicationStyle::applyTheme();
        usePrivateUserDefaults();
    }

    // Looks a label up by the object name that QMessageBox gives it. The result is null when the
    // alert has no such label, as happens for an empty message.
    static QLabel *label(DSAlert &alert, const char *name) { return alert.findChild<QLabel *>(QLatin1String(name)); }
    static QAbstractButton *button(DSAlert &alert, const QString &text)
    {
        for (QAbstractButton *candidate : alert.buttons())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }

    // As a member it is still alive while the destructor body runs, so the last applyTheme()
    // happens inside its scope.
    ApplicationStyleScope style;
};

TEST_F(DSAlertTest, ShowsTheTitleAsItsBoldFirstLineAndTheMessageBelowWithoutAnIcon)
{
    // The message carries markup on purpose: the tags must be shown as characters.
    DSAlert alert(QStringLiteral("删除这条笔记？"), QStringLiteral("「<b>读书</b>」会移入回收站，可随时恢复。"));
    alert.addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
    alert.addChoice(QStringLiteral("移入回收站"), QMessageBox::DestructiveRole);
    alert.show();
    // Positions are compared below, and the layout has settled only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));

    EXPECT_EQ(alert.windowTitle(), QStringLiteral("删除这条笔记？"));
    EXPECT_EQ(alert.icon(), QMessageBox::NoIcon);
    EXPECT_TRUE(alert.iconPixmap().isNull());
    QLabel *title = label(alert, "qt_msgbox_label");
    QLabel *message = label(alert, "qt_msgbox_informativelabel");
    ASSERT_TRUE(title && message);
    EXPECT_EQ(title->text(), QStringLiteral("删除这条笔记？"));
    EXPECT_GE(title->font().weight(), QFont::DemiBold);
    EXPECT_LT(title->geometry().bottom(), message->geometry().top());
    // Outside text is never read as markup.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    // The tags are still in the text, so they were neither stripped nor escaped on the way to the
    // label.
    EXPECT_EQ(message->text(), QStringLiteral("「<b>读书</b>」会移入回收站，可随时恢复。"));
    EXPECT_LT(message->font().weight(), QFont::DemiBold);

    // The message follows a change of theme while the alert is open.
    for (const DS::Theme theme : DS::Theme::allCases()) {
        // Stored before it is announced, so that whoever reacts to the announcement finds the new
        // theme. The expected colours are also asked for afterwards, when they belong to that
        // theme.
        DS::Theme::store(theme);
        DSThemeChange::announce();
        EXPECT_EQ(message->palette().color(QPalette::WindowText), DS::Colors::secondaryText()) << theme.rawValue().toStdString();
        EXPECT_EQ(title->palette().color(QPalette::WindowText), DS::Colors::primaryText()) << theme.rawValue().toStdString();
    }
}

TEST_F(DSAlertTest, PictureInBothThemes)
{
    const QString folder = qEnvironmentVariable("ZAVELO_ALERT_SCREENSHOTS");
    // Without a folder there is nowhere to write, so an ordinary run skips the pictures.
    if (folder.isEmpty())
        GTEST_SKIP() << "ZAVELO_ALERT_SCREENSHOTS names no folder";
    DSAlert alert(QStringLiteral("删除这条笔记？"), QStringLiteral("「周末读书笔记」会移入回收站，可随时恢复。"));
    // The cast succeeds because a choice with the reject role is a QPushButton, unlike the accept
    // and destructive ones.
    alert.setDefaultButton(qobject_cast<QPushButton *>(alert.addChoice(QStringLiteral("取消"), QMessageBox::RejectRole)));
    alert.addChoice(QStringLiteral("移入回收站"), QMessageBox::DestructiveRole);
    alert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        DSApplicationStyle::applyTheme();
        // Lets pending layout and paint events of the new theme run before the window is captured.
        QCoreApplication::processEvents();
        // save() reports failure by its result and creates no folder, so the folder has to exist
        // beforehand.
        ASSERT_TRUE(alert.grab().save(QDir(folder).filePath(QStringLiteral("alert-%1.png").arg(theme.rawValue()))));
    }
}

// Whether the label shows all of its text in its own font within its own rectangle.
::testing::AssertionResult showsWhole(const QLabel *label)
{
    // An alert without a message has no second label, so there is nothing that could be cut off.
    if (!label)
        return ::testing::AssertionSuccess();
    // Leaves out the margins and frame of the label, where no text is drawn.
    const QRect room = label->contentsRect();
    const QFontMetrics metrics(label->font());
    const int flags = int(Qt::AlignLeft | Qt::AlignTop) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    // A wrapping label is measured at its real width, so a shortage shows as too great a height.
    // Other labels get a practically unlimited width, so that the measured width is what the text
    // needs.
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, label->wordWrap() ? room.width() : 100000, 100000), flags, label->text());
    // The text must fit its label, and the label must also lie inside the window; otherwise a
    // label with room enough could still be cut off by the window edge.
    if (needed.width() <= room.width() && needed.height() <= room.height()
        && label->window()->rect().contains(QRect(label->mapTo(label->window(), QPoint()), label->size())))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << label->text().toStdString() << " needs " << needed.width() << "x"
                                         << needed.height() << ", has " << room.width() << "x" << room.height();
}

// The application's own titles and messages, short and long, one line and several, show
// whole in both themes: nothing is measured in another font than the one it is drawn in.
TEST_F(DSAlertTest, EveryTitleAndMessageShowsWhole)
{
    const struct {
        QString title;
        QString message;
    } cases[] = {
        {QStringLiteral("删除选中的 2 条记录？（进入回收站，可撤销）"), QString()},
        {QStringLiteral("删除选中的 128 条记录？（进入回收站，可撤销）"), QString()},
        {QStringLiteral("有未保存的修改，确定放弃？"), QString()},
        // Wider than an alert may grow: it wraps, and every line shows.
        {QStringLiteral("删除选中的 2 条记录？（进入回收站，可撤销）").repeated(3), QString()},
        {QStringLiteral("Zavelo 已在运行"), QStringLiteral("这个数据文件夹已由另一个 Zavelo 打开，请切换到那个窗口。")},
        {QStringLiteral("出错了"),
         QStringLiteral("AI 服务的 API Key 未能保存到系统钥匙串：系统钥匙串中没有可存放密钥的钥匙环。\n"
                        "重新打开 Zavelo 后，这次的修改不会保留；请在钥匙串可用后重新填写。")},
        {QStringLiteral("删除这条笔记？"), QStringLiteral("「周末读书笔记」会移入回收站，可随时恢复。")},
        {QStringLiteral("确认导入备份"),
         QStringLiteral("备份时间：2026年3月1日 08:00\n来源：/home/user/ZaveloData\n版本：4.3.0 (812)\n\n"
                        "当前数据将被替换。建议先手动导出一份备份。")},
        {QStringLiteral("导入完成"),
         QStringLiteral("备份已恢复，写入已暂停。请退出并重新打开 Zavelo。恢复前的数据保留在数据目录同级的 .zavelo-rescue 目录。")},
        {QStringLiteral("出错了"),
         QStringLiteral("自动备份失败：无法创建文件夹“.backups”：路径中有一项不是文件夹\n在备份成功之前，导入、同步和批量删除都会因无法先备份而停止。"
                        "可在“设置 → 数据安全”中重新备份。")},
        {QStringLiteral("备份结果"), QStringLiteral("导入失败：无法创建文件夹“.backups”：路径中有一项不是文件夹")},
    };
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        DSApplicationStyle::applyTheme();
        for (const auto &c : cases) {
            SCOPED_TRACE(theme.rawValue().toStdString() + " " + c.title.toStdString());
            // A new alert is built for each theme and text, so its size is worked out from the
            // fonts then in force.
            DSAlert alert(c.title, c.message);
            alert.addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
            alert.addChoice(QStringLiteral("确定"), QMessageBox::AcceptRole);
            alert.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
            // Pending layout events may still change the label sizes after the window appears.
            QCoreApplication::processEvents();
            EXPECT_TRUE(showsWhole(label(alert, "qt_msgbox_label")));
            EXPECT_TRUE(showsWhole(label(alert, "qt_msgbox_informativelabel")));
        }
    }
}

TEST_F(DSAlertTest, EachRoleIsDrawnInItsStyle)
{
    DSAlert alert(QStringLiteral("恢复此版本？"), QString());
    const struct {
        QString text;
        QMessageBox::ButtonRole role;
        bool pushButton;
        // A function instead of a colour, so the fill is looked up when it is compared. It is null
        // for the cancel row, which has no DSButton.
        QColor (*fill)();
    } cases[] = {
        {QStringLiteral("恢复"), QMessageBox::AcceptRole, false, &DS::Colors::accent},
        {QStringLiteral("清空"), QMessageBox::DestructiveRole, false, &DS::Colors::error},
        {QStringLiteral("取消"), QMessageBox::RejectRole, true, nullptr},
    };
    for (const auto &c : cases) {
        // addChoice() returns the button it added, which lets the role and the class be checked
        // without searching for it.
        QAbstractButton *added = alert.addChoice(c.text, c.role);
        EXPECT_EQ(alert.buttonRole(added), c.role) << c.text.toStdString();
        EXPECT_EQ(qobject_cast<QPushButton *>(added) != nullptr, c.pushButton) << c.text.toStdString();
        // The fill is called in this branch alone, so the null entry of the plain push button is
        // not reached.
        if (auto *styled = qobject_cast<DSButton *>(added)) {
            EXPECT_EQ(styled->currentAppearance().background, c.fill()) << c.text.toStdString();
        }
    }
    // With an empty message the label is not created at all, so no blank line is left under the
    // title.
    EXPECT_EQ(label(alert, "qt_msgbox_informativelabel"), nullptr);
}

TEST_F(DSAlertTest, ReturnEscapeAndCloseAnswerAsConfigured)
{
    struct Case {
        const char *name;
        // When set, Escape and closing end the alert without an answer, even though it has a
        // button with the reject role. When not set, Escape presses that button.
        bool dismissible;
        bool defaultIsAction;
        std::function<void(DSAlert &)> act;
        QString pressed; // empty: closed without an answer
    };
    const QList<Case> cases = {
        {"Return presses the default action", false, true, [](DSAlert &a) { QTest::keyClick(&a, Qt::Key_Return); },
         QStringLiteral("允许")},
        {"Escape presses the cancel button", false, false, [](DSAlert &a) { QTest::keyClick(&a, Qt::Key_Escape); },
         QStringLiteral("不允许")},
        {"Escape dismisses a dismissible alert", true, true, [](DSAlert &a) { QTest::keyClick(&a, Qt::Key_Escape); },
         QString()},
        {"Closing dismisses a dismissible alert", true, true, [](DSAlert &a) { a.close(); }, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DSAlert alert(QStringLiteral("转文字"), QStringLiteral("是否允许？"));
        QAbstractButton *allow = alert.addChoice(QStringLiteral("允许"), QMessageBox::AcceptRole);
        QAbstractButton *refuse = alert.addChoice(QStringLiteral("不允许"), QMessageBox::RejectRole);
        // Makes the refusing button the default in the Escape case, and the allowing one where
        // Return is expected to press it.
        alert.setDefaultChoice(c.defaultIsAction ? allow : refuse);
        alert.setDismissibleWithoutAnswer(c.dismissible);
        // The spies are connected before the alert is shown, so that no signal is missed.
        QSignalSpy clicked(&alert, &QMessageBox::buttonClicked);
        QSignalSpy finished(&alert, &QDialog::finished);
        alert.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
        c.act(alert);
        // Exactly one finish is expected, whichever way the alert ends. A button press that closed
        // it twice would show up here.
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(alert.isVisible());
        // clickedButton() is null after a dismissal, which is turned into a null QString to match
        // the table.
        EXPECT_EQ(alert.clickedButton() ? alert.clickedButton()->text() : QString(), c.pressed);
        EXPECT_EQ(clicked.size(), c.pressed.isEmpty() ? 0 : 1);
    }
}

} // namespace

// The alerts that confirm a deletion or a restore, answered from the keyboard alone: nothing
// focused at first, so Space presses nothing and Return gives the safe answer (or the one set
// for it), as Escape does; Tab and Shift+Tab go round every choice, and Space or Return
// presses the focused one.
TEST_F(DSAlertTest, TheKeyboardAloneGivesEveryAnswer)
{
    struct Alert {
        const char *name;
        QMessageBox::ButtonRole actionRole;
        bool defaultIsCancel; // else no default: Return falls to the safe answer
    };
    const Alert alerts[] = {
        {"彻底删除 with 取消 as its default", QMessageBox::DestructiveRole, true},
        {"恢复 without a default", QMessageBox::AcceptRole, false},
    };
    // Key events go to the widget with the focus, as they would from a real keyboard. At first no
    // widget may have it, and then the alert itself receives the key.
    const auto keyTarget = [](DSAlert &alert) -> QWidget * {
        return QApplication::focusWidget() ? QApplication::focusWidget() : &alert;
    };
    // Keeps the alert alive together with pointers to its buttons. The pointers are valid as long
    // as the alert is, so the two are returned as one.
    struct Shown {
        std::unique_ptr<DSAlert> alert;
        QList<QAbstractButton *> choices;
    };
    const auto show = [](const Alert &a) {
        // The alert lives on the heap because it has to outlast this lambda.
        Shown shown{std::make_unique<DSAlert>(QStringLiteral("清空回收站？"), QStringLiteral("此操作不可撤销。")), {}};
        DSAlert &alert = *shown.alert;
        shown.choices.append(alert.addChoice(QStringLiteral("动作"), a.actionRole));
        shown.choices.append(alert.addChoice(QStringLiteral("取消"), QMessageBox::RejectRole));
        if (a.defaultIsCancel)
            alert.setDefaultChoice(shown.choices.last());
        // Set explicitly in both variants, so that Escape has its answer whether or not there is a
        // default.
        alert.setEscapeButton(shown.choices.last());
        alert.show();
        alert.activateWindow();
        // Focus exists only in the active window, so keys sent earlier could miss it. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&alert));
        EXPECT_FALSE(qobject_cast<QAbstractButton *>(QApplication::focusWidget())) << "no choice focused at first";
        return shown;
    };
    for (const Alert &a : alerts) {
        SCOPED_TRACE(a.name);
        // A null answer means that the key must leave the alert open. Enter carries the keypad
        // modifier because it is the key of the numeric keypad.
        for (const auto &[key, modifiers, answer] :
             {std::tuple{Qt::Key_Return, Qt::NoModifier, QStringLiteral("取消")},
              std::tuple{Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("取消")},
              std::tuple{Qt::Key_Escape, Qt::NoModifier, QStringLiteral("取消")},
              std::tuple{Qt::Key_Space, Qt::NoModifier, QString()}}) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString() + " at once");
            // A new alert for each key, since an answered one is closed and keeps its answer.
            Shown shown = show(a);
            QTest::keyClick(shown.alert.get(), key, modifiers);
            EXPECT_EQ(shown.alert->isVisible(), answer.isEmpty());
            EXPECT_EQ(shown.alert->clickedButton() ? shown.alert->clickedButton()->text() : QString(), answer);
        }
        // Each choice reached by Tab, and by Shift+Tab, then pressed by Space or Return;
        // Escape on a focused choice still gives the escape answer.
        for (const bool backwards : {false, true}) {
            // With two alerts, two directions, three keys and two choices this comes to 24
            // separate runs.
            for (const Qt::Key press : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape}) {
                for (int aimed = 0; aimed < 2; ++aimed) {
                    SCOPED_TRACE(std::string(backwards ? "Shift+Tab" : "Tab") + " to choice " + std::to_string(aimed)
                                 + ", then " + QKeySequence(press).toString().toStdString());
                    Shown shown = show(a);
                    QSignalSpy clicked(shown.alert.get(), &QMessageBox::buttonClicked);
                    QList<QWidget *> visited;
                    // Tabs until the aimed choice has the focus. The limit of four steps is two
                    // full rounds of the two choices and ends the loop if the choice cannot be
                    // reached.
                    while (QApplication::focusWidget() != shown.choices[aimed] && visited.size() < 4) {
                        // Qt reports Shift+Tab as a key of its own, Key_Backtab, together with the
                        // Shift modifier.
                        QTest::keyClick(keyTarget(*shown.alert), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
                        visited.append(QApplication::focusWidget());
                    }
                    // Ends the test if the limit was hit, as the key below would then press
                    // something else.
                    ASSERT_EQ(QApplication::focusWidget(), shown.choices[aimed]) << "reached";
                    for (QWidget *stop : visited)
                        EXPECT_TRUE(shown.choices.contains(stop)) << "Tab stops only at choices";
                    QTest::keyClick(keyTarget(*shown.alert), press);
                    // Escape ignores the focus: even with the action focused it gives the cancel
                    // answer.
                    const QString expected =
                        press == Qt::Key_Escape ? QStringLiteral("取消") : shown.choices[aimed]->text();
                    EXPECT_FALSE(shown.alert->isVisible());
                    EXPECT_EQ(shown.alert->clickedButton() ? shown.alert->clickedButton()->text() : QString(),
                              expected);
                    // One press must count once, although Return could reach both the focused
                    // choice and the default.
                    EXPECT_EQ(clicked.size(), 1);
                }
            }
        }
    }
}

// An alert that opens by itself takes no key while the user may still be typing for the text
// he was in: every key typed in its first moments, a Return, Escape, Tab, Space or a letter,
// answers nothing and starts the wait again. Once it has shown for that moment with no key
// typed, Return gives its Return answer; a click answers it at once.
TEST_F(DSAlertTest, AnAlertThatOpensByItselfTakesNoKeyUntilItCanHaveBeenSeen)
{
    using std::chrono::milliseconds;
    // Taken from the alert itself, so the test follows if the waiting time is changed.
    const milliseconds quiet(DSAlert::quietBeforeKeysMs);
    ManualAnimationClock clock;
    // Opens an alert that is dismissible and has a default, so that without the waiting time
    // Return would answer it and Escape would close it.
    const auto open = [] {
        auto alert = std::make_unique<DSAlert>(QStringLiteral("转文字"), QStringLiteral("是否允许？"));
        alert->addChoice(QStringLiteral("允许"), QMessageBox::AcceptRole);
        alert->setDefaultChoice(alert->addChoice(QStringLiteral("不允许"), QMessageBox::RejectRole));
        alert->setDismissibleWithoutAnswer(true);
        alert->setOpensByItself(true);
        alert->show();
        alert->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(alert.get()));
        return alert;
    };
    // Tells three outcomes apart: the text of the pressed choice, still open, or closed without an
    // answer.
    const auto answer = [](DSAlert &alert) {
        return alert.clickedButton() ? alert.clickedButton()->text()
                                     : (alert.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
    };
    const auto keyTarget = [](DSAlert &alert) -> QWidget * {
        return QApplication::focusWidget() ? QApplication::focusWidget() : &alert;
    };

    std::unique_ptr<DSAlert> alert = open();
    // All six keys go to the same alert. Each comes one millisecond before the wait would end, so
    // by the second key, at twice the quiet time less 2 ms, the alert has been open longer than
    // one wait. It can still refuse that key only because the first one started the wait again.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Space, Qt::Key_A}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        clock.advance(quiet - milliseconds(1));
        QTest::keyClick(keyTarget(*alert), key);
        EXPECT_EQ(answer(*alert), QStringLiteral("open"));
        EXPECT_FALSE(qobject_cast<QAbstractButton *>(QApplication::focusWidget()))
            << "no choice reached";
    }
    // Now the full time passes after the last key, and Return reaches the default choice.
    clock.advance(quiet);
    QTest::keyClick(keyTarget(*alert), Qt::Key_Return);
    EXPECT_EQ(answer(*alert), QStringLiteral("不允许"));

    // The second alert is opened before the assignment destroys the first one.
    alert = open();
    // The clock is not advanced here, so the click falls within the waiting time and must count
    // all the same.
    QTest::mouseClick(alert->buttons().first(), Qt::LeftButton);
    EXPECT_EQ(answer(*alert), QStringLiteral("允许"));
}
