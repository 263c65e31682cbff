/*
 * Builds a small window-modal form that asks for a tag path, either a new name or a merge
 * destination. The kind picks the texts and whether the field starts filled; the rest is shared.
 * Both buttons only emit answered(), with the text or with nothing, and neither closes the dialog,
 * so whoever listens must do that.
 */
#include "Browser/Sidebar/TagPathSheet.h"

#include "Core/Extensions/TextKit.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int spacing = 12;
constexpr int padding = 20;
constexpr int fieldWidth = 200;

QLabel *label(const QString &text, const QFont &font, QColor (*color)(), QWidget *parent)
{
    QLabel *result = DS::Widgets::plainLabel(text, font, color, parent);
    result->setAlignment(Qt::AlignCenter);
    result->setWordWrap(true);
    return result;
}

} // namespace

TagPathSheet::TagPathSheet(Kind kind, const QString &tag, QWidget *parent)
    : QDialog(parent)
{
    const bool renaming = kind == Kind::rename;
    setWindowModality(Qt::WindowModal);
    setWindowTitle(renaming ? QStringLiteral("重命名标签") : QStringLiteral("合并标签"));
    DS::Widgets::useSheetColors(this);

    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(spacing);
    stack->setContentsMargins(padding, padding, padding, padding);
    // The dialog keeps to the layout's size hint, so the user cannot resize it.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    stack->addWidget(label(windowTitle(), DS::Fonts::ui(14, QFont::DemiBold), &DS::Colors::primaryText, this));
    if (renaming)
        stack->addWidget(label(tag, DS::Fonts::ui(13), &DS::Colors::secondaryText, this));
    else
        stack->addWidget(label(QStringLiteral("将 ") + tag + QStringLiteral(" 合并到："), DS::Fonts::ui(13),
                               &DS::Colors::primaryText, this));

    // A rename starts from the full current path, a merge from an empty field, which leaves its
    // confirm button disabled at first.
    m_field = new QLineEdit(renaming ? tag : QString(), this);
    m_field->setPlaceholderText(renaming ? QStringLiteral("新名称") : QStringLiteral("目标标签名"));
    m_field->setFixedWidth(fieldWidth);
    stack->addWidget(m_field, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    // In a QDialog a focused auto-default button takes over Return; turning this off keeps Return
    // from pressing cancel by that route.
    m_cancel->setAutoDefault(false);
    m_confirm = new QPushButton(renaming ? QStringLiteral("确定") : QStringLiteral("合并"), this);
    m_confirm->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);

    // Trimming serves only the blank check: "  " disables the button, but " a " is later emitted
    // with its spaces.
    const auto updateConfirm = [this] { m_confirm->setEnabled(!TextKit::trimSpacesAndTabs(m_field->text()).isEmpty()); };
    // Called once by hand, because the text given to the field's constructor came before
    // textChanged was connected.
    updateConfirm();
    connect(m_field, &QLineEdit::textChanged, this, updateConfirm);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT answered(std::nullopt); });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_confirm->isEnabled())
            Q_EMIT answered(m_field->text());
    });
}
