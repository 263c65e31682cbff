#include "Editor/DayFeed/ComposerSaveStatusView.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/DayFeed/SaveStatusText.h"

#include <QHBoxLayout>
#include <QLabel>

ComposerSaveStatusView::ComposerSaveStatusView(QWidget *parent)
    : QWidget(parent), m_spinner(new DSSpinner(12, this)), m_symbol(new QLabel(this)), m_text(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_spinner);
    layout->addWidget(m_symbol);
    layout->addWidget(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setState(DayViewModel::SaveState::idle());
}

QString ComposerSaveStatusView::text() const
{
    return m_text->text();
}

void ComposerSaveStatusView::setState(const DayViewModel::SaveState &state)
{
    const SaveStatusText status = SaveStatusText::of(state);
    m_text->setText(status.text);
    setToolTip(status.toolTip);
    m_hasStatus = status.visible;
    if (!status.visible) {
        hide();
        return;
    }
    const QColor color = status.isError ? DS::Colors::error() : DS::Colors::tertiaryText();
    m_spinner->setVisible(status.mark == SaveStatusText::Mark::spinner);
    m_spinner->setColor(color);
    const bool symbol = status.mark == SaveStatusText::Mark::checkmark || status.mark == SaveStatusText::Mark::warning;
    m_symbol->setVisible(symbol);
    if (symbol) {
        const QString name = status.mark == SaveStatusText::Mark::warning
            ? QStringLiteral("exclamationmark.triangle.fill")
            : QStringLiteral("checkmark.circle.fill");
        m_symbol->setPixmap(DS::Icons::tinted(name, QSize(11, 11), color, devicePixelRatioF()));
    }
    m_text->setFont(DS::Fonts::ui(11, status.isError ? QFont::Medium : QFont::Normal));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
    show();
    adjustSize();
}
