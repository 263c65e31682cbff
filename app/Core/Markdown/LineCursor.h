#pragma once

#include <QByteArrayView>
#include <QStringView>

// Walks the lines of a text (QStringView) or of its UTF-8 bytes (QByteArrayView) as views
// into it. Only line feeds separate lines: a carriage return stays part of its line. A text
// of n line feeds has n + 1 lines, so both walks meet the same lines.
template <typename View>
class LineCursor {
public:
    explicit LineCursor(View text) : m_text(text) { moveTo(0); }

    bool atEnd() const { return m_start > m_text.size(); }
    // Where the current line starts in the text.
    qsizetype start() const { return m_start; }
    View line() const { return m_text.sliced(m_start, m_end - m_start); }
    void next() { moveTo(m_end + 1); }

private:
    static qsizetype lineFeed(QStringView text, qsizetype from) { return text.indexOf(QLatin1Char('\n'), from); }
    static qsizetype lineFeed(QByteArrayView bytes, qsizetype from) { return bytes.indexOf('\n', from); }

    void moveTo(qsizetype start)
    {
        m_start = start;
        if (atEnd())
            return;
        const qsizetype feed = lineFeed(m_text, start);
        m_end = feed < 0 ? m_text.size() : feed;
    }

    View m_text;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
};
