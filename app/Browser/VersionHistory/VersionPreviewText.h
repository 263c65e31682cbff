#pragma once

#include <QHash>
#include <QTextEdit>

// The previewed version's body: plain text shown as written (no Markdown, no HTML), in the
// reading font, selectable with the pointer, wrapped at the width it is given wherever a line
// must break, a long link or address included, and as tall as its lines: the page around it
// scrolls, never sideways.
class VersionPreviewText : public QTextEdit {
public:
    explicit VersionPreviewText(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Heights measured for the text shown, by width.
    mutable QHash<int, int> m_heights;
};
