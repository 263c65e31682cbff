#include "updater/Installer/InstallerWindow.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "updater/Installer/InstallSequence.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>
#include <QtMath>
#include <memory>

namespace {

constexpr int windowWidth = 400;
constexpr int messageLeft = 24;
constexpr int messageTop = 25;
constexpr int messageWidth = 352;
// The result's message at its least, and the room below it for the button.
constexpr int resultMessageHeight = 145;
constexpr int resultButtonGap = 18;
constexpr int resultBottom = 240 - messageTop - resultMessageHeight;

} // namespace

InstallerWindow::InstallerWindow(InstallSequence &sequence, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_sequence(sequence),
      m_message(new QTextEdit(this)), m_progress(new QProgressBar(this)), m_button(new QPushButton(this))
{
    setWindowTitle(QStringLiteral("Zavelo 更新"));
    setFixedSize(windowWidth, 145);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, DS::Colors::appBackground());
    colours.setColor(QPalette::WindowText, DS::Colors::primaryText());
    colours.setColor(QPalette::Base, DS::Colors::appBackground());
    colours.setColor(QPalette::Text, DS::Colors::primaryText());
    colours.setColor(QPalette::Highlight, DS::Colors::accent());
    colours.setColor(QPalette::Button, DS::Colors::controlBackground());
    colours.setColor(QPalette::ButtonText, DS::Colors::primaryText());
    setPalette(colours);
    setAutoFillBackground(true);

    // Read like a label: no frame, no margin, the window's colours; but selectable, and a
    // path without a break of its own wraps where it must.
    m_message->setGeometry(messageLeft, messageTop, messageWidth, 60);
    m_message->setFont(DS::Fonts::ui(14));
    m_message->setReadOnly(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setFrameShape(QFrame::NoFrame);
    m_message->document()->setDocumentMargin(0);
    m_message->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_message->setFocusPolicy(Qt::ClickFocus);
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
    if (m_message->toPlainText() != m_sequence.message())
        m_message->setPlainText(m_sequence.message());
    m_button->setText(m_sequence.buttonTitle());
    m_button->setEnabled(m_sequence.buttonEnabled());
    if (m_sequence.isResult() && m_progress->isVisible()) {
        m_progress->hide();
        showResult();
        raise();
        activateWindow();
    }
    if (!m_sequence.isProgressRunning())
        m_progress->setRange(0, 1);
}

void InstallerWindow::showResult()
{
    // As tall as the text needs, but never taller than the screen: past that it scrolls.
    const int needed = messageHeight();
    int height = std::max(resultMessageHeight, needed);
    if (const QScreen *shown = screen()) {
        const int frame = frameGeometry().height() - QWidget::height();
        const int room = shown->availableGeometry().height() - frame - messageTop - resultBottom;
        height = std::max(resultMessageHeight, std::min(height, room));
    }
    // Decided here, not left to the view: laid out beside a scroll bar, a text that fits
    // without one can need a line more and so keep the bar it does not need.
    m_message->setVerticalScrollBarPolicy(needed > height ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setFixedSize(windowWidth, messageTop + height + resultBottom);
    m_message->setGeometry(messageLeft, messageTop, messageWidth, height);
    m_button->setGeometry(294, messageTop + height + resultButtonGap, 80, 30);
    // A window grown past the screen's bottom edge moves up into it.
    if (const QScreen *shown = screen(); shown && isVisible()) {
        const QRect room = shown->availableGeometry();
        const QRect framed = frameGeometry();
        if (framed.bottom() > room.bottom())
            move(x(), std::max(room.top(), y() - (framed.bottom() - room.bottom())));
    }
}

int InstallerWindow::messageHeight() const
{
    // Measured on a copy laid out at the message's width, without a scroll bar.
    std::unique_ptr<QTextDocument> measure(m_message->document()->clone());
    measure->setTextWidth(messageWidth);
    return qCeil(measure->size().height());
}

void InstallerWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    centreOnScreen();
    // A window manager frames the window only once it is mapped: its first exposure shows the
    // frame that is to be centred.
    windowHandle()->installEventFilter(this);
}

bool InstallerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        // Unless someone moved it meanwhile: whether the window manager kept the window's own
        // place or its frame's, one of them is where it was put.
        const bool stayed = geometry().topLeft() == m_centredPlace || pos() == m_centredFrame;
        if (stayed && windowHandle()->frameMargins() != m_centredMargins)
            centreOnScreen();
    }
    return QWidget::eventFilter(watched, event);
}

void InstallerWindow::centreOnScreen()
{
    const QScreen *shown = screen();
    if (!shown)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(shown->availableGeometry().center());
    move(frame.topLeft());
    m_centredPlace = geometry().topLeft();
    m_centredFrame = pos();
    m_centredMargins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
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
