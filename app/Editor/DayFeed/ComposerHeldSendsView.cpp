/*
 * Shows one line for each send the model holds, with a button that puts it back into the composer.
 * The model owns the list: on heldSendsChanged, rebuild() replaces all rows, which keeps m_rows
 * and heldSends() matching index for index, while changed only updates whether the buttons can be
 * used. A rebuild also carries over the tab order and the keyboard focus.
 */
#include "Editor/DayFeed/ComposerHeldSendsView.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/DayFeed/BorderedButtonStyle.h"
#include "Editor/DayFeed/ComposerModel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// Names the property that keeps a label's whole text. The label shows a shortened copy, and
// cutting that again after the row grew could not bring back the lost words.
const char *const fullTextProperty = "fullText";

} // namespace

ComposerHeldSendsView::ComposerHeldSendsView(ComposerModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    connect(&model, &ComposerModel::heldSendsChanged, this, &ComposerHeldSendsView::rebuild);
    connect(&model, &ComposerModel::changed, this, &ComposerHeldSendsView::refreshButtons);
    rebuild();
}

QString ComposerHeldSendsView::rowText(qsizetype row) const
{
    return m_rows.at(row).label->property(fullTextProperty).toString();
}

void ComposerHeldSendsView::rebuild()
{
    // The old rows leave the list but their widgets live on until the new ones exist, so that the
    // focus can pass from one to the other.
    const QList<Row> old = std::exchange(m_rows, {});
    // Tab reaches the rows' buttons where the rows stand, after the control before them, not
    // after every control made before the rows were.
    QWidget *previous = controlBefore();
    for (qsizetype i = 0; i < m_model.heldSends().size(); ++i) {
        m_rows.append(makeRow(i));
        m_column->addWidget(m_rows.last().widget);
        if (previous)
            QWidget::setTabOrder(previous, m_rows.last().putBack);
        previous = m_rows.last().putBack;
    }
    // A button with the focus hands it to the one in its place, or to a holder in the list's.
    if (m_rows.isEmpty())
        DSFocusKeeper::setVisible(*this, false);
    for (qsizetype i = 0; i < old.size(); ++i) {
        // Row i hands over to the new row i, or to the last one if the list got shorter: with
        // three old rows and two new, index 2 goes to 1.
        if (!m_rows.isEmpty())
            DSFocusKeeper::replace(*old.at(i).widget, *m_rows.at(std::min(i, m_rows.size() - 1)).widget);
        old.at(i).widget->hide();
        // Deferred because the rebuild may run inside the click of one of these very buttons,
        // which must outlive its own signal. Until then the row is hidden, so it takes no space in
        // the layout.
        old.at(i).widget->deleteLater();
    }
    if (!m_rows.isEmpty())
        DSFocusKeeper::setVisible(*this, true);
    refreshButtons();
}

ComposerHeldSendsView::Row ComposerHeldSendsView::makeRow(qsizetype index)
{
    const ReturnedSend &held = m_model.heldSends().at(index);
    Row row;
    row.widget = new QWidget(this);
    row.label = new QLabel(row.widget);
    row.label->setFont(DS::Fonts::ui(11));
    DSThemeChange::setColor(*row.label, QPalette::WindowText, &DS::Colors::secondaryText);
    // Lets the label become narrower than its text; otherwise a long summary would widen the row
    // instead of being shortened.
    row.label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row.label->setProperty(fullTextProperty, held.summary());
    row.label->installEventFilter(this);
    const QString why = held.failure.value_or(QStringLiteral("上次留下的草稿，输入框空出后可放回"));
    row.widget->setToolTip(why);

    row.putBack = new DSButton(std::make_unique<BorderedButtonStyle>(), row.widget);
    row.putBack->setObjectName(QStringLiteral("putBack"));
    row.putBack->setText(QStringLiteral("放回输入框"));
    row.putBack->setToolTip(QStringLiteral("输入框空着时，把这条放回去继续编辑"));
    row.putBack->setCursor(Qt::PointingHandCursor);
    connect(row.putBack, &QAbstractButton::clicked, this, [this, widget = row.widget] {
        // Looks the row up at the click by its widget, so the index fits the current list. A row
        // that was already replaced is not found, and nothing happens.
        const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                        [widget](const Row &shown) { return shown.widget == widget; });
        if (found != m_rows.cend())
            m_model.putHeldSendBack(found - m_rows.cbegin());
    });

    auto *line = new QHBoxLayout(row.widget);
    line->setContentsMargins(2, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(row.label, 1);
    line->addWidget(row.putBack);
    elide(*row.label);
    return row;
}

QWidget *ComposerHeldSendsView::controlBefore() const
{
    // Walks the focus chain backwards, which is a ring, so reaching this view again means there is
    // no such control. The view's own descendants are skipped, as the old rows are still among
    // them during a rebuild.
    for (QWidget *before = previousInFocusChain(); before && before != this; before = before->previousInFocusChain()) {
        if (before->focusPolicy() != Qt::NoFocus && !isAncestorOf(before))
            return before;
    }
    return nullptr;
}

void ComposerHeldSendsView::refreshButtons()
{
    const bool free = m_model.isFree();
    for (const Row &row : std::as_const(m_rows)) {
        // Only buttons whose state differs are touched. Disabling goes through the focus keeper
        // because Qt takes the focus from a button it disables.
        if (row.putBack->isEnabled() != free)
            DSFocusKeeper::setEnabled(*row.putBack, free);
    }
}

void ComposerHeldSendsView::elide(QLabel &label)
{
    const QString full = label.property(fullTextProperty).toString();
    label.setText(QFontMetrics(label.font()).elidedText(full, Qt::ElideRight, std::max(label.width(), 1)));
}

bool ComposerHeldSendsView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The shorter text cannot start a loop of resizes, since the label's horizontal policy
        // ignores the width its text asks for.
        if (auto *label = qobject_cast<QLabel *>(watched))
            elide(*label);
    }
    return QWidget::eventFilter(watched, event);
}
