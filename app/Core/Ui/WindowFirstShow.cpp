#include "Core/Ui/WindowFirstShow.h"

#include "Core/Concurrency/DedicatedThread.h"
#include "Core/Ui/PendingModalBlock.h"

#include <QBackingStore>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <utility>

namespace {

constexpr qsizetype pageBytes = 4096;

} // namespace

WindowFirstShow::WindowFirstShow(QObject *parent) : QObject(parent) {}

WindowFirstShow::~WindowFirstShow()
{
    m_touch.waitForFinished();
}

void WindowFirstShow::show(QWidget *window)
{
    if (m_preparing)
        return;
    m_window = window;
    if (std::exchange(m_shownOnce, true)) {
        m_window->show();
        return;
    }
    // The native window, and with it the backing store. Not winId(): it marks a dialog native,
    // and Qt then turns every child of the window the dialog is opened over into a native
    // window too, which stops repainting once that window composes a diagram's web view.
    m_window->createWinId();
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
    m_preparing = true;
    m_window->installEventFilter(this);
    m_touch = DedicatedThread::run([bits, size] {
                  for (qsizetype offset = 0; offset < size; offset += pageBytes)
                      bits[offset] = 0;
              }).future;
    connect(&m_touchWatcher, &QFutureWatcherBase::finished, this, &WindowFirstShow::showPrepared,
            Qt::UniqueConnection);
    m_touchWatcher.setFuture(m_touch);
}

void WindowFirstShow::open(QDialog *dialog)
{
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setResult(0);
    auto *firstShow = new WindowFirstShow(dialog);
    firstShow->show(dialog);
    if (firstShow->isPreparing())
        firstShow->m_modalBlock = std::make_unique<PendingModalBlock>(*dialog);
}

bool WindowFirstShow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_preparing && watched == m_window && event->type() == QEvent::HideToParent) {
        m_window.clear();
        m_modalBlock.reset();
    }
    return QObject::eventFilter(watched, event);
}

void WindowFirstShow::showPrepared()
{
    m_preparing = false;
    // The dialog blocks its windows itself from its show on.
    const std::unique_ptr<PendingModalBlock> block = std::move(m_modalBlock);
    if (!m_window)
        return;
    m_window->removeEventFilter(this);
    m_window->show();
}
