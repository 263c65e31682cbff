#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

// What a clipboard or a drag can offer with nothing in it to take: no formats at all (an X11
// clipboard whose owner has quit), only a type nobody knows, an empty text, and picture bytes
// that do not decode, as PNG (handed on as they are) and of another kind (converted first).
// Each offer makes a new QMimeData, as the clipboard takes over the one it is given.
namespace EmptyOffers {

struct Offer {
    const char *label;
    std::function<QMimeData *()> make;
};

inline const std::vector<Offer> &all()
{
    static const std::vector<Offer> offers{
        {"no formats at all", [] { return new QMimeData; }},
        {"only a type nobody knows",
         [] {
             auto *mime = new QMimeData;
             mime->setData(QStringLiteral("application/x-unknown-kind"), QByteArray("bytes"));
             return mime;
         }},
        {"an empty text",
         [] {
             auto *mime = new QMimeData;
             mime->setText(QString());
             return mime;
         }},
        {"PNG bytes that do not decode",
         [] {
             auto *mime = new QMimeData;
             mime->setData(QStringLiteral("image/png"), QByteArray("not a picture"));
             return mime;
         }},
        {"BMP bytes that do not decode",
         [] {
             auto *mime = new QMimeData;
             mime->setData(QStringLiteral("image/bmp"), QByteArray("BM not a picture"));
             return mime;
         }},
    };
    return offers;
}

// Whether the target took the drag as it entered, and the drop.
struct DropTaken {
    bool enter = false;
    bool drop = false;
};

// The offer dragged onto the middle of `target` and dropped there.
inline DropTaken dropAtCentre(QWidget *target, const Offer &offer)
{
    const std::unique_ptr<QMimeData> dragged(offer.make());
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    dropped.setAccepted(false);
    QCoreApplication::sendEvent(target, &dropped);
    return {enter.isAccepted(), dropped.isAccepted()};
}

} // namespace EmptyOffers
