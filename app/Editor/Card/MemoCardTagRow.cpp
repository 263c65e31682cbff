/*
 * Builds the row's widgets and turns clicks and typing into calls on the MemoCardTagEditor, whose
 * changed() signal then rebuilds the chips and refreshes the add field. The chips of the closed
 * row come from setContent(), while the memo being edited comes from setMemo(), so the caller has
 * to keep the two in step. After a save the closed row shows the old tags until new content
 * arrives. Chips are replaced, not updated, so pointers to them or to the rename field do not
 * outlive a rebuild.
 */
#include "Editor/Card/MemoCardTagRow.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSTagColor.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"
#include "Editor/Card/MemoCardLabelButton.h"
#include "Editor/Card/MemoCardTagChip.h"
#include "Editor/MarkdownViews/SidewaysScrollArea.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString glyph = QStringLiteral("\U0001F3F7\uFE0F");

// Writes a colour for a stylesheet, with the alpha as a fraction: 0.12 becomes 0.120.
// QString::number() ignores the user's locale, so the decimal separator stays a dot.
QString css(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

DSButton *symbolButton(const QString &symbol, const QString &toolTip, std::function<QColor()> color, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(std::move(color)), parent);
    button->setSymbol(symbol, 8);
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    // A click on a pencil or cross must not pull the keyboard focus out of a text field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A chip's frame: the tag colour at `fill` with an optional outline, corners of 6 points.
QFrame *chipFrame(const std::function<QColor()> &color, qreal fill, std::optional<qreal> outline, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    // The name limits the style to this frame. QLabel is a QFrame too, so a plain QFrame selector
    // would also draw the background and border around the labels inside.
    frame->setObjectName(QStringLiteral("tagChip"));
    DSThemeChange::setStyleSheet(*frame, [color, fill, outline] {
        const QString border = outline
            ? QStringLiteral("0.6px solid %1").arg(css(DS::Colors::withOpacity(color(), *outline)))
            : QStringLiteral("none");
        return QStringLiteral("QFrame#tagChip { background: %1; border: %2; border-radius: 6px; }")
            .arg(css(DS::Colors::withOpacity(color(), fill)), border);
    });
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(7, 4, 7, 4);
    layout->setSpacing(4);
    return frame;
}

} // namespace

MemoCardTagRow::MemoCardTagRow(QWidget *parent) : QWidget(parent)
{
    m_chips = new QWidget;
    m_chipsLayout = new QHBoxLayout(m_chips);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chipsLayout->setSpacing(6);
    m_chips->setAutoFillBackground(false);

    m_scroll = new SidewaysScrollArea(m_chips, this);

    MemoCardLabelButton::Look countLook;
    // The colour function includes the current fade opacity, so each step of the fade only has to
    // repaint the button.
    countLook.textColor = [this] { return countColor(); };
    m_count = new MemoCardLabelButton(countLook, this);
    connect(m_count, &QAbstractButton::clicked, this, [this] {
        // Without a series number the click is swallowed; the button still serves as a plain
        // count.
        if (m_content.seriesNumber)
            Q_EMIT countClicked();
    });

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    top->addWidget(m_scroll, 1, Qt::AlignTop);
    top->addSpacing(8);
    top->addWidget(m_count, 0, Qt::AlignTop | Qt::AlignRight);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_column->addLayout(top);
    connect(&m_countFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_countOpacity = value.toReal();
        m_count->update();
    });
    connect(&m_editor, &MemoCardTagEditor::openChanged, this, &MemoCardTagRow::editorOpenChanged);
    // The connection is direct, so chips and add field are already up to date when an editor call
    // that emits changed() returns. The pencil's handler in editableChip() depends on this.
    connect(&m_editor, &MemoCardTagEditor::changed, this, [this] {
        rebuildChips();
        updateEditorRow();
    });

    // These run on a default Content: no tags and a count of 0, so the chips and the count start
    // hidden, and updateEditorRow() returns without building anything.
    rebuildChips();
    updateEditorRow();
    updateCount();
    // The chips and the count read the theme as they paint.
    DSThemeChange::onChange(*this, [this] { restyleAddBox(); });
}

