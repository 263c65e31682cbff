/*
 * Builds one column of sections over a single editor model and keeps the two in step. Presses and
 * edits go straight to model slots, or first through the handlers here when a file must be picked,
 * saved, opened or revealed. The model's change signals then call the matching refresh method,
 * which reads the state back from the model, so no copy of it is kept in this class. The audio
 * cells are the one part that is rebuilt, and only when their names change. The model is held by
 * reference and must outlive the column.
 */
#include "Editor/Focus/FocusInspector.h"

#include "Core/Ui/AttachmentPicker.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "Editor/DayFeed/BorderedButtonStyle.h"
#include "Editor/Focus/FocusAttachmentGrid.h"
#include "Editor/Focus/FocusAudioCell.h"
#include "Editor/Focus/FocusLinkSection.h"
#include "Editor/Focus/FocusMemoEditorModel.h"
#include "Editor/Focus/FocusRecordingCard.h"
#include "Editor/Focus/FocusSectionTitle.h"
#include "Editor/Focus/FocusTagSection.h"
#include "Editor/MarkdownViews/PlainLabel.h"
#include "Editor/Media/AttachmentOpener.h"
#include "Editor/Sharing/SaveFileChooser.h"
#include "Editor/Sharing/SaveTarget.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

// The initializers run in field order: the audio list has to exist before the layout that is
// constructed on it. The recording card and the AI button start as null from their declarations
// and are filled in below only when they apply.
FocusInspector::FocusInspector(FocusMemoEditorModel &model, bool offersRewrite, QWidget *parent)
    : QWidget(parent), m_model(model), m_picker([](QWidget *window) {
          // The default picker turns the chosen URLs into local paths, because the import works on
          // plain paths. A cancelled dialog that gives no URLs ends as an empty list.
          QStringList paths;
          for (const QUrl &url : AttachmentPicker::showPicker(false, window))
              paths.append(url.toLocalFile());
          return paths;
      }),
      m_tags(new FocusTagSection(this)), m_links(new FocusLinkSection(this)),
      m_addAttachment(new DSButton(std::make_unique<DSToolbarButtonStyle>(false), this)),
      m_grid(new FocusAttachmentGrid(model, this)), m_audioList(new QWidget(this)),
      m_audioLayout(new QVBoxLayout(m_audioList)),
      m_status(new PlainLabel({}, DS::Fonts::ui(11), &DS::Colors::error, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(18);
    column->addWidget(m_tags);
    column->addWidget(divider());
    column->addWidget(m_links);
    column->addWidget(divider());

    auto *attachmentsHeader = new QHBoxLayout;
    attachmentsHeader->addWidget(new FocusSectionTitle(QStringLiteral("附件"), this));
    attachmentsHeader->addStretch(1);
    m_addAttachment->setSymbol(QStringLiteral("plus"), 12);
    m_addAttachment->setToolTip(QStringLiteral("添加附件"));
    attachmentsHeader->addWidget(m_addAttachment);
    column->addLayout(attachmentsHeader);
    column->addWidget(m_grid);
    column->addWidget(divider());

    column->addWidget(new FocusSectionTitle(QStringLiteral("录音"), this));
    // The audio cells and the card stand 10 points apart, the card last.
    auto *recording = new QWidget(this);
    // This inner column has no margins of its own, so its contents line up with the other
    // sections, which already stand 16 points in from the edge.
    auto *recordingLayout = new QVBoxLayout(recording);
    recordingLayout->setContentsMargins(0, 0, 0, 0);
    recordingLayout->setSpacing(10);
    m_audioLayout->setContentsMargins(0, 0, 0, 0);
    m_audioLayout->setSpacing(10);
    // The cells get a widget of their own so that cells added later still land above the card, and
    // so that the whole list can be hidden, or searched for its cells, without touching the card.
    recordingLayout->addWidget(m_audioList);
    // Without a controller the section keeps its title and audio cells, and the card pointer stays
    // null, so callers of recordingCard() have to check it.
    if (RecordingController *controller = model.recordingController()) {
        m_recordingCard = new FocusRecordingCard(controller, recording);
        recordingLayout->addWidget(m_recordingCard);
    }
    column->addWidget(recording);

    // A message can be longer than the column is wide, so it wraps, and the mouse can select it
    // for copying.
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_status);

    if (offersRewrite) {
        column->addWidget(divider());
        column->addWidget(new FocusSectionTitle(QStringLiteral("AI"), this));
        m_ai = new DSButton(std::make_unique<BorderedButtonStyle>(), this);
        m_ai->setSymbol(QStringLiteral("wand.and.stars"), 12);
        m_ai->setText(QStringLiteral("整理当前笔记"));
        m_ai->setFont(DS::Fonts::ui(12));
        connect(m_ai, &QAbstractButton::clicked, this, &FocusInspector::rewriteRequested);
        // Left alignment keeps the button at its own width instead of stretching it across the
        // column.
        column->addWidget(m_ai, 0, Qt::AlignLeft);
    }
    // The stretch takes up spare height, so the sections stay together at the top of a tall
    // window.
    column->addStretch(1);

    // Typed tag text makes a round trip: the field reports the edit, the model stores it, and its
    // change signal brings the stored text back through refreshTags.
    connect(m_tags, &FocusTagSection::newTagTextEdited, &model, &FocusMemoEditorModel::setNewTagText);
    connect(m_tags, &FocusTagSection::addRequested, &model, &FocusMemoEditorModel::addTag);
    connect(m_tags, &FocusTagSection::removeRequested, &model, &FocusMemoEditorModel::removeTag);
    connect(&model, &FocusMemoEditorModel::tagsChanged, this, &FocusInspector::refreshTags);
    connect(&model, &FocusMemoEditorModel::newTagTextChanged, this, &FocusInspector::refreshTags);

    connect(m_links, &FocusLinkSection::addToggled, &model, &FocusMemoEditorModel::toggleLinkInput);
    connect(m_links, &FocusLinkSection::inputTextEdited, &model, &FocusMemoEditorModel::setLinkInputText);
    connect(m_links, &FocusLinkSection::saveRequested, &model, &FocusMemoEditorModel::saveLinkInput);
    connect(m_links, &FocusLinkSection::editRequested, &model, &FocusMemoEditorModel::beginEditingLink);
    connect(m_links, &FocusLinkSection::cancelEditRequested, &model, &FocusMemoEditorModel::resetLinkInput);
    // The listed links are found in the body text, so a change to the text has to reload them, not
    // only a change to the link input.
    connect(&model, &FocusMemoEditorModel::textMetricsChanged, this, &FocusInspector::refreshLinks);
    connect(&model, &FocusMemoEditorModel::linkInputChanged, this, &FocusInspector::refreshLinks);

    connect(m_addAttachment, &QAbstractButton::clicked, this, &FocusInspector::importAttachments);
    connect(m_grid, &FocusAttachmentGrid::openRequested, this, &FocusInspector::openAttachment);
    connect(m_grid, &FocusAttachmentGrid::revealRequested, this, &FocusInspector::revealAttachment);
    connect(&model, &FocusMemoEditorModel::attachmentsChanged, this, &FocusInspector::refreshAttachments);
    // New transcripts take the full attachment refresh too. With the names unchanged the cells
    // survive it, and only their contents are set again.
    connect(&model, &FocusMemoEditorModel::audioTranscriptsChanged, this, &FocusInspector::refreshAttachments);
    connect(&model, &FocusMemoEditorModel::playbackChanged, this, &FocusInspector::refreshPlayback);
    connect(&model, &FocusMemoEditorModel::focusErrorChanged, this, &FocusInspector::refreshStatus);

    // The signals report later changes only, so the present state is read once here. Playback is
    // not called separately because refreshAttachments ends with it.
    refreshTags();
    refreshLinks();
    refreshAttachments();
    refreshStatus();
}

