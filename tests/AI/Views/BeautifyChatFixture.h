#pragma once

#include "AI/AIServiceFixture.h"
#include "AI/Views/BeautifyChatModel.h"

#include <memory>

// A rewrite chat aimed at the loopback server, with its callbacks and copies recorded and
// the copy confirmation on the manual clock.
class BeautifyChatFixture : public AIServiceFixture {
protected:
    static inline const QString original = QStringLiteral("今天 去了 公园\n看到 很多 花");

    BeautifyChatModel::Callbacks callbacks()
    {
        return {[this](const QString &text) { applied.append(text); }, [this] { ++cancels; }};
    }
    BeautifyChatModel::Environment environment()
    {
        return {clock.scheduler(), [this](const QString &text) { copies.append(text); }};
    }
    std::unique_ptr<BeautifyChatModel> makeModel(const AIConfig &config)
    {
        return std::make_unique<BeautifyChatModel>(original, config, callbacks(), environment());
    }

    // Waits for the running turn to end; wrap in ASSERT_TRUE.
    static bool turnEnds(const BeautifyChatModel &model)
    {
        return QTest::qWaitFor([&] { return !model.isProcessing(); }, 10000);
    }

    // The user message of the index-th request.
    QString sentMessage(qsizetype index) const
    {
        return sentBody(index)["messages"].toArray().last().toObject()["content"].toString();
    }

    QStringList applied;
    int cancels = 0;
    QStringList copies;
};