// The editor row is made when the editor first opens: most cards never show it, and a feed
// builds many cards.
void MemoCardTagRow::ensureEditorRow()
{
    // Several callers rely on this being repeatable: updateEditorRow() and the accessors
    // addField() and editorRow().
    if (m_editorRow)
        return;
    m_editorRow = new QWidget(this);
    m_addBox = new QFrame(m_editorRow);
    m_addBox->setObjectName(QStringLiteral("addBox"));
    m_addBox->setMaximumWidth(200);
    QLabel *addIcon = DS::Widgets::symbolLabel(QStringLiteral("tag"), 11, &DS::Colors::tertiaryText, m_addBox);
    m_addField = new QLineEdit(m_addBox);
    m_addField->setPlaceholderText(QStringLiteral("添加标签"));
    m_addField->setFrame(false);
    m_addField->setFont(DS::Fonts::ui(13));
    // The filter catches Ctrl+Return, which saves, and focus changes, which restyle the box.
    m_addField->installEventFilter(this);
    auto *addLayout = new QHBoxLayout(m_addBox);
    addLayout->setContentsMargins(8, 5, 8, 5);
    addLayout->setSpacing(4);
    addLayout->addWidget(addIcon);
    addLayout->addWidget(m_addField, 1);

    auto *hint = new QLabel(QStringLiteral("⏎ 添加 · Ctrl+⏎ 保存"), m_editorRow);
    hint->setFont(DS::Fonts::ui(10));
    DSThemeChange::setStyleSheet(*hint, [] {
        return QStringLiteral("color: %1;").arg(css(DS::Colors::withOpacity(DS::Colors::tertiaryText(), 0.7)));
    });

    auto *editorLayout = new QHBoxLayout(m_editorRow);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(6);
    editorLayout->addWidget(m_addBox, 1);
    editorLayout->addWidget(hint, 0, Qt::AlignVCenter);
    editorLayout->addStretch(0);

    m_column->addWidget(m_editorRow);
    // An accessor can build the row while the editor is closed, so the visibility follows the
    // editor's state and not the fact that the row was made.
    m_editorRow->setVisible(m_editor.isOpen());

    // textEdited fires for the user's typing only, so the setText() in updateEditorRow() does not
    // feed back into the editor.
    connect(m_addField, &QLineEdit::textEdited, this, [this](const QString &text) { m_editor.setNewTagText(text); });
    connect(m_addField, &QLineEdit::returnPressed, this, [this] { m_editor.addTagOrSave(); });
    restyleAddBox();
}

// Nothing is redrawn here; the visible tags change through setContent().
void MemoCardTagRow::setMemo(const Memo &memo, const MemoCardCallbacks &callbacks)
{
    m_editor.setMemo(memo, callbacks.onTagClick, callbacks.onUpdate);
}

void MemoCardTagRow::setContent(const Content &content)
{
    if (content == m_content)
        return;
    // Chips are rebuilt only when something they draw has changed, because a rebuild also replaces
    // an open rename field and its focus. A new count or fade state leaves them alone.
    const bool chipsChanged = content.visibleTags != m_content.visibleTags || content.tagColors != m_content.tagColors
        || content.tagFontSize != m_content.tagFontSize;
    // Stored before the updates below, which read m_content and not the argument.
    m_content = content;
    if (chipsChanged)
        rebuildChips();
    updateCount();
}

// Three points below the tag size but at least 9: a size of 16 gives 13, while 12 and 10 both give
// 9.
qreal MemoCardTagRow::chipFontSize(qreal tagFontSize)
{
    return std::max(tagFontSize - 3, 9.0);
}

// Two points below the tag size but at least 10: 16 gives 14, and 11 gives 10.
QFont MemoCardTagRow::countFont(qreal tagFontSize)
{
    return DS::Fonts::mono(std::max(tagFontSize - 2, 10.0));
}

QString MemoCardTagRow::countText() const
{
    // Both conditions are needed: a card set to show its series number but having none falls back
    // to the character count.
    if (m_content.showsSeriesNumber && m_content.seriesNumber)
        return QStringLiteral("第 %1 篇").arg(*m_content.seriesNumber);
    return QStringLiteral("%1 字").arg(m_content.count);
}

// Depends on the number alone, so the tooltip is there while the count is still displayed, which
// is when a click is of use.
QString MemoCardTagRow::countToolTip() const
{
    return m_content.seriesNumber ? QStringLiteral("点按查看期号") : QString();
}

void MemoCardTagRow::restyleAddBox()
{
    // A theme change can arrive before the editor row has been made.
    if (!m_addBox)
        return;
    const bool focused = m_addField->hasFocus();
    const QString border = focused ? QStringLiteral("1px solid %1").arg(css(DS::Colors::withOpacity(DS::Colors::accent(), 0.65)))
                                   : QStringLiteral("0.6px solid %1").arg(css(DS::Colors::withOpacity(DS::Colors::border(), 0.5)));
    m_addBox->setStyleSheet(QStringLiteral("QFrame#addBox { background: %1; border: %2; border-radius: 8px; }"
                                           " QLineEdit { background: transparent; color: %3; }")
                                .arg(css(DS::Colors::cardBackground()), border, css(DS::Colors::primaryText())));
}

