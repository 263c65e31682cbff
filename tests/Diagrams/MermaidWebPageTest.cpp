#include "Diagrams/Engine/MermaidPages.h"
#include "Diagrams/Engine/MermaidWebPage.h"
#include "Diagrams/Engine/MermaidWebProfile.h"
#include "MermaidTestPages.h"
#include "MermaidTestWait.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <gtest/gtest.h>

// A diagram page reaches no server, whatever its content asks for: an image, a fetch and a
// navigation to a server on this machine all fail inside the page, and the server never
// sees a connection.
TEST(MermaidWebPageTest, PagesReachNoServerAndStayWhereTheyWereLoaded)
{
    MermaidTestPages pages;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (server.hasPendingConnections())
            server.nextPendingConnection()->deleteLater();
        ++connections;
    });
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());

    MermaidWebPage view(nullptr);
    QSignalSpy loaded(&view, &QWebEnginePage::loadFinished);
    view.scripts().insert(MermaidWebProfile::globalDefinition(MermaidPages::codeGlobal, QStringLiteral("<p>标签</p>")));
    view.load(MermaidPages::templateURL(QStringLiteral("mermaid"), QStringLiteral("html")));
    ASSERT_TRUE(loaded.wait(20000));
    const QUrl page = view.url();
    ASSERT_EQ(page.fileName(), QStringLiteral("mermaid.html"));

    view.runJavaScript(QStringLiteral(R"((() => {
  const image = new Image();
  image.onerror = () => { window.__imageFailed = true; };
  image.src = '%1/label.png';
  fetch('%1/data').then(() => { window.__fetched = 'answered'; }, () => { window.__fetched = 'refused'; });
  location.href = '%1/elsewhere.html';
})())")
                                   .arg(address));
    ASSERT_TRUE(mermaidTestWaitFor(
        [&] {
            return mermaidTestEvaluate(&view, QStringLiteral("window.__imageFailed === true && window.__fetched"))
                       .toString()
                == QStringLiteral("refused");
        },
        20000));
    // The refused navigation reports a failed load; the page keeps its address and document.
    ASSERT_TRUE(mermaidTestWaitFor([&] { return loaded.size() == 2; }, 20000));
    EXPECT_FALSE(loaded.last().first().toBool());
    EXPECT_EQ(view.url(), page);
    EXPECT_TRUE(mermaidTestEvaluate(&view, QStringLiteral("window.__imageFailed === true")).toBool());
    EXPECT_EQ(connections, 0);
}