// Returns a line one pixel high that already belongs to the column; the caller only has to place
// it in the layout.
QWidget *FocusInspector::divider()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    DSThemeChange::setColor(*line, QPalette::WindowText, &DS::Colors::separator);
    return line;
}

void FocusInspector::refreshTags()
{
    m_tags->setTags(m_model.tags(), m_model.tagColors(), m_model.displayConfig().tagFontSize);
    m_tags->setNewTagText(m_model.newTagText());
}

// This can run on every edit of the body. It stays cheap because the section ignores an unchanged
// link list and leaves its field alone when the text is the same.
void FocusInspector::refreshLinks()
{
    m_links->setLinks(m_model.detectedLinks());
    m_links->setInput(m_model.linkInputText(), m_model.editingLinkSourceText(), m_model.showLinkInput(),
                      m_model.canSaveLinkInput());
}

// The widget tree itself is the record of the cells, so no separate list can go stale. Direct
// children come back in the order they were created, which is the order refreshAttachments
// compares with the model's names.
QList<FocusAudioCell *> FocusInspector::audioCells() const
{
    return m_audioList->findChildren<FocusAudioCell *>(Qt::FindDirectChildrenOnly);
}

void FocusInspector::refreshAttachments()
{
    m_grid->refresh();
    const QStringList names = m_model.audioAttachments();
    QList<FocusAudioCell *> cells = audioCells();
    // Cells are kept while their names stay in the same places, so a transcript opened
    // by the user stays open.
    QStringList shown;
    for (FocusAudioCell *cell : cells)
        shown.append(cell->name());
    // Order counts as well as content. With cells a and b shown, the names a, b keep both cells,
    // while b, a or a, b, c rebuild them all, which closes any open transcript.
    if (shown != names) {
        // The old cells are deleted at once, not later, so that the next audioCells() call finds
        // only the new ones.
        qDeleteAll(cells);
        for (const QString &name : names) {
            auto *cell = new FocusAudioCell(name, m_audioList);
            connect(cell, &FocusAudioCell::toggleRequested, &m_model, &FocusMemoEditorModel::toggleAudio);
            // The signal carries two values and the model's seek takes three, hence the lambda.
            // With the model as context object, the connection ends when the model is destroyed.
            connect(cell, &FocusAudioCell::seekRequested, &m_model,
                    [model = &m_model](double fraction, const QString &file) { model->seekAudio(fraction, file, true); });
            connect(cell, &FocusAudioCell::downloadRequested, this, &FocusInspector::downloadAttachment);
            connect(cell, &FocusAudioCell::revealRequested, this, &FocusInspector::revealAttachment);
            connect(cell, &FocusAudioCell::removeRequested, &m_model, &FocusMemoEditorModel::removeAttachment);
            m_audioLayout->addWidget(cell);
        }
    }
    // The cells are looked up again because the earlier list holds deleted pointers after a
    // rebuild. Kept cells get their title here too, as it may change while the file name does not.
    for (FocusAudioCell *cell : audioCells())
        cell->setTitle(m_model.audioRowTitle(cell->name()));
    // A hidden list takes no space, so an empty one leaves no gap above the card.
    m_audioList->setVisible(!names.isEmpty());
    // Freshly made cells know nothing yet about playback or transcripts, so this has to follow the
    // rebuild.
    refreshPlayback();
}

