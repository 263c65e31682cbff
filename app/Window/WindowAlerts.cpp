/*
 * Mirrors the view model's last error and last success as window-modal alerts, one box for each
 * kind. It runs both ways: a changed message opens, updates or closes its box, and a box the user
 * closes clears the message in the view model.
 */
#include "Window/WindowAlerts.h"

#include "DesignSystem/DSAlert.h"
#include "Window/WindowViewModel.h"

WindowAlerts::WindowAlerts(WindowViewModel *viewModel, QWidget *window)
    : QObject(window), m_viewModel(viewModel), m_window(window)
{
    if (!viewModel)
        return;
    connect(viewModel, &WindowViewModel::lastErrorChanged, this, &WindowAlerts::showError);
    connect(viewModel, &WindowViewModel::lastSuccessChanged, this, &WindowAlerts::showNotice);
    // The signals report only later changes, so messages already set are shown now.
    showError();
    showNotice();
}

void WindowAlerts::showError()
{
    const auto text = m_viewModel ? m_viewModel->lastError() : std::nullopt;
    if (!text) {
        if (m_error)
            m_error->close();
        return;
    }
    present(m_error, errorTitle, *text, [viewModel = m_viewModel] {
        // The message is gone already when its clearing closed the box; the check avoids clearing
        // it a second time.
        if (viewModel && viewModel->lastError())
            viewModel->clearLastError();
    });
}

void WindowAlerts::showNotice()
{
    const auto text = m_viewModel ? m_viewModel->lastSuccess() : std::nullopt;
    if (!text) {
        if (m_notice)
            m_notice->close();
        return;
    }
    present(m_notice, noticeTitle, *text, [viewModel = m_viewModel] {
        if (viewModel && viewModel->lastSuccess())
            viewModel->clearLastSuccess();
    });
}

QMessageBox *WindowAlerts::present(QPointer<QMessageBox> &slot, const QString &title, const QString &text,
                                   std::function<void()> onClosed)
{
    // A new message replaces the text of the open box instead of stacking another on top.
    if (slot) {
        slot->setInformativeText(text);
        return slot;
    }
    auto *box = new DSAlert(title, text, m_window);
    // A failure or notice comes when work ends (a save, an import, a sync), over whatever the
    // user is typing by then.
    box->setOpensByItself(true);
    // Closing deletes the box, which resets the QPointer in slot, so the next message builds a new
    // one.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->addChoice(closeTitle, QMessageBox::AcceptRole);
    connect(box, &QMessageBox::finished, this, std::move(onClosed));
    slot = box;
    box->open();
    return box;
}
