#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSApplicationStyle.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSTheme.h"
#include "support/ApplicationStyleScope.h"
#include "support/PrivateUserDefaults.h"
#include "support/QtTestPrinters.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The alert every question and notice of the application shows. With ZAVELO_ALERT_SCREENSHOTS
// set to a folder, a confirmation is saved there as "alert-<theme>.png".
class DSAlertTest : public ::testing::Test {
protected:
    DSAlertTest() { usePrivateUserDefaults(); }
    ~DSAlertTest() override
    {
        DS::Theme::store(DS::Theme::morning);
        DSApplicationStyle::applyTheme();
        usePrivateUserDefaults();
    }

    static QLabel *label(DSAlert &alert, const char *name) { return alert.findChild<QLabel *>(QLatin1String(name)); }
    static QAbstractButton *button(DSAlert &alert, const QString &text)
    {
        for (QAbstractButton *candidate : alert.buttons())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }

    ApplicationStyleScope style;
};

TEST_F(DSAlertTest, ShowsTheTitleAsItsBoldFirstLineAndTheMessageBelowWithoutAnIcon)
{
    DSAlert alert(QStringLiteral("删除这条笔记？"), QStringLiteral("「<b>读书</b>」会移入回收站，可随时恢复。"));
    alert.addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
    alert.addChoice(QStringLiteral("移入回收站"), QMessageBox::DestructiveRole);
    alert.show();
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
    EXPECT_EQ(message->text(), QStringLiteral("「<b>读书</b>」会移入回收站，可随时恢复。"));
    EXPECT_LT(message->font().weight(), QFont::DemiBold);

    // The message follows a change of theme while the alert is open.
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        DSApplicationStyle::applyTheme();
        QCoreApplication::processEvents();
        EXPECT_EQ(message->palette().color(QPalette::WindowText), DS::Colors::secondaryText()) << theme.rawValue().toStdString();
        EXPECT_EQ(title->palette().color(QPalette::WindowText), DS::Colors::primaryText()) << theme.rawValue().toStdString();
    }
}

TEST_F(DSAlertTest, PictureInBothThemes)
{
    const QString folder = qEnvironmentVariable("ZAVELO_ALERT_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZAVELO_ALERT_SCREENSHOTS names no folder";
    DSAlert alert(QStringLiteral("删除这条笔记？"), QStringLiteral("「周末读书笔记」会移入回收站，可随时恢复。"));
    alert.setDefaultButton(qobject_cast<QPushButton *>(alert.addChoice(QStringLiteral("取消"), QMessageBox::RejectRole)));
    alert.addChoice(QStringLiteral("移入回收站"), QMessageBox::DestructiveRole);
    alert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        DSApplicationStyle::applyTheme();
        QCoreApplication::processEvents();
        ASSERT_TRUE(alert.grab().save(QDir(folder).filePath(QStringLiteral("alert-%1.png").arg(theme.rawValue()))));
    }
}

TEST_F(DSAlertTest, EachRoleIsDrawnInItsStyle)
{
    DSAlert alert(QStringLiteral("恢复此版本？"), QString());
    const struct {
        QString text;
        QMessageBox::ButtonRole role;
        bool pushButton;
        QColor (*fill)();
    } cases[] = {
        {QStringLiteral("恢复"), QMessageBox::AcceptRole, false, &DS::Colors::accent},
        {QStringLiteral("清空"), QMessageBox::DestructiveRole, false, &DS::Colors::error},
        {QStringLiteral("取消"), QMessageBox::RejectRole, true, nullptr},
    };
    for (const auto &c : cases) {
        QAbstractButton *added = alert.addChoice(c.text, c.role);
        EXPECT_EQ(alert.buttonRole(added), c.role) << c.text.toStdString();
        EXPECT_EQ(qobject_cast<QPushButton *>(added) != nullptr, c.pushButton) << c.text.toStdString();
        if (auto *styled = qobject_cast<DSButton *>(added))
            EXPECT_EQ(styled->currentAppearance().background, c.fill()) << c.text.toStdString();
    }
    EXPECT_EQ(label(alert, "qt_msgbox_informativelabel"), nullptr);
}

TEST_F(DSAlertTest, ReturnEscapeAndCloseAnswerAsConfigured)
{
    struct Case {
        const char *name;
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
        alert.setDefaultChoice(c.defaultIsAction ? allow : refuse);
        alert.setDismissibleWithoutAnswer(c.dismissible);
        QSignalSpy clicked(&alert, &QMessageBox::buttonClicked);
        QSignalSpy finished(&alert, &QDialog::finished);
        alert.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
        c.act(alert);
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(alert.isVisible());
        EXPECT_EQ(alert.clickedButton() ? alert.clickedButton()->text() : QString(), c.pressed);
        EXPECT_EQ(clicked.size(), c.pressed.isEmpty() ? 0 : 1);
    }
}

} // namespace
