/*
 * Builds the widgets that settings panels are put together from. A Panel owns a PanelColumn, to
 * which panel() adds the heading, testRow() a service-test row and callers their own rows through
 * content(); the column then narrows the rows that should not span it. Colours are passed as
 * functions rather than values, so that Label can ask again after a change of theme. SliderRow and
 * TestRow store no setting: values come in through setValue() and show(), and SliderRow reports
 * moves through its callback.
 */
#include "Settings/SettingsBlocks.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace SettingsBlocks {

namespace {

// A bundled symbol tinted at paint.
class ThemedSymbol : public QWidget {
public:
    ThemedSymbol(QString name, int size, QWidget *parent) : QWidget(parent), m_name(std::move(name)), m_size(size)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, DS::Icons::tinted(m_name, QSize(m_size, m_size), DS::Colors::primaryText(),
                                                   devicePixelRatioF()));
    }

private:
    QString m_name;
    int m_size;
};

// A panel's column: at the top, as tall as its rows need at the width given (wrapped text
// included); rows that wrap or grow sideways span the width, the rest keep their own width
// at the leading edge and never reach past the panel. A plain layout aligned to the top left
// would take its rows' preferred width, even where that is wider than the panel, and its
// height for that width, cutting text off at the right edge or below.
class PanelColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    void setGeometry(const QRect &rect) override
    {
        // The width comes first, because wrapped text needs more height in a narrow panel. Height
        // beyond `needed` stays empty below the rows instead of being spread among them: with 400
        // given and 250 needed the rows get 250.
        const int needed = hasHeightForWidth() ? heightForWidth(rect.width()) : sizeHint().height();
        QVBoxLayout::setGeometry(QRect(rect.topLeft(), QSize(rect.width(), qMin(rect.height(), needed))));
        for (int i = 0; i < count(); ++i) {
            // This pass corrects what the base class has just placed, so it must come after it.
            // Entries without a widget, such as the nested layout testRow() adds, stay as placed.
            QLayoutItem *row = itemAt(i);
            QWidget *widget = row->widget();
            if (!widget || row->hasHeightForWidth() || row->expandingDirections() & Qt::Horizontal)
                continue;
            // Text that wraps follows the width, whatever size policy it was given.
            if (auto *label = qobject_cast<QLabel *>(widget); label && label->wordWrap())
                continue;
            QRect placed = widget->geometry();
            // This can only narrow a row. In a space 368 wide, a hint of 120 gives 120, or 200 if
            // the minimum width is 200, and a hint of 500 leaves the row at 368.
            placed.setWidth(qMin(placed.width(), qMax(widget->sizeHint().width(), widget->minimumWidth())));
            widget->setGeometry(placed);
        }
    }
};

} // namespace

Label::Label(const QString &text, const QFont &font, QColor (*color)(), QWidget *parent)
    : QLabel(text, parent), m_color(color)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    DSThemeChange::follow(*this, [this] { applyColor(); });
}

void Label::setColor(QColor (*color)())
{
    m_color = color;
    applyColor();
}

void Label::applyColor()
{
    QPalette colours = palette();
    // WindowText is the role QLabel draws its text in; the other roles keep their colours.
    // `m_color` is called without a check, so it must not be null.
    colours.setColor(QPalette::WindowText, m_color());
    setPalette(colours);
}

Panel::Panel(QWidget *parent) : QWidget(parent), m_content(new PanelColumn(this))
{
    m_content->setContentsMargins(16, 16, 16, 16);
    m_content->setSpacing(14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Panel::paintEvent(QPaintEvent *)
{
    DS::Widgets::paintPanelBackground(this);
}

Panel *panel(const QString &title, const QString &symbol, QWidget *parent)
{
    auto *frame = new Panel(parent);
    frame->content()->addWidget(panelTitle(title, symbol, frame));
    return frame;
}

QWidget *panelTitle(const QString &title, const QString &symbol, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new ThemedSymbol(symbol, 15, row));
    auto *text = new Label(title, DS::Fonts::serif(14, QFont::DemiBold), &DS::Colors::primaryText, row);
    text->setObjectName(QStringLiteral("settingsPanelTitle"));
    layout->addWidget(text);
    layout->addStretch();
    return row;
}

namespace {

// Shared by formRow() and wideFormRow(). The fixed label and the gap put the control 72 + 12 = 84
// from the row's start, the offset testRow() gives its button, so a change of the spacing has to
// be made in both.
QWidget *labelledRow(const QString &label, QWidget *control, bool controlTakesTheWidth, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *text = new Label(label, DS::Fonts::ui(13, QFont::DemiBold), &DS::Colors::primaryText, row);
    text->setFixedWidth(formLabelWidth);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    control->setParent(row);
    if (controlTakesTheWidth) {
        control->setSizePolicy(QSizePolicy::Expanding, control->sizePolicy().verticalPolicy());
        layout->addWidget(control, 1, Qt::AlignVCenter);
    } else {
        layout->addWidget(control, 0, Qt::AlignVCenter);
        layout->addStretch();
    }
    return row;
}

} // namespace

QWidget *formRow(const QString &label, QWidget *control, QWidget *parent)
{
    return labelledRow(label, control, false, parent);
}

QWidget *wideFormRow(const QString &label, QWidget *control, QWidget *parent)
{
    return labelledRow(label, control, true, parent);
}

void paintFieldBackground(QPainter &painter, const QRectF &bounds)
{
    // The stroke runs along the edge, half of it inside.
    const qreal stroke = 0.8;
    QPainterPath shape;
    // Insetting by half the stroke keeps the outline within `bounds`: at the left edge the path
    // runs at 0.4 and the stroke covers 0 to 0.8.
    shape.addRoundedRect(bounds.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), 8, 8);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, DS::Colors::inputBackground());
    painter.setPen(QPen(DS::Colors::withOpacity(DS::Colors::border(), 0.72), stroke));
    painter.drawPath(shape);
    painter.restore();
}

