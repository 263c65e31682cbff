#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

struct VersionEntry;

// One row of the version list: the version's time, the check mark of the chosen version at
// the right edge, and below them the body's first two lines, wrapped at the row's width
// wherever a line must break (inside a long link or address too); a second line that does
// not hold the rest ends in an ellipsis. The row is as wide as the list gives it, its height
// follows from that width; fonts and colours are read as it paints. Clicks go through to the
// list.
class VersionRowView : public QWidget {
public:
    VersionRowView(const VersionEntry &version, bool selected, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The body's lines as shown at `width`, the ellipsis included.
    QStringList bodyLines(int width) const;
    // Where the check mark is drawn; empty on a row not chosen.
    QRect checkRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QFont timeFont();
    static QFont bodyFont();

    QString m_time;
    // The body up to its second line break, its breaks made line separators.
    QString m_body;
    // Whether the body goes on past what m_body holds.
    bool m_bodyGoesOn = false;
    bool m_selected;
};
