#pragma once

#include "Core/Storage/StorageClock.h"
#include "Import/FlomoImportedMemo.h"

#include <QList>
#include <QString>
#include <utility>

// Reads the memos of a flomo export page. Pure apart from the clock, which gives the
// moment of a memo whose time cannot be read.
class FlomoPageParser {
public:
    explicit FlomoPageParser(StorageClock clock = systemClock());

    // Every memo of the page, in page order; never fails.
    QList<FlomoImportedMemo> parse(const QString &page) const;

    // The moment and "HH:mm" a time text names; the present moment and "00:00" when no
    // known form reads it.
    std::pair<QDateTime, QString> parseTime(const QString &text) const;

    // From each "<div class="memo">" to the next; text before the first is ignored.
    static QStringList memoBlocks(const QString &page);
    // The export's thirteen named entities; every other entity stays as written.
    static QString decodeEntities(const QString &text);
    // The content's tags: its tag links, else each "#word" of its text outside elements
    // and entities.
    static QStringList tagsOfContent(const QString &contentHtml);

private:
    std::optional<FlomoImportedMemo> parseBlock(const QString &block) const;

    StorageClock m_clock;
};
