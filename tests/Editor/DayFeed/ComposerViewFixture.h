#pragma once

#include "ComposerFixture.h"
#include "DesignSystem/DSTheme.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/ViewModel/ManualExecutor.h"
#include "support/PrivateUserDefaults.h"

#include <QTest>
#include <QUrl>

// The composer's widgets over the composer fixture's model, in a window of their own; their
// background work waits in `pool` until the test releases it, the open dialog answers with
// `picked`.
class ComposerViewTest : public ComposerTest {
protected:
    ManualExecutor pool;
    QList<QUrl> picked;
    int pickerOpenings = 0;
    QWidget window;
    ComposerView *view = nullptr;

    void SetUp() override
    {
        usePrivateUserDefaults();
        DS::Theme::store(DS::Theme::morning);
        ComposerTest::SetUp();
    }
    void TearDown() override { DS::Theme::store(DS::Theme::morning); }

    ComposerView &shownView()
    {
        ComposerView::Setup setup;
        setup.executor = &pool;
        setup.picker = [this](QWidget *) {
            ++pickerOpenings;
            return picked;
        };
        setup.clock = clock.clock();
        view = new ComposerView(*composer, setup, &window);
        window.resize(720, 420);
        view->setGeometry(0, 0, 720, 420);
        view->setContainerHeight(420);
        window.show();
        view->show();
        return *view;
    }

    // A new composer whose recorder is a `Recorder` (a kind of the fake, in `recorder` too),
    // shown in an active window.
    template <typename Recorder>
    Recorder &shownComposerWith()
    {
        delete view;
        view = nullptr;
        ComposerSeams withRecorder = seams();
        withRecorder.recordingController = [this](QObject *parent) { return recorder = new Recorder(parent); };
        composer = makeComposer(std::move(withRecorder));
        shownView();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return static_cast<Recorder &>(*recorder);
    }

    // Releases the view's background work and delivers its results.
    void settleView()
    {
        for (int i = 0; i < 3; ++i) {
            pool.runAll();
            QCoreApplication::processEvents();
            settleComposer();
        }
    }

    // A file outside the data root, as the user would pick or drop it.
    QString outsideFile(const QString &name, const QByteArray &bytes = "bytes") const
    {
        root.write(QStringLiteral("outside/") + name, bytes);
        return root.path() + QStringLiteral("/outside/") + name;
    }
};