void FocusInspector::refreshPlayback()
{
    const std::optional<QString> &playing = m_model.playingAudio();
    const QString timeText = m_model.audioTimeText();
    for (FocusAudioCell *cell : audioCells()) {
        // With nothing playing the optional is empty and equals no name, so each cell is told it
        // is not playing.
        const bool isPlaying = playing == cell->name();
        // Progress and time belong to the one current file, yet every cell receives them; the flag
        // tells a cell whether they concern it.
        cell->setPlayback(isPlaying, m_model.audioProgress(), timeText);
        // A lookup with constFind tells a file without a transcript from one whose transcript is
        // empty: the first gives nullopt, the second a value. The playback time goes only to the
        // cell that is playing.
        const auto transcript = m_model.audioTranscripts().constFind(cell->name());
        cell->setTranscript(transcript == m_model.audioTranscripts().constEnd()
                                ? std::nullopt
                                : std::optional<AudioTranscript>(*transcript),
                            isPlaying ? std::optional<double>(m_model.audioCurrentTime()) : std::nullopt);
    }
}

// Without a message the label is hidden as well as emptied, so it leaves no blank line in the
// column.
void FocusInspector::refreshStatus()
{
    const std::optional<QString> &message = m_model.focusError();
    m_status->setText(message.value_or(QString()));
    m_status->setVisible(message.has_value());
}

void FocusInspector::importAttachments()
{
    // The top-level window is passed as the dialog's owner. An empty list means nothing was
    // picked, and the model is then not called.
    const QStringList paths = m_picker(window());
    if (!paths.isEmpty())
        m_model.importAttachments(paths);
}

void FocusInspector::downloadAttachment(const QString &name)
{
    // The source is checked before any dialog appears, so the user is not asked for a place when
    // there is nothing to copy.
    const std::optional<QString> source = m_model.downloadSource(name);
    if (!source)
        return;
    SaveFileRequest request;
    request.title = QStringLiteral("下载音频");
    request.proposedName = m_model.suggestedDownloadName(name);
    // The filter comes from the stored name's last extension: for "memo.m4a" the suffix is "m4a"
    // and the filter reads "M4A (*.m4a)". A name without an extension sets neither filter nor
    // default suffix.
    const QString suffix = QFileInfo(name).suffix();
    if (!suffix.isEmpty()) {
        request.nameFilter = suffix.toUpper() + QStringLiteral(" (*.") + suffix + QStringLiteral(")");
        request.defaultSuffix = suffix;
    }
    // The answer comes through a callback, by which time the editor may have closed. The guarded
    // pointer turns null once the model is gone, and an empty target means no place was chosen;
    // either way nothing is written.
    SaveFileChooser::shared().choose(
        window(), request, [model = QPointer<FocusMemoEditorModel>(&m_model), name](std::optional<SaveTarget> target) {
            if (model && target)
                model->downloadAttachment(name, *target);
        });
}

void FocusInspector::openAttachment(const QString &name)
{
    // A name that could lead out of the day folder is treated as missing.
    const std::optional<QString> path = m_model.attachmentFilePath(name);
    if (!path)
        return;
    // A program is shown in its folder instead, with a notice in the status line.
    if (const std::optional<QString> notice = AttachmentOpener::open(*path, window()))
        m_model.showNotice(*notice);
}

void FocusInspector::revealAttachment(const QString &name)
{
    // Revealing uses the same path lookup as opening, so a name the model refuses does nothing
    // here either.
    if (const std::optional<QString> path = m_model.attachmentFilePath(name))
        AttachmentOpener::reveal(*path);
}

void FocusInspector::paintEvent(QPaintEvent *)
{
    // The temporary painter ends with this statement, so the tint is finished before the event
    // returns.
    QPainter(this).fillRect(rect(), DS::Colors::withOpacity(DS::Colors::elevatedBackground(), 0.15));
}
