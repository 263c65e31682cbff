#include "Window/WindowFirstShow.h"

#include <QBackingStore>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <utility>

namespace {

constexpr qsizetype pageBytes = 4096;

} // namespace

WindowFirstShow::~WindowFirstShow()
{
    if (m_touch) {
        m_touch->wait();
        delete m_touch;
    }
}

void WindowFirstShow::show(QWidget *window)
{
    if (m_touch)
        return;
    m_window = window;
    if (std::exchange(m_shownOnce, true)) {
        m_window->show();
        return;
    }
    m_window->winId(); // the native window, and with it the backing store
    QBackingStore *store = m_window->backingStore();
    if (store)
        store->resize(m_window->size());
    // Raster platforms paint into an image; any other buffer is shown as it comes.
    auto *image = store ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
    if (!image || image->isNull()) {
        m_window->show();
        return;
    }
    // Nothing paints a hidden window, so the buffer is the thread's alone until it is shown.
    uchar *bits = const_cast<uchar *>(image->constBits());
    const qsizetype size = image->sizeInBytes();
    m_touch = QThread::create([bits, size] {
        for (qsizetype offset = 0; offset < size; offset += pageBytes)
            bits[offset] = 0;
    });
    connect(m_touch, &QThread::finished, this, &WindowFirstShow::showPrepared);
    m_touch->start();
}

void WindowFirstShow::showPrepared()
{
    // finished() comes just before the thread ends.
    m_touch->wait();
    delete std::exchange(m_touch, nullptr);
    if (m_window)
        m_window->show();
}
