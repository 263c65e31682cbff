#pragma once

#include "Core/Extensions/RecencyCache.h"
#include "Editor/Markdown/MarkdownBlock.h"
#include "Editor/Markdown/StyledText.h"

#include <QList>
#include <QMutex>
#include <functional>
#include <optional>

// Parsed block lists and styled block texts, kept for the life of the process so that a
// body drawn again and again is parsed and styled once per distinct text. Two tables with
// their own limits, each forgetting its least recently used entry first. Lookups and
// stores are locked; nothing is built while the lock is held.
class MarkdownRenderCache {
public:
    static constexpr qsizetype maxBlockEntries = 240;
    static constexpr qsizetype maxAttributedEntries = 640;

    // The one cache every renderer uses.
    static MarkdownRenderCache &shared();

    MarkdownRenderCache();
    MarkdownRenderCache(const MarkdownRenderCache &) = delete;
    MarkdownRenderCache &operator=(const MarkdownRenderCache &) = delete;

    // The block list stored for exactly this text, or the builder's result, which is then
    // stored. Two callers that miss the same text together both build; the later store wins.
    QList<MarkdownBlock> blocks(const QString &key, const std::function<QList<MarkdownBlock>()> &build);

    // The styled text stored for (text, colour key), or nothing; a miss changes nothing.
    std::optional<StyledText> attributed(const QString &text, const QString &colorKey);
    void storeAttributed(const StyledText &styled, const QString &text, const QString &colorKey);

    qsizetype blockEntryCount() const;
    qsizetype attributedEntryCount() const;
    bool containsBlocks(const QString &key) const;
    bool containsAttributed(const QString &text, const QString &colorKey) const;
    // Keys least recently used first.
    QStringList blockKeysByRecency() const;
    QStringList attributedKeysByRecency() const;

    // The styled-text key: text, U+001F, "color:", colour key.
    static QString attributedKey(const QString &text, const QString &colorKey);

private:
    mutable QMutex m_lock;
    RecencyCache<QList<MarkdownBlock>> m_blocks;
    RecencyCache<StyledText> m_attributed;
};
