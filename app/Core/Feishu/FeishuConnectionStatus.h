#pragma once

#include <QString>

// The bridge's connection state as the settings tab shows it; `text` only for `error`.
struct FeishuConnectionStatus {
    enum class Kind { error, disconnected, connecting, connected };

    Kind kind = Kind::disconnected;
    QString text;

    static FeishuConnectionStatus error(const QString &text) { return {Kind::error, text}; }
    static FeishuConnectionStatus disconnected() { return {Kind::disconnected, {}}; }
    static FeishuConnectionStatus connecting() { return {Kind::connecting, {}}; }
    static FeishuConnectionStatus connected() { return {Kind::connected, {}}; }

    bool operator==(const FeishuConnectionStatus &other) const = default;
};
