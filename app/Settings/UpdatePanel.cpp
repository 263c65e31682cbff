/*
 * Shows the state of the update service and passes two clicks back to it. The constructor builds
 * every widget once; refresh() then shows, hides and fills them from the service, at the start and
 * after each availableChanged or changed signal. A click changes nothing in the panel directly:
 * the new state arrives through those signals. The service is held by reference and must outlive
 * the panel.
 */
#include "Settings/UpdatePanel.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSWidgets.h"
#include "Settings/SettingsBlocks.h"
#include "Shell/UpdateService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The package box: accent at 0.08 behind the new version and its notes.
class UpdatePackageBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, DS::Colors::withOpacity(DS::Colors::accent(), 0.08));
    }
};

} // namespace

UpdatePanel::UpdatePanel(UpdateService &updates, QString versionLabel, QWidget *parent)
    : QWidget(parent), m_updates(updates)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(SettingsBlocks::supportingText(QStringLiteral("检查本机是否有可安装的新版本。安装完成后重启生效。"), this));
    layout->addWidget(new SettingsBlocks::Label(QStringLiteral("当前版本 ") + versionLabel, DS::Fonts::ui(11),
                                              &DS::Colors::secondaryText, this));

    // A plain container with its own layout, so that hiding it takes the version line, the notes
    // and the tinted background away together.
    m_packageBox = new UpdatePackageBox(this);
    auto *box = new QVBoxLayout(m_packageBox);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(6);
    m_packageLine = new SettingsBlocks::Label(QString(), DS::Fonts::ui(12, QFont::DemiBold), &DS::Colors::accent, m_packageBox);
    m_notes = new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, m_packageBox);
    m_notes->setWordWrap(true);
    box->addWidget(m_packageLine);
    box->addWidget(m_notes);
    layout->addWidget(m_packageBox);

    // The install row and the check row are separate widgets in one column; refresh() shows one in
    // place of the other, each with all it holds.
    m_installRow = new QWidget(this);
    auto *install = new QHBoxLayout(m_installRow);
    install->setContentsMargins(0, 0, 0, 0);
    install->setSpacing(12);
    // Left without a text here, because refresh() picks it by whether an installation is running.
    m_install = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), m_installRow);
    install->addWidget(m_install);
    // The spinner and its message have a widget of their own, so they can disappear while the
    // install button beside them stays.
    m_progress = new QWidget(m_installRow);
    auto *progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    m_spinner = new DSSpinner(12, m_progress, &DS::Colors::secondaryText);
    progress->addWidget(m_spinner);
    m_progressText = new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, m_progress);
    progress->addWidget(m_progressText);
    install->addWidget(m_progress);
    install->addStretch();
    layout->addWidget(m_installRow);

    m_checkRow = new QWidget(this);
    auto *check = new QHBoxLayout(m_checkRow);
    check->setContentsMargins(0, 0, 0, 0);
    check->setSpacing(12);
    m_check = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), m_checkRow);
    m_check->setText(QStringLiteral("检查更新"));
    check->addWidget(m_check);
    m_status = new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, m_checkRow);
    m_status->setObjectName(QStringLiteral("zavelo.update.status"));
    m_status->setAccessibleName(QStringLiteral("zavelo.update.status"));
    // The stretch gives the status line the rest of the row and keeps the check button at its own
    // width on the left.
    check->addWidget(m_status, 1);
    layout->addWidget(m_checkRow);

    m_error = new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::error, this);
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    connect(m_install, &QAbstractButton::clicked, &m_updates, &UpdateService::install);
    connect(m_check, &QAbstractButton::clicked, &m_updates, &UpdateService::refreshAvailableUpdate);
    connect(&m_updates, &UpdateService::availableChanged, this, &UpdatePanel::refresh);
    connect(&m_updates, &UpdateService::changed, this, &UpdatePanel::refresh);
    // Without this first call the labels would stay empty, and both rows visible, until the
    // service next signals.
    refresh();
}

void UpdatePanel::refresh()
{
    const std::optional<UpdateManifest> &available = m_updates.available();
    m_packageBox->setVisible(available.has_value());
    // A check that finds a package gives way to the install button, which the focus left on
    // the check never reaches by itself.
    DSFocusKeeper::setVisible(*m_installRow, available.has_value());
    // The exact opposite of the condition for the install row, so the two rows never show
    // together.
    DSFocusKeeper::setVisible(*m_checkRow, !available.has_value());
    // With no package the old texts stay in their labels, out of sight in the hidden box, and are
    // overwritten before the next package is shown. Version 2.1 with build 34 reads "新版本 2.1
    // (34)".
    if (available) {
        m_packageLine->setText(QStringLiteral("新版本 %1 (%2)").arg(available->version).arg(available->build));
        m_notes->setText(available->notes);
    }
    const bool installing = m_updates.isInstalling();
    m_install->setText(installing ? QStringLiteral("更新中…") : QStringLiteral("更新并重启"));
    DSFocusKeeper::setEnabled(*m_install, !installing);
    m_progress->setVisible(installing);
    const std::optional<QString> &progress = m_updates.installProgressMessage();
    // Judged apart from the spinner: an installation that has no message yet shows the spinner
    // alone.
    m_progressText->setVisible(progress.has_value());
    m_progressText->setText(progress.value_or(QString()));
    // Disabled only while a check is under way; after any other outcome the user can check again.
    DSFocusKeeper::setEnabled(*m_check, m_updates.checkState().kind != UpdateService::CheckState::checking);
    m_status->setText(m_updates.checkState().message());
    // The error line stands outside both rows, so it can show beside either of them. It goes away
    // once the service holds no error.
    const std::optional<QString> &error = m_updates.installError();
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
}
