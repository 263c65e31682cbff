#pragma once

#include "AI/Records/AIConfig.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>

// The composer's AI writing help: one chat request per operation, each with its own fixed
// instructions. Every operation finishes with the model's answer (untrimmed) or with the
// request's error, whose description is the text for the user ("AI 未配置，请在设置中填写
// API Key", "请求超时，请检查网络后重试", …). The futures may finish on any thread.
class WritingAssistant {
public:
    virtual ~WritingAssistant() = default;

    virtual QFuture<QString> organize(const QString &text) = 0;
    virtual QFuture<QString> polish(const QString &text) = 0;
    virtual QFuture<QString> expand(const QString &text) = 0;
    virtual QFuture<QString> summarize(const QString &text) = 0;
    virtual QFuture<QString> translate(const QString &text) = 0;
    // A short greeting written from a line describing today.
    virtual QFuture<QString> greeting(const QString &dateInfo) = 0;
};

// Builds an assistant for the given settings; the composer makes one per action.
using WritingAssistantFactory = std::function<std::unique_ptr<WritingAssistant>(const AIConfig &config)>;
