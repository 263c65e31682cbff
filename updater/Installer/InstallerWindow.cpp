#include "updater/Installer/InstallerWindow.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "updater/Installer/InstallSequence.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

InstallerWindow::InstallerWindow(InstallSequence &sequence, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_sequence(sequence),
      m_label(new QLabel(this)), m_progress(new QProgressBar(this)), m_button(new QPushButton(this))
{
    setWindowTitle(QStringLiteral("Zavelo 更新"));
    setFixedSize(400, 145);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, DS::Colors::appBackground());
    colours.setColor(QPalette::WindowText, DS::Colors::primaryText());
    colours.setColor(QPalette::Highlight, DS::Colors::accent());
    colours.setColor(QPalette::Button, DS::Colors::controlBackground());
    colours.setColor(QPalette::ButtonText, DS::Colors::primaryText());
    setPalette(colours);
    setAutoFillBackground(true);

    m_label->setGeometry(24, 25, 352, 60);
    m_label->setFont(DS::Fonts::ui(14));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_progress->setGeometry(24, 98, 230, 16);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_button->setGeometry(294, 93, 80, 30);
    m_button->setFont(DS::Fonts::ui(13));
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_sequence.isResult())
            m_sequence.closeResult();
        else
            m_sequence.cancelUpdate();
    });
    connect(&m_sequence, &InstallSequence::changed, this, &InstallerWindow::update);
    // exit() rather than quit(): quit() would ask this window to close first.
    connect(
        &m_sequence, &InstallSequence::quitRequested, this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    update();
}

void InstallerWindow::update()
{
    m_label->setText(m_sequence.message());
    m_button->setText(m_sequence.buttonTitle());
    m_button->setEnabled(m_sequence.buttonEnabled());
    if (m_sequence.isResult() && m_progress->isVisible()) {
        m_progress->hide();
        setFixedSize(400, 240);
        m_label->setGeometry(24, 25, 352, 145);
        m_button->setGeometry(294, 188, 80, 30);
        raise();
        activateWindow();
    }
    if (!m_sequence.isProgressRunning())
        m_progress->setRange(0, 1);
}

void InstallerWindow::closeEvent(QCloseEvent *event)
{
    if (m_sequence.isResult()) {
        event->accept();
        m_sequence.closeResult();
        return;
    }
    event->ignore();
    if (m_sequence.buttonEnabled())
        m_sequence.cancelUpdate();
}
