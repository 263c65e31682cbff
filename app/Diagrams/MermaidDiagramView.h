#pragma once

#include <QUrl>
#include <QWebEngineView>
#include <functional>
#include <optional>

class QWebChannel;

// A web view showing one diagram from the bundled pages. It reloads only when the source
// changes, reports the page's content height, and lets every click and wheel event through to
// the card beneath.
class MermaidDiagramView : public QWebEngineView
{
    Q_OBJECT
public:
    static constexpr double maximumHeight = 20000;

    explicit MermaidDiagramView(QWidget *parent);

    void setCode(const QString &code);
    void setOnRenderedHeight(std::function<void(double)> action);
    // A message posted by the page: a positive height, or the rendered SVG.
    void receiveMessage(const QString &name, const QVariant &body);

    int loadCount() const { return m_loadCount; }
    QUrl loadedPage() const { return m_loadedPage; }

private:
    void loadPage(const QUrl &page, const char *global, const QString &value);

    std::optional<QString> m_lastCode;
    std::function<void(double)> m_onRenderedHeight;
    QWebChannel *m_channel = nullptr;
    int m_loadCount = 0;
    QUrl m_loadedPage;
};