// Text, font, cursor and visibility change at once; only the opacity is animated. To hide a switch
// of text, the caller first sends content with countFaded true and the old text, then the new text
// with countFaded false.
void MemoCardTagRow::updateCount()
{
    m_count->setFont(countFont(m_content.tagFontSize));
    m_count->setText(countText());
    m_count->setToolTip(countToolTip());
    m_count->setCursor(m_content.seriesNumber ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The count decides this even when the series number is shown, so an empty memo shows neither.
    m_count->setVisible(m_content.count >= 1);
    // The switch between count and series number fades out and in; off screen it jumps.
    const qreal target = m_content.countFaded ? 0.0 : 1.0;
    const bool running = m_countFade.state() == QAbstractAnimation::Running;
    // A running fade is judged by where it ends, not by its present opacity. If it is at 0.4 on
    // its way to 0 and further content still asks for 0, it runs on undisturbed instead of
    // starting over.
    const qreal heading = running ? m_countFade.endValue().toReal() : m_countOpacity;
    if (target != heading) {
        m_countFade.stop();
        if (m_count->isVisible()) {
            const DS::Animation fade = DS::Animation::easeInOut(std::chrono::milliseconds(100));
            // Starting from the present opacity lets a fade reverse midway without a jump: one
            // stopped at 0.4 goes from 0.4 back to 1.
            m_countFade.setStartValue(m_countOpacity);
            m_countFade.setEndValue(target);
            m_countFade.setDuration(int(fade.duration.count()));
            m_countFade.setEasingCurve(fade.curve);
            m_countFade.start();
        } else {
            // isVisible() is false as well when a parent is hidden, so a card that is not shown
            // takes the final opacity directly.
            m_countOpacity = target;
        }
    }
    m_count->update();
}

QAbstractButton *MemoCardTagRow::countButton() const
{
    return m_count;
}

QColor MemoCardTagRow::countColor() const
{
    const bool series = m_content.showsSeriesNumber && m_content.seriesNumber;
    QColor color = series ? DS::Colors::accent() : DS::Colors::tertiaryText();
    // The fade multiplies the colour's own alpha: a theme colour with alpha 0.5 at opacity 0.4 is
    // drawn with 0.2.
    color.setAlphaF(color.alphaF() * m_countOpacity);
    return color;
}

void MemoCardTagRow::updateEditorRow()
{
    // A closed editor without a row has nothing to update, and stopping here keeps the row from
    // being built for it.
    if (!m_editorRow && !m_editor.isOpen())
        return;
    ensureEditorRow();
    m_editorRow->setVisible(m_editor.isOpen());
    // Setting the text moves the cursor to the end, so it is skipped while the field already
    // matches, as it does after each typed character.
    if (m_addField->text() != m_editor.newTagText())
        m_addField->setText(m_editor.newTagText());
    // Taking the request clears it, so later changes, such as a rename, leave the focus where it
    // is.
    if (m_editor.takeFocusRequest())
        m_addField->setFocus(Qt::OtherFocusReason);
}

void MemoCardTagRow::rebuildChips()
{
    // Later, not now: a rebuild may start from a signal of the chip it replaces.
    while (QLayoutItem *item = m_chipsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so the old chip is hidden now or it would stay on
            // screen beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() gives up ownership of the layout item, and the item does not own its widget.
        delete item;
    }
    // The old field is about to be deleted; renameChip() sets the pointer again if a rename is
    // still open.
    m_renameField = nullptr;
    // With no rename on screen the memory of it is dropped, so that renaming the same tag again
    // starts from the tag and not from text left over from last time.
    if (!m_editor.isOpen() || !m_editor.editingTag())
        m_renameShownFor.reset();
    const qreal fontSize = chipFontSize(m_content.tagFontSize);
    if (!m_editor.isOpen()) {
        for (const QString &tag : std::as_const(m_content.visibleTags)) {
            auto *chip = new MemoCardTagChip(tag, tagColor(tag), fontSize, m_chips);
            connect(chip, &QAbstractButton::clicked, this, [this, tag] { m_editor.clickChip(tag); });
            m_chipsLayout->addWidget(chip);
        }
    } else {
        for (const QString &tag : m_editor.editingTags()) {
            // editingTag() is empty when no rename is open, and an empty optional equals no tag,
            // so each entry then becomes an editable chip.
            m_chipsLayout->addWidget(m_editor.editingTag() == tag ? renameChip(tag, tagColor(tag))
                                                                  : editableChip(tag, tagColor(tag)));
        }
    }
    // Shown now rather than with the next event loop turn, so the size below counts them.
    for (int i = 0; i < m_chipsLayout->count(); ++i)
        m_chipsLayout->itemAt(i)->widget()->show();
    m_chips->adjustSize();
    m_scroll->setVisible(m_chipsLayout->count() > 0);
    updateGeometry();
}

std::function<QColor()> MemoCardTagRow::tagColor(const QString &tag) const
{
    // The colour map is copied into the function, so a chip keeps the colours it was built with;
    // setContent() therefore rebuilds the chips when tagColors changes.
    return [tag, colors = m_content.tagColors] { return DS::tagColor(tag, colors); };
}

QWidget *MemoCardTagRow::editableChip(const QString &tag, const std::function<QColor()> &color)
{
    QFrame *frame = chipFrame(color, 0.12, std::nullopt, m_chips);
    auto *label = new QLabel(glyph + tag, frame);
    label->setFont(DS::Fonts::ui(chipFontSize(m_content.tagFontSize)));
    DSThemeChange::setStyleSheet(
        *label, [color] { return QStringLiteral("color: %1; background: transparent;").arg(css(color())); });
    DSButton *rename = symbolButton(QStringLiteral("pencil"), QStringLiteral("重命名"), color, frame);
    DSButton *remove = symbolButton(QStringLiteral("xmark"), QStringLiteral("删除"), color, frame);
    connect(rename, &QAbstractButton::clicked, this, [this, tag] {
        // beginRename() rebuilds the chips before it returns, so m_renameField below is the new
        // field. The button that was clicked is only scheduled for deletion, which lets this
        // handler finish.
        m_editor.beginRename(tag);
        if (m_renameField)
            m_renameField->setFocus(Qt::OtherFocusReason);
    });
    connect(remove, &QAbstractButton::clicked, this, [this, tag] { m_editor.removeEditingTag(tag); });
    frame->layout()->addWidget(label);
    frame->layout()->addWidget(rename);
    frame->layout()->addWidget(remove);
    return frame;
}

// Runs inside rebuildChips(), so it may only call editor methods that emit no changed(), or the
// rebuild would start again from within; setEditingTagText() qualifies.
QWidget *MemoCardTagRow::renameChip(const QString &tag, const std::function<QColor()> &color)
{
    QFrame *frame = chipFrame(color, 0.12, 0.35, m_chips);
    QLabel *pencil = DS::Widgets::symbolLabel(QStringLiteral("pencil"), 8, color, frame);
    pencil->setStyleSheet(QStringLiteral("background: transparent;"));
    // A field newly shown starts from its tag; one rebuilt while it stays open keeps what
    // was typed.
    if (m_renameShownFor != tag)
        m_editor.setEditingTagText(tag);
    m_renameShownFor = tag;
    auto *field = new QLineEdit(m_editor.editingTagText(), frame);
    field->setFrame(false);
    field->setFont(DS::Fonts::ui(m_content.tagFontSize));
    field->setMaximumWidth(100);
    DSThemeChange::setStyleSheet(*field, [] {
        return QStringLiteral("background: transparent; color: %1;").arg(css(DS::Colors::primaryText()));
    });
    DSButton *remove = symbolButton(QStringLiteral("xmark"), QStringLiteral("删除"), color, frame);
    // Each edit is stored in the editor at once, because the field itself is lost when something
    // else, such as adding a tag, rebuilds the chips.
    connect(field, &QLineEdit::textEdited, this, [this](const QString &text) { m_editor.setEditingTagText(text); });
    connect(field, &QLineEdit::returnPressed, this, [this, tag] { m_editor.commitRename(tag, m_editor.editingTagText()); });
    connect(remove, &QAbstractButton::clicked, this, [this, tag] { m_editor.removeEditingTag(tag); });
    frame->layout()->addWidget(pencil);
    frame->layout()->addWidget(field);
    frame->layout()->addWidget(remove);
    m_renameField = field;
    return frame;
}

bool MemoCardTagRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_addField) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The outline follows the focus.
            const bool result = QWidget::eventFilter(watched, event);
            // A filter runs before the field handles the event, so the restyle is queued until the
            // focus change is done and hasFocus() gives the settled state.
            QMetaObject::invokeMethod(this, [this] { restyleAddBox(); }, Qt::QueuedConnection);
            return result;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Qt reports the keypad's key as Key_Enter and the main one as Key_Return.
            const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (isReturn && key->modifiers().testFlag(Qt::ControlModifier)) {
                m_editor.saveTags();
                // The key must stop here. QLineEdit would otherwise emit returnPressed as well,
                // and addTagOrSave(), finding the add field emptied by the save, would save a
                // second time.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
