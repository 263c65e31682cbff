#pragma once

#include <QString>

// The fields a caller names when it shows a memo body.
struct MarkdownRenderOptions {
    double baseFontSize = 14;
    // The memo image export: no buttons, nothing scrolls sideways, code wraps, diagrams
    // come from prepared snapshots, table columns share the content width equally.
    bool isStaticImage = false;
    double staticImageContentWidth = 600;
    QString highlightKeyword;

    friend bool operator==(const MarkdownRenderOptions &, const MarkdownRenderOptions &) = default;
};
