#pragma once

#include <QWidget>

class DSSpinner;

// "正在导出…" with a turning spinner over the card an image export started from, in the look of
// the card's copied toast: a dark capsule centred 10 points below the card's top edge,
// following its width. Takes no clicks. It lasts while the image is made: whoever started the
// export deletes it.
class ExportProgressToast : public QWidget {
    Q_OBJECT
public:
    static constexpr int topSpacing = 10;

    explicit ExportProgressToast(QWidget *host);

    QString text() const;
    DSSpinner *spinner() const { return m_spinner; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QFont textFont() const;

    QWidget *m_host;
    DSSpinner *m_spinner;
};
