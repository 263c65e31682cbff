#pragma once

#include "Browser/Sidebar/ReviewLauncherPopup.h"

#include <QAbstractButton>
#include <QPointer>

class DSSpinner;
class ReviewLauncherModel;

// The review button under the personal-column rows: its label follows the launcher's
// state (ready, not configured, or a spinner with "生成中，点此取消"); a click goes to the
// model, and the popup opens beside it while the model says so. It takes no keyboard focus.
class ReviewLauncherButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReviewLauncherButton(ReviewLauncherModel &model, QWidget *parent = nullptr);

    ReviewLauncherPopup *popup() const { return m_popup; }
    DSSpinner *spinner() const { return m_spinner; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void modelChanged();

    ReviewLauncherModel &m_model;
    QPointer<ReviewLauncherPopup> m_popup;
    DSSpinner *m_spinner;
};
