/*
 * Builds one row of dot, title, batch and browse buttons and a closing hairline, then refits it to
 * whichever feed row it is bound to. Binding sets what depends on the day and stores whether the
 * controls belong here; refreshing the controls reads the browse and batch state back from the
 * controller, so it can also run alone when only those modes change. Clicks go straight to the
 * controller's toggles, and the labels follow at the next refresh.
 */
#include "Editor/DayFeed/DayHeaderView.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "Editor/DayFeed/DayFeedController.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

class Dot : public QWidget {
public:
    explicit Dot(QWidget *parent) : QWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::Colors::accent());
        painter.drawEllipse(rect());
    }
};

class Hairline : public QWidget {
public:
    explicit Hairline(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), DS::Colors::separator()); }
};

DSButton *textButton(QWidget *parent)
{
    // The accent is handed over as a function, so it is looked up when the style asks for it and
    // not fixed when the button is built.
    auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>([] { return DS::Colors::accent(); }), parent);
    button->setFont(DS::Fonts::ui(11, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

PlainLabel *bar(QWidget *parent)
{
    return new PlainLabel(QStringLiteral("｜"), DS::Fonts::ui(11), &DS::Colors::tertiaryText, parent);
}

} // namespace

DayHeaderView::DayHeaderView(DayFeedController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 4, 2, 0);
    row->setSpacing(8);
    m_dot = new Dot(this);
    m_title = new PlainLabel(QString(), DS::Fonts::serif(13, QFont::DemiBold), &DS::Colors::secondaryText, this);
    m_firstBar = bar(this);
    m_batchButton = textButton(this);
    m_batchButton->setToolTip(QStringLiteral("批量选择：可批量删除或导出"));
    m_secondBar = bar(this);
    m_browseButton = textButton(this);
    row->addWidget(m_dot);
    row->addWidget(m_title);
    row->addWidget(m_firstBar);
    row->addWidget(m_batchButton);
    row->addWidget(m_secondBar);
    row->addWidget(m_browseButton);
    // The hairline alone has a stretch factor, so it takes the width the other widgets leave, also
    // when some of them are hidden.
    row->addWidget(new Hairline(this), 1);

    connect(m_batchButton, &DSButton::clicked, &controller, &DayFeedController::toggleBatchSelecting);
    connect(m_browseButton, &DSButton::clicked, &controller, &DayFeedController::toggleBrowseMode);
}

void DayHeaderView::bind(const QDate &day, bool showsControls)
{
    // Today is read only here: refreshControls() leaves the dot and the title's colour alone, so a
    // change of day needs a new bind().
    const bool today = day == m_controller.today();
    m_dot->setVisible(today);
    m_title->setText(m_controller.headerTitle(day));
    m_title->setColor(today ? &DS::Colors::accent : &DS::Colors::secondaryText);
    m_showsControls = showsControls;
    refreshControls();
}

void DayHeaderView::refreshControls()
{
    const bool browsing = m_controller.isBrowseMode();
    // Only the first row's header carries the controls; a row bound anew as another row keeps
    // the focus of its buttons in their place.
    m_firstBar->setVisible(m_showsControls);
    // With controls, browse mode shows bar, batch, bar, browse; outside it only the first bar and
    // the browse button remain. Without controls all four are hidden.
    DSFocusKeeper::setVisible(*m_batchButton, m_showsControls && browsing);
    m_secondBar->setVisible(m_showsControls && browsing);
    DSFocusKeeper::setVisible(*m_browseButton, m_showsControls);
    m_batchButton->setText(m_controller.batch().isSelecting() ? QStringLiteral("完成") : QStringLiteral("批量"));
    m_browseButton->setText(browsing ? QStringLiteral("退出浏览") : QStringLiteral("浏览"));
    m_browseButton->setToolTip(browsing ? QStringLiteral("恢复输入区") : QStringLiteral("隐藏输入区，专心浏览记录"));
}

QString DayHeaderView::title() const
{
    return m_title->text();
}

QColor DayHeaderView::titleColor() const
{
    return m_title->palette().color(QPalette::WindowText);
}

bool DayHeaderView::showsDot() const
{
    // isHidden() tells what bind() chose even before the header is on screen, where isVisible()
    // would be false for every day.
    return !m_dot->isHidden();
}
