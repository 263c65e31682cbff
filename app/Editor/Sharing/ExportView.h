#pragma once

#include "DesignSystem/DSPalette.h"
#include "Editor/Sharing/MemoImageContent.h"

#include <QFont>
#include <QRectF>
#include <QWidget>

class MarkdownTextView;

// The fixed layout drawn into a memo image, never shown on a screen. The card layout puts
// the date and time above the body on white; the poster puts a large date, an accent bar,
// the body, tag chips and a footer with the product name and the word count on the theme's
// window colour. Sizes are the image's points; the width is the caller's, the height
// follows the content (height for width). Colours are those of the theme in force when the
// view is built.
class ExportView : public QWidget {
    Q_OBJECT

public:
    // The width every image is laid out at.
    static constexpr int layoutWidth = 640;

    ExportView(const MemoImageContent &content, int wordCount, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The height for `width` with every diagram that has no snapshot yet counted as nothing:
    // the least the image takes, whatever those diagrams turn out to be.
    int leastHeightForWidth(int width);

    // The texts drawn besides the body.
    const QString &headerText() const { return m_headerText; }
    const QString &dayText() const { return m_dayText; }
    const QString &weekMonthText() const { return m_weekMonthText; }
    const QString &wordCountText() const { return m_wordCountText; }
    const QStringList &visibleTags() const { return m_visibleTags; }

    // The body's frame for the view's current width.
    QRectF bodyFrame() const { return layoutFor(width()).body; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Positions for one width, top to bottom.
    struct Layout {
        double firstBaseline = 0; // card header, or poster date row
        QRectF accentBar;         // poster
        QRectF body;
        double tagRowTop = -1; // poster; -1 without visible tags
        double footerTop = 0;  // poster
        double height = 0;
    };

    Layout layoutFor(int width) const;
    void paintCard(QPainter &painter, const Layout &layout);
    void paintPoster(QPainter &painter, const Layout &layout);
    void paintTagRow(QPainter &painter, double top);
    void paintFooter(QPainter &painter, double top);

    MemoImageStyle m_style;
    QString m_headerText;
    QString m_dayText;
    QString m_weekMonthText;
    QStringList m_visibleTags;
    QString m_productName;
    QString m_wordCountText;
    DS::Palette m_palette;
    QFont m_headerFont;
    QFont m_dayFont;
    QFont m_weekMonthFont;
    QFont m_chipFont;
    QFont m_productFont;
    QFont m_wordCountFont;
    MarkdownTextView *m_body;
};