void showText(QLineEdit *field, const QString &text)
{
    // setText() also drops the selection and the undo history, so it is skipped for equal text.
    if (field->text() != text)
        field->setText(text);
}

QLabel *supportingText(const QString &text, QWidget *parent)
{
    auto *label = new Label(text, DS::Fonts::ui(11), &DS::Colors::secondaryText, parent);
    label->setWordWrap(true);
    // Its height follows its width: as many lines as the column's width needs.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // A new QSizePolicy starts with this flag off; without it the panel's column would not ask the
    // label how high its text is at a given width.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

QVBoxLayout *tabColumn(QScrollArea &tab, int spacing)
{
    tab.setWidgetResizable(true);
    tab.setFrameShape(QFrame::NoFrame);
    tab.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tab.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 2, 8, 0);
    // The column's minimum size follows its layout's, and a resizable scroll area does not shrink
    // its widget below that, so the area scrolls instead of squeezing the panels.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->setSpacing(spacing);
    tab.setWidget(column);
    tab.viewport()->setAutoFillBackground(false);
    return layout;
}

TestRow testRow(const QString &buttonTitle, Panel *panel)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // Spacers get no layout spacing: the row's own gap is added so the button stands under the fields.
    row->addSpacing(formLabelWidth + row->spacing());
    TestRow parts{new QPushButton(buttonTitle, panel), new DSSpinner(16, panel, &DS::Colors::secondaryText),
                  new Label(QString(), DS::Fonts::ui(11), &DS::Colors::success, panel)};
    DSFocusKeeper::pressOnOwnReturnOnly(*parts.button);
    parts.button->setFont(DS::Fonts::ui(13));
    parts.button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    parts.result->setWordWrap(true);
    row->addWidget(parts.button);
    row->addWidget(parts.progress);
    row->addWidget(parts.result, 1);
    // While the result is hidden, this stretch takes the spare width and keeps the button and the
    // spinner at the leading edge.
    row->addStretch();
    panel->content()->addLayout(row);
    return parts;
}

void TestRow::show(bool canTest, bool testing, const std::optional<QString> &latest) const
{
    DSFocusKeeper::setEnabled(*button, canTest);
    progress->setVisible(testing);
    // An optional holding an empty string still counts as a result: the label is visible, without
    // text and in the error colour. Only an empty optional hides it.
    result->setVisible(latest.has_value());
    result->setText(latest.value_or(QString()));
    result->setColor(latest && latest->startsWith(QStringLiteral("✓")) ? &DS::Colors::success : &DS::Colors::error);
}

SliderRow::SliderRow(const QString &label, int minimum, int maximum, std::function<void(double)> onChange,
                     QWidget *parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this)), m_onChange(std::move(onChange))
{
    setMinimumHeight(28);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *text = new Label(label, DS::Fonts::ui(13), &DS::Colors::primaryText, this);
    text->setFixedWidth(formLabelWidth);
    layout->addWidget(text);
    m_slider->setRange(minimum, maximum);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    layout->addWidget(m_slider, 1);
    m_value = new Label(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, this);
    m_value->setFixedWidth(38);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_value);
    QObject::connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // The flag is set while setValue() moves the slider. valueChanged arrives within that
        // call, so the flag is enough to tell a stored value being shown from a move to be
        // reported.
        if (m_syncing)
            return;
        m_value->setText(valueText(value));
        m_onChange(double(value));
    });
}

void SliderRow::setValue(double value)
{
    // The slider clamps to its range and would announce the clamped value: keep it quiet.
    m_syncing = true;
    // With a range of 12 to 20, 13.9 puts the slider at 13, and 25 puts it at 20 while the text
    // reads "25pt"; neither reaches m_onChange.
    m_slider->setValue(int(std::floor(value)));
    m_syncing = false;
    m_value->setText(valueText(value));
}

QString SliderRow::valueText() const
{
    return m_value->text();
}

QString SliderRow::valueText(double value)
{
    // The cast cuts the fraction off instead of rounding, which matches the floor() in setValue()
    // for values from zero up: 13.9 gives 13 in both.
    return QStringLiteral("%1pt").arg(qint64(value));
}

} // namespace SettingsBlocks
