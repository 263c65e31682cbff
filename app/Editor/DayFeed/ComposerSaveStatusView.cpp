#include "Editor/DayFeed/ComposerSaveStatusView.h"

#include "Core/Extensions/DateFormatters.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "Editor/DayFeed/ComposerSpinner.h"

#include <QHBoxLayout>
#include <QLabel>

ComposerSaveStatusView::ComposerSaveStatusView(QWidget *parent)
    : QWidget(parent), m_spinner(new ComposerSpinner(12, this)), m_symbol(new QLabel(this)), m_text(new QLabel(this))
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

QString ComposerSaveStatusView::saveTimeText(const QDateTime &at)
{
    return DateFormatters::timeOnly().string(at);
}

QString ComposerSaveStatusView::text() const
{
    return m_text->text();
}

void ComposerSaveStatusView::setState(const DayViewModel::SaveState &state)
{
    using Kind = DayViewModel::SaveState::Kind;
    if (state.kind == Kind::idle) {
        m_text->clear();
        setToolTip({});
        hide();
        return;
    }
    const bool failed = state.kind == Kind::failed;
    const QColor color = failed ? DS::Colors::error() : DS::Colors::tertiaryText();
    m_spinner->setVisible(state.kind == Kind::saving);
    m_spinner->setColor(color);
    m_symbol->setVisible(state.kind != Kind::saving);
    if (state.kind != Kind::saving) {
        const QString symbol = failed ? QStringLiteral("exclamationmark.triangle.fill")
                                      : QStringLiteral("checkmark.circle.fill");
        m_symbol->setPixmap(DS::Icons::tinted(symbol, QSize(11, 11), color, devicePixelRatioF()));
    }
    switch (state.kind) {
    case Kind::saving:
        m_text->setText(QStringLiteral("保存中"));
        setToolTip(QStringLiteral("正在写入本地 Markdown"));
        break;
    case Kind::saved:
        m_text->setText(QStringLiteral("已保存 ") + saveTimeText(state.savedAt));
        setToolTip(QStringLiteral("已写入本地 Markdown"));
        break;
    default:
        m_text->setText(QStringLiteral("保存失败"));
        setToolTip(state.failure);
        break;
    }
    m_text->setFont(DS::Fonts::ui(11, failed ? QFont::Medium : QFont::Normal));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
    show();
    adjustSize();
}
