#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class WindowViewModel;

// The view model's failure and notice texts as window-modal alerts titled "出错了" and "提示",
// each with the text below the title and the one button "知道了". Closing an alert by any means clears its text, so it
// does not come back.
class WindowAlerts : public QObject {
    Q_OBJECT
public:
    static inline const QString errorTitle = QStringLiteral("出错了");
    static inline const QString noticeTitle = QStringLiteral("提示");
    static inline const QString closeTitle = QStringLiteral("知道了");

    WindowAlerts(WindowViewModel *viewModel, QWidget *window);

    QMessageBox *errorAlert() const { return m_error; }
    QMessageBox *noticeAlert() const { return m_notice; }

private:
    void showError();
    void showNotice();
    QMessageBox *present(QPointer<QMessageBox> &slot, const QString &title, const QString &text,
                         std::function<void()> onClosed);

    QPointer<WindowViewModel> m_viewModel;
    QWidget *m_window;
    QPointer<QMessageBox> m_error;
    QPointer<QMessageBox> m_notice;
};
