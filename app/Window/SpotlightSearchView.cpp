/*
 * Builds the palette's panel and keeps it in step with its model. Typing goes from the field to
 * the model, and the model's signals come back to rebuild the rows, mark the selection and choose
 * what shows under the header. Rows act only through the model: entering or focusing one selects
 * it, clicking one selects and commits it. Row widgets stand in the model's order, tags first, so
 * an index into m_rows is also the model's row number. The panel's height follows its content, so
 * whatever changes the content ends in adjustSize().
 */
#include "Window/SpotlightSearchView.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"
#include "Window/SpotlightResultRow.h"
#include "Window/SpotlightSearchModel.h"
#include "Window/SpotlightTagRow.h"
#include "Window/SpotlightWindowKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QResizeEvent>

#include <algorithm>

SpotlightSearchView::SpotlightSearchView(SpotlightSearchModel *model, QWidget *parent)
    : QFrame(parent), m_model(model)
{
    setObjectName(QStringLiteral("spotlightSearchPanel"));
    setFixedWidth(panelWidth);
    // Its rounded corners show the layer beneath, which also paints its shadow. No translucent
    // background: a window whose widgets have turned native (a sheet's own window asks for
    // that) would give the panel a window of its own with an alpha channel, which an X server
    // without a compositor never shows.
    setAttribute(Qt::WA_NoSystemBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(18, 15, 18, 15);
    header->setSpacing(10);
    header->addWidget(
        DS::Widgets::symbolLabel(QStringLiteral("magnifyingglass"), 15, &DS::Colors::secondaryText, this));
    m_query = DS::Widgets::bareField(DS::Fonts::ui(16), this);
    m_query->setPlaceholderText(placeholder);
    header->addWidget(m_query, 1);
    m_clear = new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::tertiaryText), this);
    m_clear->setSymbol(QStringLiteral("xmark.circle.fill"), 15);
    m_clear->setToolTip(QStringLiteral("清除"));
    m_clear->hide();
    header->addWidget(m_clear);
    layout->addLayout(header);

    m_listDivider = DS::Widgets::separator(this);
    layout->addWidget(m_listDivider);
    m_list = new QScrollArea(this);
    m_list->setFrameShape(QFrame::NoFrame);
    // The rows' host takes the viewport's width, so the rows stretch across the list and their
    // snippets wrap instead of scrolling sideways.
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsHost = new QWidget(m_list);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_list->setWidget(m_rowsHost);
    // The rows lie straight on the panel's card colour (setWidget() turns filling on).
    m_list->viewport()->setAutoFillBackground(false);
    m_rowsHost->setAutoFillBackground(false);
    layout->addWidget(m_list);

    m_noMatchDivider = DS::Widgets::separator(this);
    layout->addWidget(m_noMatchDivider);
    m_noMatch = new QLabel(noMatchText, this);
    m_noMatch->setObjectName(QStringLiteral("spotlightNoMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setFont(DS::Fonts::ui(13));
    // 20 points above and below the text. A label's size hint leaves its contents margins
    // out once cached, so the height is set here.
    constexpr int noMatchPadding = 20;
    m_noMatch->setContentsMargins(0, noMatchPadding, 0, noMatchPadding);
    m_noMatch->setFixedHeight(QFontMetrics(m_noMatch->font()).height() + 2 * noMatchPadding);
    DSThemeChange::setColor(*m_noMatch, QPalette::WindowText, &DS::Colors::secondaryText);
    layout->addWidget(m_noMatch);

    connect(m_query, &QLineEdit::textChanged, m_model, &SpotlightSearchModel::setQuery);
    connect(m_query, &QLineEdit::returnPressed, m_model, &SpotlightSearchModel::commit);
    connect(m_clear, &QAbstractButton::clicked, m_query, &QLineEdit::clear);
    DSFocusKeeper::servesField(*m_clear, *m_query);
    connect(m_model, &SpotlightSearchModel::queryChanged, this, [this](const QString &query) {
        // When the change came from typing, the texts are equal and the field is left alone;
        // QLineEdit::setText() would move the cursor to the end.
        if (m_query->text() != query)
            m_query->setText(query);
        DSFocusKeeper::setVisible(*m_clear, !query.isEmpty());
        // A new query is unanswered at this point, so this takes away the no-match line of the
        // previous one.
        updateBelowHeader();
    });
    connect(m_model, &SpotlightSearchModel::listsChanged, this, &SpotlightSearchView::rebuildRows);
    connect(m_model, &SpotlightSearchModel::selectionChanged, this, &SpotlightSearchView::showSelection);
    new SpotlightWindowKeys(*this, *m_model);

    // No signal has come from the model yet, so the first rows and the visibility of the parts
    // below the header are set here.
    rebuildRows();
}

bool SpotlightSearchView::showsNoMatch() const
{
    // Asks for the label's own hidden flag, because isVisible() would also be false while the
    // panel itself is not on screen.
    return !m_noMatch->isHidden();
}

void SpotlightSearchView::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_query->setFocus(Qt::OtherFocusReason);
}

