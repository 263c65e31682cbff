/*
 * Packs messages for a byte pipe and cuts them out again at the other end. Bytes gather in one
 * buffer, and takeFrame removes one whole frame from its front, so it is called until it returns
 * nothing after each append.
 */
#include "Diagrams/Protocol/MermaidFrameStream.h"

#include <QtEndian>

namespace {

constexpr qsizetype mermaidFrameHeaderSize = 4;

} // namespace

QByteArray MermaidFrameStream::frame(const QByteArray &payload)
{
    QByteArray framed(mermaidFrameHeaderSize, Qt::Uninitialized);
    // A payload of 300 bytes gets the header 00 00 01 2C.
    qToBigEndian(quint32(payload.size()), framed.data());
    framed.append(payload);
    return framed;
}

void MermaidFrameStream::append(const QByteArray &bytes)
{
    if (!m_corrupt)
        m_buffer.append(bytes);
}

std::optional<QByteArray> MermaidFrameStream::takeFrame()
{
    if (m_corrupt || m_buffer.size() < mermaidFrameHeaderSize)
        return std::nullopt;
    const qsizetype length = qFromBigEndian<quint32>(m_buffer.constData());
    // Checked before waiting for the payload, so a huge length is never buffered for. The flag
    // stays set, as there is no telling where the next frame would begin.
    if (length > maximumFrame) {
        m_corrupt = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // With 10 bytes buffered and a length of 8, 12 are needed: the header stays in place and is
    // read again next time.
    if (m_buffer.size() < mermaidFrameHeaderSize + length)
        return std::nullopt;
    QByteArray payload = m_buffer.mid(mermaidFrameHeaderSize, length);
    m_buffer.remove(0, mermaidFrameHeaderSize + length);
    return payload;
}
