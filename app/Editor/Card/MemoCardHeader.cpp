#include "Editor/Card/MemoCardHeader.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSTheme.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Card/MemoCardToolbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int toolbarButtonHeight = 24;

// The date's plain text with a point of room after it: the button rounds its measured
// width to whole pixels, which could shave the last digit.
class DateButtonStyle : public DSPlainButtonStyle {
public:
    DateButtonStyle() : DSPlainButtonStyle([] { return DS::Colors::tertiaryText(); }) {}

    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override
    {
        DS::ButtonAppearance look = DSPlainButtonStyle::appearance(state);
        look.padding = QMarginsF(0, 0, 1, 0);
        return look;
    }
};

// The white pin on an accent tile of a memo locked on top.
QPixmap lockedBadge(qreal devicePixelRatio)
{
    const QSize size(16, 16);
    QPixmap tile(size * devicePixelRatio);
    tile.setDevicePixelRatio(devicePixelRatio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Colors::accent());
    painter.drawRoundedRect(QRectF(0, 0, 16, 16), 6, 6);
    painter.drawPixmap(QPointF(3, 3),
                       DS::Icons::tinted(QStringLiteral("pin.fill"), QSize(10, 10), Qt::white, devicePixelRatio));
    return tile;
}

} // namespace

MemoCardHeader::MemoCardHeader(MemoCardModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // As tall as the toolbar's buttons, so that hovering does not move the rows below.
    setFixedHeight(toolbarButtonHeight);

    m_dateButton = new DSButton(std::make_unique<DateButtonStyle>(), this);
    m_dateButton->setFont(timeFont());
    m_dateButton->setToolTip(QStringLiteral("点击修改日期"));
    m_dateButton->setFocusPolicy(Qt::NoFocus);
    m_dateButton->setCursor(Qt::PointingHandCursor);
    connect(m_dateButton, &QAbstractButton::clicked, this, &MemoCardHeader::dateClicked);
    layout->addWidget(m_dateButton);

    m_mood = new QLabel(this);
    m_mood->setFont(moodFont());
    // The colour emoji font reports a line far taller than its glyphs; the row keeps the
    // height of its text.
    m_mood->setFixedHeight(16);
    m_mood->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_mood);

    m_pin = new QLabel(this);
    layout->addWidget(m_pin);
    layout->addStretch(1);

    m_showContent = new DSButton(std::make_unique<DSToolbarButtonStyle>(false), this);
    m_showContent->setSymbol(QStringLiteral("eye"), 13);
    m_showContent->setToolTip(QStringLiteral("显示内容"));
    m_showContent->setFocusPolicy(Qt::NoFocus);
    connect(m_showContent, &QAbstractButton::clicked, m_model,
            [model = m_model] { model->trigger(MemoCardAction::showContent); });
    layout->addWidget(m_showContent);
    DSThemeChange::onChange(*this, [this] { refreshPinBadge(); });
}

QFont MemoCardHeader::timeFont()
{
    return DS::Fonts::mono(10, QFont::Medium);
}

QFont MemoCardHeader::moodFont()
{
    QFont font = DS::Fonts::ui(11);
    font.setFamilies(QStringList{QStringLiteral("Noto Color Emoji")} + font.families());
    return font;
}

void MemoCardHeader::refresh()
{
    if (m_dateButton->text() != m_model->headerDateText())
        m_dateButton->setText(m_model->headerDateText());
    m_mood->setText(m_model->moodText());
    m_mood->setVisible(!m_model->moodText().isEmpty());
    refreshPinBadge();
    m_showContent->setVisible(m_model->isHidden());

    if (m_model->isHovering() && !m_toolbar) {
        m_toolbar = new MemoCardToolbar(m_model, this);
        // The toolbar comes in left of the show-content button: the button stays where the
        // pointer found it, and a click meant for it does not land on the toolbar's last item.
        auto *row = static_cast<QHBoxLayout *>(layout());
        row->insertWidget(row->indexOf(m_showContent), m_toolbar);
    }
    if (m_toolbar) {
        m_toolbar->refresh();
        const bool show = m_model->isHovering();
        if (show != m_toolbar->isVisibleTo(this))
            moveToolbar(show);
    }
}

void MemoCardHeader::moveToolbar(bool show)
{
    // The card paints the background the toolbar sits on; the pictures move in its row.
    QWidget *card = parentWidget();
    const bool animate = card && card->isVisible();
    const auto pieces = [this] {
        QList<DSTransitionOverlay::Piece> result;
        const QList<MemoCardToolbarItem> &items = m_model->toolbarItems();
        const QList<DSButton *> &buttons = m_toolbar->buttons();
        for (int index = 0; index < buttons.size() && index < items.size(); ++index) {
            // Each item comes from the trailing edge of the row, after its own delay.
            const qreal toEdge = width() - buttons[index]->mapTo(this, QPoint(0, 0)).x();
            result.append({buttons[index], QPointF(toEdge, 0), std::chrono::milliseconds(items[index].delayMs)});
        }
        return result;
    };
    if (!show) {
        if (animate)
            trackToolbarMotion(DSTransitionOverlay::leave(card, pieces(), DS::Anims::hover()));
        m_toolbar->hide();
        return;
    }
    m_toolbar->show();
    if (!animate)
        return;
    layout()->activate();
    trackToolbarMotion(DSTransitionOverlay::enter(card, DS::Colors::cardBackground(), pieces(), DS::Anims::hover()));
}

void MemoCardHeader::trackToolbarMotion(DSTransitionOverlay *overlay)
{
    // A hover that turns back ends the pictures of the other way at once.
    if (m_toolbarMotion)
        m_toolbarMotion->finish();
    m_toolbarMotion = overlay;
    if (overlay)
        overlay->setClipArea(QRect(mapTo(parentWidget(), QPoint(0, 0)), size()));
}

void MemoCardHeader::refreshPinBadge()
{
    const auto badge = m_model->pinBadge();
    // The badge's colours follow the theme.
    const int state = int(badge) * 2 + int(DS::Theme::current().value());
    if (state == m_pinState)
        return;
    m_pinState = state;
    const qreal ratio = devicePixelRatioF();
    switch (badge) {
    case MemoCardModel::PinBadge::lockedOnTop: m_pin->setPixmap(lockedBadge(ratio)); break;
    case MemoCardModel::PinBadge::pinned:
        m_pin->setPixmap(DS::Icons::tinted(QStringLiteral("pin.fill"), QSize(10, 10), DS::Colors::accent(), ratio));
        break;
    case MemoCardModel::PinBadge::none: m_pin->clear(); break;
    }
    m_pin->setVisible(badge != MemoCardModel::PinBadge::none);
}

DSTransitionOverlay *MemoCardHeader::toolbarMotion() const
{
    return m_toolbarMotion;
}
