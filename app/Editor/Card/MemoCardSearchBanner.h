#pragma once

#include <QWidget>

class MemoCardModel;
class QLabel;

// The box over a card's body during a global search: the search index's snippet with its
// hits marked, or the memo's matching tags when there is no snippet. Selectable.
class MemoCardSearchBanner : public QWidget {
    Q_OBJECT
public:
    explicit MemoCardSearchBanner(MemoCardModel *model, QWidget *parent = nullptr);

    void refresh();

    QLabel *textLabel() const { return m_text; }
    // The banner's text as rich text: hits on a light accent background.
    static QString highlightedHtml(const QString &text, const QString &query);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MemoCardModel *m_model;
    QLabel *m_icon;
    QLabel *m_text;
    QString m_shownKey;
};
