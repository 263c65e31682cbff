/*
 * Lets the user pick a day in a small popup and reports one outcome, either the chosen day or a
 * dismissal. open() builds, connects, places and shows it; after that finish() handles the
 * confirming button, and every other way of closing ends in hideEvent(). The two share m_settled,
 * which whichever comes first sets, so that a finished popover is not also reported as dismissed.
 */
#include "Editor/Card/MemoCardDatePopover.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSPopupBody.h"
#include "DesignSystem/DSPopupPlacement.h"
#include "DesignSystem/DSThemeChange.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace {

DSButton *plainButton(const QString &text, std::function<QColor()> color, const QFont &font, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(std::move(color)), parent);
    button->setText(text);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

MemoCardDatePopover::MemoCardDatePopover(const QDate &date, std::function<void(const QDate &day)> onDone,
                                         QWidget *parent)
    : QFrame(parent, Qt::Popup), m_onDone(std::move(onDone))
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    DSThemeChange::setColor(*this, QPalette::Window, &DS::Colors::elevatedBackground);
    DSThemeChange::setColor(*this, QPalette::WindowText, &DS::Colors::primaryText);

    m_dateEdit = new QDateEdit(date, this);
    m_dateEdit->setLocale(QLocale(QStringLiteral("zh_CN")));
    // The format is read from the field's own locale, so the locale must be set first.
    m_dateEdit->setDisplayFormat(m_dateEdit->locale().dateFormat(QLocale::ShortFormat));
    m_dateEdit->setCalendarPopup(true);
    // Any day: the earliest and latest a date field can hold.
    m_dateEdit->setMinimumDate(QDate(100, 1, 1));
    m_dateEdit->setMaximumDate(QDate(9999, 12, 31));
    m_dateEdit->setAccessibleName(QStringLiteral("日期"));

    m_cancel = plainButton(QStringLiteral("取消"), &DS::Colors::tertiaryText, DS::Fonts::ui(12), this);
    m_done = plainButton(QStringLiteral("完成"), &DS::Colors::accent, DS::Fonts::ui(12, QFont::DemiBold), this);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_done);

    QWidget *content = DSPopupBody::fill(*this);
    // Takes the frame off both sides to keep the whole popover at fixedWidth: a frame 1 wide
    // leaves 238 for the content. The frame shape has to be set before this, since frameWidth()
    // depends on it.
    content->setFixedWidth(fixedWidth - 2 * frameWidth());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(m_dateEdit, 0, Qt::AlignHCenter);
    column->addLayout(buttons);

    // Cancelling just closes; hideEvent() does the reporting.
    connect(m_cancel, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_done, &QAbstractButton::clicked, this, &MemoCardDatePopover::finish);
}

// The anchor is both the parent and the context of the dismissal connection, so the popover and
// the callback go when the anchor is destroyed.
MemoCardDatePopover *MemoCardDatePopover::open(QWidget *anchor, const QDate &date,
                                               std::function<void(const QDate &day)> onDone,
                                               std::function<void()> onDismissed)
{
    auto *popover = new MemoCardDatePopover(date, std::move(onDone), anchor);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    if (onDismissed)
        connect(popover, &MemoCardDatePopover::dismissed, anchor, std::move(onDismissed));
    DSPopupPlacement::show(*popover, *anchor, {DSPopupPlacement::Side::below, DSPopupPlacement::Alignment::start, 4});
    popover->m_dateEdit->setFocus();
    return popover;
}

void MemoCardDatePopover::finish()
{
    const QDate day = m_dateEdit->date();
    // Closed first, so the host sees the popover gone before the memo moves; the deletion
    // a closed popover asks for waits for the event loop.
    m_settled = true;
    // Hides the popover before returning, which runs hideEvent(); with m_settled still false that
    // would report a dismissal as well.
    close();
    if (m_onDone)
        m_onDone(day);
}

void MemoCardDatePopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_settled)
        return;
    // Set before the signal, so that a second hide, even one a listener causes, reports nothing
    // more.
    m_settled = true;
    Q_EMIT dismissed();
}
