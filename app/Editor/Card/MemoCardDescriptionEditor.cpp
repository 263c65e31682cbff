/*
 * Builds a small window-modal dialog around one line edit and passes the edited text to a callback
 * once the dialog is accepted. open() does the whole job for a caller: it constructs the dialog,
 * arranges its deletion, connects the callback and shows it. The buttons only trigger accept() and
 * reject(), so the accepted signal is the one path to the callback. open() returns while the
 * dialog is still up, and the result arrives later through the event loop.
 */
#include "Editor/Card/MemoCardDescriptionEditor.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MemoCardDescriptionEditor::MemoCardDescriptionEditor(const QString &displayName, const QString &description,
                                                     QWidget *parent)
    : QDialog(parent), m_field(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("编辑描述"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto *title = new PlainLabel(QStringLiteral("编辑描述"), DS::Fonts::serif(14, QFont::DemiBold),
                                 &DS::Colors::primaryText, this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *name = new PlainLabel(displayName, DS::Fonts::ui(11), &DS::Colors::secondaryText, this);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    m_field->setPlaceholderText(QStringLiteral("描述文字"));
    m_field->setText(description);
    m_field->setFont(DS::Fonts::ui(13));
    // The 16 equals the 8px of horizontal padding on both sides in the style sheet below, so the
    // two belong together.
    m_field->setFixedWidth(250 + 16);
    // The colours are read inside the function, so each call builds the sheet from the colours of
    // that moment. HexArgb keeps the alpha channel, which a plain name() would drop from the
    // translucent border.
    DSThemeChange::setStyleSheet(*m_field, [] {
        return QStringLiteral("QLineEdit { padding: 5px 8px; border-radius: 8px; background: %1;"
                              " border: 0.8px solid %2; color: %3; }")
            .arg(DS::Colors::elevatedBackground().name(QColor::HexArgb),
                 DS::Colors::withOpacity(DS::Colors::border(), 0.6).name(QColor::HexArgb),
                 DS::Colors::primaryText().name(QColor::HexArgb));
    });
    layout->addWidget(m_field, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *confirm = new QPushButton(QStringLiteral("确定"), this);
    // Push buttons in a dialog are auto-default unless told otherwise. Switching it off here
    // leaves Return to the confirm button.
    cancel->setAutoDefault(false);
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

MemoCardDescriptionEditor *MemoCardDescriptionEditor::open(const QString &displayName, const QString &description,
                                                           QWidget *parent,
                                                           std::function<void(const QString &)> confirmed)
{
    // Window modality blocks the window the dialog belongs to, so the top-level window is made the
    // parent, not the widget inside it.
    auto *editor = new MemoCardDescriptionEditor(displayName, description, parent ? parent->window() : nullptr);
    // The dialog deletes itself after either button, so the returned pointer must not be kept
    // beyond closing.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The text is read when accepted fires, before the deferred deletion, so the field still
    // exists and holds the last edit.
    connect(editor, &QDialog::accepted, editor,
            [editor, confirmed = std::move(confirmed)] { confirmed(editor->field()->text()); });
    editor->show();
    editor->m_field->setFocus();
    return editor;
}
