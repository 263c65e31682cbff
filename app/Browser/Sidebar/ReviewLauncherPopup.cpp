/*
 * Builds the popup's header and style rows once and then follows the model: the controls call the
 * model, and its changed signal brings refresh, which rewrites the header and rebuilds the rows
 * only when the mode differs from the one shown. As a window of its own the popup is tied to the
 * model's shown flag in both directions, closing when the flag drops and clearing it when hidden.
 * Embedded in a parent it ignores that flag.
 */
#include "Browser/Sidebar/ReviewLauncherPopup.h"

#include "Browser/Sidebar/ReviewLauncherModel.h"
#include "Browser/Sidebar/ReviewStyleRow.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSPopupPlacement.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// A plain clickable piece of the popup's header: the labels it holds on the background its
// style sheet gives.
class HeaderButton : public QAbstractButton {
public:
    HeaderButton(std::function<void()> action, QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        connect(this, &QAbstractButton::clicked, this, std::move(action));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A QAbstractButton subclass has to paint itself, and a style sheet background appears
        // only if this primitive is drawn. The labels are child widgets and paint themselves on
        // top.
        QStyleOption option;
        option.initFrom(this);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
};

HeaderButton *chevron(const QString &name, std::function<void()> action, QWidget *parent)
{
    auto *button = new HeaderButton(std::move(action), parent);
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(DS::Widgets::symbolLabel(name, 10, &DS::Colors::secondaryText, button));
    return button;
}

} // namespace

ReviewLauncherPopup::ReviewLauncherPopup(ReviewLauncherModel &model, QWidget *parent)
    : DSPopoverPanel(parent, &DS::Colors::separator, 1), m_model(model)
{
    // Each opening uses a fresh popup; whoever keeps a pointer to it needs one that notices the
    // deletion, as the button's QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    body()->setFixedWidth(popupWidth);

    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 10, 14, 10);
    header->setSpacing(0);
    m_modeSwitch = new HeaderButton([this] { m_model.toggleMode(); }, this);
    m_modeSwitch->setObjectName(QStringLiteral("reviewModeSwitch"));
    auto *modeLayout = new QHBoxLayout(m_modeSwitch);
    modeLayout->setContentsMargins(8, 4, 8, 4);
    modeLayout->setSpacing(4);
    // Plain labels leave mouse presses unhandled, so a click on the icon or text reaches the
    // switch around them.
    m_modeIcon = new QLabel(m_modeSwitch);
    m_modeText = new QLabel(m_modeSwitch);
    m_modeText->setFont(DS::Fonts::ui(11, QFont::Medium));
    m_modeText->setTextFormat(Qt::PlainText);
    // The text's colour stands in the switch's style sheet: a palette of its own would give
    // way to the sheet, which the switch, a button, hands on to the labels it holds.
    DSThemeChange::setStyleSheet(*m_modeSwitch, [] {
        const QColor accent = DS::Colors::accent();
        // HexArgb writes the alpha into the colour name; the default form would drop it and make
        // the 8 percent background solid.
        return QStringLiteral(
                   "#reviewModeSwitch { background: %1; border-radius: 6px; } #reviewModeSwitch QLabel { color: %2; }")
            .arg(DS::Colors::withOpacity(accent, 0.08).name(QColor::HexArgb), accent.name(QColor::HexArgb));
    });
    modeLayout->addWidget(m_modeIcon);
    modeLayout->addWidget(m_modeText);
    header->addWidget(m_modeSwitch);
    header->addStretch(1);
    header->addWidget(chevron(QStringLiteral("chevron.left"), [this] { m_model.stepBack(); }, this));
    m_period = new QLabel(this);
    m_period->setFont(DS::Fonts::ui(12, QFont::Medium));
    m_period->setAlignment(Qt::AlignCenter);
    m_period->setTextFormat(Qt::PlainText);
    DSThemeChange::setColor(*m_period, QPalette::WindowText, &DS::Colors::primaryText);
    header->addWidget(m_period);
    header->addWidget(chevron(QStringLiteral("chevron.right"), [this] { m_model.stepForward(); }, this));
    column->addLayout(header);

    column->addWidget(DS::Widgets::separator(this));

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addLayout(m_rowsLayout);

    connect(&model, &ReviewLauncherModel::changed, this, &ReviewLauncherPopup::refresh);
    // Starts as the opposite of the model's mode, so that the first refresh sees a difference and
    // builds the rows. Started equal, the list would stay empty until the mode was switched.
    m_shownAnnual = !model.isAnnualMode();
    DSThemeChange::follow(*this, [this] { refresh(); });
}

void ReviewLauncherPopup::refresh()
{
    const bool annual = m_model.isAnnualMode();
    m_modeIcon->setPixmap(DS::Icons::tinted(annual ? QStringLiteral("calendar") : QStringLiteral("calendar.badge.clock"),
                                            QSize(11, 11), DS::Colors::accent(), devicePixelRatioF()));
    m_modeText->setText(annual ? QStringLiteral("年度") : QStringLiteral("月度"));
    // A fixed width per mode keeps the chevrons in place while stepping, for example from 9月 to
    // 10月.
    m_period->setFixedWidth(annual ? 48 : 68);
    m_period->setText(m_model.periodText());
    // The offered styles depend on the mode alone. Hover and period changes also arrive here, and
    // rebuilding for them would destroy the row under the pointer.
    if (annual != m_shownAnnual) {
        m_shownAnnual = annual;
        rebuildRows();
    }
    // Only a separate popup closes with the model's flag. The flag is already false here, so the
    // dismissPopup that follows from hideEvent changes nothing.
    if (!m_model.isPopupShown() && isVisible() && isWindow())
        close();
}

void ReviewLauncherPopup::rebuildRows()
{
    // The rows are deleted at once, which also takes them out of the layout. This relies on no row
    // changing the mode: a rebuild set off by a row's own click would delete it while it was still
    // handling that click.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (ReviewStyle style : m_model.offeredStyles()) {
        auto *row = new ReviewStyleRow(m_model, style, this);
        m_rowsLayout->addWidget(row);
        // A child added to a shown popup would only be shown on a later turn, after the
        // popup had been sized without it.
        row->show();
        m_rows.append(row);
    }
    // Lays out the new rows now rather than on a later event, before the popup is fitted to them.
    m_rowsLayout->activate();
    DSPopupPlacement::refit(*this);
}

void ReviewLauncherPopup::showBeside(QWidget *anchor)
{
    DSPopupPlacement::show(*this, *anchor,
                           {DSPopupPlacement::Side::right, DSPopupPlacement::Alignment::start, 6});
}

void ReviewLauncherPopup::showEmbedded(const QPoint &at)
{
    // Makes the popup an ordinary child, so isWindow() is false and the ties to the model's flag
    // in refresh and hideEvent are off. Changing the flags also hides a widget, hence the show()
    // below.
    setWindowFlags(Qt::Widget);
    adjustSize();
    move(at);
    show();
    raise();
}

void ReviewLauncherPopup::hideEvent(QHideEvent *event)
{
    DSPopoverPanel::hideEvent(event);
    // Covers closings the model did not ask for, such as a click outside the popup; without it the
    // model would still think the popup open, and the next click on the button would change
    // nothing. An embedded popup is also hidden along with its parent, which is no dismissal.
    if (isWindow())
        m_model.dismissPopup();
}
