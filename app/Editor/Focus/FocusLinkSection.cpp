/*
 * Shows the link list and the input row, and reports presses and typing as signals without
 * deciding anything itself. The owner answers by calling setLinks and setInput with the resulting
 * state. After a press that may open the input, the section emits first and then looks at whether
 * the row is visible, so it relies on the owner updating it during the signal.
 */
#include "Editor/Focus/FocusLinkSection.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "Editor/Focus/FocusLinkRow.h"
#include "Editor/Focus/FocusSectionTitle.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

FocusLinkSection::FocusLinkSection(QWidget *parent)
    : QWidget(parent), m_count(new PlainLabel(QStringLiteral("0"), DS::Fonts::ui(10), &DS::Colors::tertiaryText, this)),
      m_add(new DSButton(std::make_unique<DSToolbarButtonStyle>(false), this)), m_inputRow(new QWidget(this)),
      m_field(new QLineEdit(m_inputRow)),
      m_save(new DSButton(std::make_unique<DSToolbarButtonStyle>(false), m_inputRow)),
      m_cancel(new DSButton(std::make_unique<DSToolbarButtonStyle>(false), m_inputRow)),
      m_hint(new PlainLabel(QStringLiteral("粘贴公众号、网页或视频链接后，这里会自动出现收藏入口。"), DS::Fonts::ui(11),
                            &DS::Colors::tertiaryText, this)),
      m_rowArea(new QWidget(this)), m_rowLayout(new QVBoxLayout(m_rowArea))
{
    m_add->setSymbol(QStringLiteral("plus"), 12);
    m_add->setToolTip(QStringLiteral("手动添加链接"));
    // The order matters: the signal lets the owner open or close the row, and only then can
    // focusOpenedField see the result.
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        Q_EMIT addToggled();
        focusOpenedField();
    });

    auto *header = new QHBoxLayout;
    header->addWidget(new FocusSectionTitle(QStringLiteral("链接收藏"), this));
    header->addStretch(1);
    header->addWidget(m_count);
    header->addWidget(m_add);

    m_field->setFont(DS::Fonts::ui(12));
    m_cancel->setSymbol(QStringLiteral("xmark"), 11);
    m_cancel->setToolTip(QStringLiteral("取消修改"));
    // textEdited fires for the user's typing but not for setText, so text written by setInput is
    // not reported back as an edit.
    connect(m_field, &QLineEdit::textEdited, this, &FocusLinkSection::inputTextEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &FocusLinkSection::saveRequested);
    connect(m_save, &QAbstractButton::clicked, this, &FocusLinkSection::saveRequested);
    connect(m_cancel, &QAbstractButton::clicked, this, &FocusLinkSection::cancelEditRequested);
    DSFocusKeeper::servesField(*m_save, *m_field);
    DSFocusKeeper::servesField(*m_cancel, *m_field);
    auto *inputLayout = new QHBoxLayout(m_inputRow);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(6);
    inputLayout->addWidget(m_field, 1);
    inputLayout->addWidget(m_save);
    inputLayout->addWidget(m_cancel);

    m_hint->setWordWrap(true);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(8);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(m_inputRow);
    column->addWidget(m_hint);
    column->addWidget(m_rowArea);
    // Both setters run once so that a new section starts in a consistent state: input row closed,
    // save off, hint visible and count at 0.
    setInput({}, std::nullopt, false, false);
    setLinks({});
}

void FocusLinkSection::setLinks(const QList<DetectedLink> &links)
{
    // The owner also refreshes links when only the input changed, and an equal list must then
    // leave the rows alone, including one that is just emitting its edit request. The flag lets
    // the first call through, since an empty list would otherwise equal the empty starting value
    // and skip the setup.
    if (m_linksShown && links == m_links)
        return;
    m_linksShown = true;
    m_links = links;
    qDeleteAll(rows());
    for (const DetectedLink &link : links) {
        auto *row = new FocusLinkRow(link, m_rowArea);
        // As with the add button, the request goes out before the focus moves, because the input
        // row may still be closed at this point.
        connect(row, &FocusLinkRow::editRequested, this, [this](const DetectedLink &edited) {
            Q_EMIT editRequested(edited);
            focusOpenedField();
        });
        m_rowLayout->addWidget(row);
    }
    m_count->setText(QString::number(links.size()));
    m_hint->setVisible(links.isEmpty());
    m_rowArea->setVisible(!links.isEmpty());
}

void FocusLinkSection::setInput(const QString &text, const std::optional<QString> &editingSourceText, bool opened,
                                bool canSave)
{
    // A correction keeps the row open even when the add button has not opened it, and it also
    // switches the placeholder, the save symbol and the cancel button.
    const bool correcting = editingSourceText.has_value();
    // The row closes and its button turns off once a link is saved: the focus stays in place.
    DSFocusKeeper::setVisible(*m_inputRow, opened || correcting);
    // Setting the text again would send the cursor to the end and clear the undo history, so the
    // echo of the user's own typing is skipped.
    if (m_field->text() != text)
        m_field->setText(text);
    m_field->setPlaceholderText(correcting ? QStringLiteral("修改链接") : QStringLiteral("添加链接"));
    m_save->setSymbol(correcting ? QStringLiteral("checkmark") : QStringLiteral("plus"), 12);
    DSFocusKeeper::setEnabled(*m_save, canSave);
    DSFocusKeeper::setVisible(*m_cancel, correcting);
}

// Called after presses that can also close the row; in that case the focus stays where it is.
// Visibility is judged relative to the section, so the check holds even while the section itself
// is not on screen.
void FocusLinkSection::focusOpenedField()
{
    // The address the user types next goes into the field the press opened.
    if (m_inputRow->isVisibleTo(this))
        m_field->setFocus(Qt::OtherFocusReason);
}

QList<FocusLinkRow *> FocusLinkSection::rows() const
{
    // Only direct children of the row area count as rows, so setLinks can delete exactly these
    // before it adds new ones.
    return m_rowArea->findChildren<FocusLinkRow *>(Qt::FindDirectChildrenOnly);
}
