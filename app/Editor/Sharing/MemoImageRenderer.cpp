#include "Editor/Sharing/MemoImageRenderer.h"

#include "Core/Extensions/Logger.h"
#include "Core/TextStats.h"
#include "Editor/Sharing/ExportView.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>

namespace {

// 144 dots per inch in dots per metre.
constexpr int dotsPerMeter = 5669;

} // namespace

bool MemoImageRenderer::isSurelyTooTall(const MemoImageContent &content, int width)
{
    ExportView view(content, TextStats::meaningfulCount(content.bodyText));
    view.resize(width, 800);
    return view.leastHeightForWidth(width) > maximumHeight;
}

MemoImageRenderer::Result MemoImageRenderer::render(const MemoImageContent &content, int width)
{
    ExportView view(content, TextStats::meaningfulCount(content.bodyText));
    // Never shown: showing a window would close the popup asking for the image.
    view.resize(width, 800);

    // The first height can change once the body has its width (a table fits its columns
    // to it), so the view is measured again at that height. Each height is checked
    // before the view takes it.
    const int first = view.heightForWidth(width);
    if (first > maximumHeight)
        return {{}, Failure::tooTall};
    view.resize(width, std::max(first, 1));
    const int height = std::max({first, view.heightForWidth(width), 1});
    if (height > maximumHeight)
        return {{}, Failure::tooTall};
    view.resize(width, height);

    QImage image(width * pixelsPerPoint, height * pixelsPerPoint, QImage::Format_RGBA8888);
    if (image.isNull()) {
        qCCritical(Logger::app) << "memo image: no bitmap of" << width * pixelsPerPoint << "by"
                                << height * pixelsPerPoint;
        return {{}, Failure::noBitmap};
    }
    image.setDevicePixelRatio(pixelsPerPoint);
    image.fill(Qt::transparent);
    view.render(&image);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return {image, Failure::none};
}

QByteArray MemoImageRenderer::pngData(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        qCCritical(Logger::app) << "memo image: PNG encoding failed:" << writer.errorString();
        return {};
    }
    return data;
}
