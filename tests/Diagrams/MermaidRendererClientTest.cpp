#include "Diagrams/MermaidRendererClient.h"
#include "MermaidTestPages.h"
#include "MermaidTestWait.h"
#include "support/ManualScheduler.h"
#include "support/TempRoot.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

MermaidRenderRequest mermaidClientTestRequest(const QString &source)
{
    MermaidRenderRequest request;
    request.source = source;
    request.width = 300;
    request.scale = 1;
    return request;
}

// What the client handed back for one request: nothing yet, then an answer or none.
using MermaidClientTestOutcome = std::optional<std::optional<MermaidRenderResult>>;

MermaidRendererClient::Done mermaidClientTestInto(MermaidClientTestOutcome &outcome)
{
    return [&outcome](const std::optional<MermaidRenderResult> &result) { outcome = result; };
}

} // namespace

// Requests wait their turn and come back in order; one nobody wants any more when its turn
// comes is never sent, and its caller hears nothing came of it.
TEST(MermaidRendererClientTest, AnswersEachRequestInTurnAndSendsNoneNoLongerWanted)
{
    MermaidTestPages pages;
    ManualScheduler clock;
    MermaidRendererClient client(QStringLiteral(ZAVELO_DIAGRAM_RENDERER), clock.scheduler(), {});
    client.setPagesFolder(pages.path());
    std::vector<QString> order;
    MermaidClientTestOutcome first;
    MermaidClientTestOutcome dropped;
    MermaidClientTestOutcome last;
    const auto recording = [&order](const char *name, MermaidClientTestOutcome &into) {
        return [&order, name, &into](const std::optional<MermaidRenderResult> &result) {
            order.push_back(QString::fromLatin1(name));
            into = result;
        };
    };
    client.render(mermaidClientTestRequest(QStringLiteral("post:甲")), {}, recording("first", first));
    client.render(mermaidClientTestRequest(QStringLiteral("post:乙")), [] { return false; }, recording("dropped", dropped));
    client.render(mermaidClientTestRequest(QStringLiteral("post:丙")), [] { return true; }, recording("last", last));
    ASSERT_TRUE(QTest::qWaitFor([&] { return last.has_value(); }, mermaidTestRenderLimit));

    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("dropped"), QStringLiteral("last")}));
    ASSERT_TRUE(first->has_value());
    EXPECT_EQ((*first)->svg, QStringLiteral("<svg>post:甲</svg>"));
    EXPECT_FALSE(dropped->has_value());
    ASSERT_TRUE(last->has_value());
    EXPECT_EQ((*last)->svg, QStringLiteral("<svg>post:丙</svg>"));
}

// A renderer that cannot start, ends, writes something else or never answers fails the one
// request it had; the next request gets a renderer of its own.
TEST(MermaidRendererClientTest, AFailingRendererFailsItsRequestAndTheNextGetsANewOne)
{
    MermaidTestPages pages;
    TempRoot scripts;
    const struct { const char *what; QByteArray script; bool silent = false; } renderers[] = {
        {"cannot start", QByteArray()},
        {"ends at once", "#!/bin/sh\nexit 3\n"},
        {"writes something else", "#!/bin/sh\nprintf 'Content-Type: text/plain\\n\\nhello'\nexec sleep 600\n"},
        {"writes a frame that is no answer", "#!/bin/sh\nprintf '\\000\\000\\000\\003abc'\nexec sleep 600\n"},
        {"never answers", "#!/bin/sh\nexec sleep 600\n", true},
    };
    for (const auto &renderer : renderers) {
        SCOPED_TRACE(renderer.what);
        const QString program = scripts.filePath(QString::fromLatin1(renderer.what).replace(QLatin1Char(' '), QLatin1Char('-')));
        if (!renderer.script.isEmpty()) {
            scripts.write(QFileInfo(program).fileName(), renderer.script);
            QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        ManualScheduler clock;
        MermaidRendererClient client(program, clock.scheduler(), {});
        client.setPagesFolder(pages.path());
        MermaidClientTestOutcome failed;
        client.render(mermaidClientTestRequest(QStringLiteral("post:甲")), {}, mermaidClientTestInto(failed));
        // Longer than any page may take: a renderer still silent then is given up.
        if (renderer.silent)
            clock.advance(MermaidRendererClient::Timing().answerLimit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return failed.has_value(); }, 20000));
        EXPECT_FALSE(failed->has_value());

        client.setProgram(QStringLiteral(ZAVELO_DIAGRAM_RENDERER));
        client.setPagesFolder(pages.path());
        MermaidClientTestOutcome next;
        client.render(mermaidClientTestRequest(QStringLiteral("post:乙")), {}, mermaidClientTestInto(next));
        ASSERT_TRUE(QTest::qWaitFor([&] { return next.has_value(); }, mermaidTestRenderLimit));
        ASSERT_TRUE(next->has_value());
        EXPECT_EQ((*next)->svg, QStringLiteral("<svg>post:乙</svg>"));
    }
}

// Without a request for a while the renderer ends, giving its memory back; the next diagram
// starts it again.
TEST(MermaidRendererClientTest, AnIdleRendererEndsAndTheNextRequestStartsItAgain)
{
    MermaidTestPages pages;
    ManualScheduler clock;
    MermaidRendererClient client(QStringLiteral(ZAVELO_DIAGRAM_RENDERER), clock.scheduler(), {});
    client.setPagesFolder(pages.path());
    for (const char *source : {"post:甲", "post:乙"}) {
        MermaidClientTestOutcome outcome;
        client.render(mermaidClientTestRequest(QString::fromUtf8(source)), {}, mermaidClientTestInto(outcome));
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, mermaidTestRenderLimit)) << source;
        ASSERT_TRUE(outcome->has_value()) << source;
        EXPECT_TRUE(client.isRendererRunning()) << source;
        clock.advance(MermaidRendererClient::Timing().idleEnd - 1ms);
        EXPECT_TRUE(client.isRendererRunning()) << source;
        clock.advance(1ms);
        EXPECT_FALSE(client.isRendererRunning()) << source;
    }
}
