#pragma once

#include <QByteArray>
#include <optional>

// The messages between the application and its diagram renderer, over a pipe: each is its
// length as four bytes, most significant first, then that many bytes.
class MermaidFrameStream
{
public:
    // More than any picture needs (a 600-point diagram 16,384 pixels tall): a longer frame
    // means the other end writes something else.
    static constexpr qsizetype maximumFrame = 64 * 1024 * 1024;

    static QByteArray frame(const QByteArray &payload);

    // Takes bytes as they were read.
    void append(const QByteArray &bytes);
    // The next whole frame's payload, if one has arrived.
    std::optional<QByteArray> takeFrame();
    // Whether a header announced more than `maximumFrame`: nothing is read after it.
    bool isCorrupt() const { return m_corrupt; }

private:
    QByteArray m_buffer;
    bool m_corrupt = false;
};
