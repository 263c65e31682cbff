#pragma once

#include <QWidget>
#include <functional>

// The Markdown quick reference shown in a popup over an editor: sixteen syntax items and
// a scrolling list of worked examples. Clicking an example hands its snippet to the host,
// which inserts it; the sheet itself stays as it is.
class MarkdownCheatsheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 440;
    static constexpr int contentHeight = 540;
    static constexpr int padding = 16;

    explicit MarkdownCheatsheet(std::function<void(const QString &snippet)> onInsert, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeQuickReference();
    QWidget *makeExampleList();

    std::function<void(const QString &)> m_onInsert;
};