SpotlightRow *SpotlightSearchView::focusedRow() const
{
    // The window's focus widget is remembered even while the window is inactive, when hasFocus()
    // would be false for the row. It is only compared by address, so null or a widget outside the
    // list simply finds no row.
    QWidget *focus = window()->focusWidget();
    const auto row = std::find(m_rows.cbegin(), m_rows.cend(), focus);
    return row == m_rows.cend() ? nullptr : *row;
}

void SpotlightSearchView::rebuildRows()
{
    // The row the keyboard stood on goes with its list: the keys go back to the query.
    if (focusedRow())
        m_query->setFocus(Qt::OtherFocusReason);
    // Deleting a widget also takes it out of its layout, so m_rowsLayout is empty again before the
    // new rows are added.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (qsizetype i = 0; i < m_model->tagSearchResults().size(); ++i)
        m_rows.append(new SpotlightTagRow(m_model->tagSearchResults().at(i), m_rowsHost));
    for (const SearchIndex::SearchResult &hit : m_model->results())
        m_rows.append(new SpotlightResultRow(hit, m_rowsHost));
    // The captured index stays right for the row's whole life, because every change of the lists
    // replaces all rows.
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        SpotlightRow *widget = m_rows.at(row);
        m_rowsLayout->addWidget(widget);
        connect(widget, &SpotlightRow::hovered, this, [this, row] { m_model->hoverRow(row); });
        connect(widget, &SpotlightRow::focused, this, [this, row] { m_model->hoverRow(row); });
        connect(widget, &SpotlightRow::clicked, this, [this, row] {
            // The selection may have moved by keyboard since the pointer entered this row, so it
            // is set again before commit() opens whatever is selected.
            m_model->hoverRow(row);
            m_model->commit();
        });
    }
    fitListHeight();
    // After listsChanged() this may still be the selection of the old lists, even one past the
    // last row; the model then resets it to 0, which calls showSelection() again.
    showSelection(m_model->selection());
    updateBelowHeader();
}

void SpotlightSearchView::fitListHeight()
{
    int height = 0;
    for (const SpotlightRow *row : std::as_const(m_rows)) {
        // Measured at the panel's width, since new rows have not been laid out yet. A negative
        // answer means that the row's height does not depend on its width, and its size hint is
        // used. Ten rows of 60 add up to 600 and are cut to 520.
        const int forWidth = row->heightForWidth(width());
        height += forWidth >= 0 ? forWidth : row->sizeHint().height();
    }
    m_list->setFixedHeight(std::min(height, maxListHeight));
}

void SpotlightSearchView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // adjustSize() below can change the height and so bring another resize event; its width is
    // unchanged, so it ends here.
    if (event->size().width() == event->oldSize().width())
        return;
    fitListHeight();
    adjustSize();
}

void SpotlightSearchView::showSelection(qsizetype selection)
{
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        m_rows.at(row)->setSelected(row == selection);
    // The keyboard on a row stays on the selected one, so Return opens the row drawn as
    // selected whichever way the selection moved.
    if (SpotlightRow *focused = focusedRow(); focused && selection >= 0 && selection < m_rows.size()
                                              && focused != m_rows.at(selection))
        m_rows.at(selection)->setFocus(Qt::OtherFocusReason);
    // Only memo rows scroll into view; choosing a tag row leaves the list where it is.
    if (selection < m_model->tagSearchResults().size() || selection >= m_rows.size())
        return;
    // The target puts the row's middle at the middle of the viewport: a row at 600, 60 high, in a
    // viewport of 520 gives 600 + 30 - 260 = 370. Rows near either end are limited by the bar's
    // range.
    SpotlightRow *row = m_rows.at(selection);
    QScrollBar *bar = m_list->verticalScrollBar();
    const int target = std::clamp(row->y() + row->height() / 2 - m_list->viewport()->height() / 2, bar->minimum(),
                                  bar->maximum());
    // With no start value set, the animation runs from the bar's current position.
    auto *scroll = new QPropertyAnimation(bar, "value", this);
    scroll->setDuration(120);
    scroll->setEasingCurve(QEasingCurve::OutQuad);
    scroll->setEndValue(target);
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

void SpotlightSearchView::updateBelowHeader()
{
    // The list and the no-match line exclude each other, as the latter needs zero rows. With no
    // rows and no answer yet, the header stands alone.
    const bool hasRows = m_model->totalRows() > 0;
    m_listDivider->setVisible(hasRows);
    m_list->setVisible(hasRows);
    m_noMatchDivider->setVisible(m_model->showsNoMatch());
    m_noMatch->setVisible(m_model->showsNoMatch());
    adjustSize();
}

void SpotlightSearchView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the 0.8 pen width on each side, so that the whole outline falls inside the widget and
    // is not clipped.
    const QRectF bounds = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, DS::Colors::cardBackground());
    painter.setPen(QPen(DS::Colors::withOpacity(DS::Colors::border(), 0.5), 0.8));
    painter.drawPath(shape);
}
