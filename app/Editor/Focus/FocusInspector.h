#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class DSButton;
class FocusAttachmentGrid;
class FocusAudioCell;
class FocusLinkSection;
class FocusMemoEditorModel;
class FocusRecordingCard;
class FocusTagSection;
class PlainLabel;
class QVBoxLayout;

// The focus editor's right-hand column, over its model: tags, links, the non-audio
// attachments with their add button, the audio attachments and the recording card, the
// status line, and the AI entry when a rewrite can be offered. Picking, downloading,
// opening and revealing files happen here; everything they change goes to the model.
class FocusInspector : public QWidget {
    Q_OBJECT
public:
    // Returns the local files the user picked (none when cancelled). Replaced in tests.
    using FilePicker = std::function<QStringList(QWidget *window)>;

    // `offersRewrite`: whether the AI entry is shown (AI settings and a rewrite sheet exist).
    FocusInspector(FocusMemoEditorModel &model, bool offersRewrite, QWidget *parent = nullptr);

    void setFilePicker(FilePicker picker) { m_picker = std::move(picker); }

    FocusTagSection *tagSection() const { return m_tags; }
    FocusLinkSection *linkSection() const { return m_links; }
    DSButton *addAttachmentButton() const { return m_addAttachment; }
    FocusAttachmentGrid *attachmentGrid() const { return m_grid; }
    QList<FocusAudioCell *> audioCells() const;
    // Null without a recorder.
    FocusRecordingCard *recordingCard() const { return m_recordingCard; }
    PlainLabel *statusLine() const { return m_status; }
    DSButton *aiButton() const { return m_ai; }

    // Asks where to save a copy of the attachment and hands the place to the model.
    void downloadAttachment(const QString &name);
    void openAttachment(const QString &name);
    void revealAttachment(const QString &name);

Q_SIGNALS:
    void rewriteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *divider();
    void importAttachments();
    void refreshTags();
    void refreshLinks();
    void refreshAttachments();
    void refreshPlayback();
    void refreshStatus();

    FocusMemoEditorModel &m_model;
    FilePicker m_picker;
    FocusTagSection *m_tags;
    FocusLinkSection *m_links;
    DSButton *m_addAttachment;
    FocusAttachmentGrid *m_grid;
    QWidget *m_audioList;
    QVBoxLayout *m_audioLayout;
    FocusRecordingCard *m_recordingCard = nullptr;
    PlainLabel *m_status;
    DSButton *m_ai = nullptr;
};
