/*
 * Turns a diagram into a PNG by loading it in a web page without a view and having the page draw
 * itself onto a canvas. The work runs as a chain of asynchronous steps: render loads the page,
 * checkReady polls it, becomeReady and measure settle its height, draw starts the canvas script
 * and awaitDrawing polls for the result. Messages from the page arrive alongside in receive, and
 * can end the first polling early. The chain ends in finish, which drops the page and hands over
 * the picture with the height and SVG the page reported.
 */
#include "Diagrams/Engine/MermaidPageRenderer.h"

#include "Diagrams/Engine/MermaidMessageBridge.h"
#include "Diagrams/Engine/MermaidPages.h"
#include "Diagrams/Engine/MermaidWebPage.h"
#include "Diagrams/Engine/MermaidWebProfile.h"

#include <QPointer>
#include <QWebChannel>
#include <QWebEngineScriptCollection>
#include <algorithm>

namespace {

// The diagram itself has appeared.
const auto mermaidDiagramDrawnScript = QStringLiteral(
    "(() => { const s = document.querySelector('#diagram svg'); "
    "return !!s && s.getBoundingClientRect().height > 10; })()");
// The diagram has appeared, or an error text shows in its place.
const auto mermaidContentShownScript = QStringLiteral(
    "(() => { const s = document.querySelector('#diagram svg'); "
    "return (!!s && s.getBoundingClientRect().height > 10) || !!document.querySelector('.wrap pre'); })()");
// Null, when the page has no `.wrap`, makes measure use the fallback height.
const auto mermaidPictureHeightScript = QStringLiteral(
    "(() => { const w = document.querySelector('.wrap'); "
    "return w ? w.getBoundingClientRect().height : null; })()");
// Null while the drawing is under way and a string once it has ended; awaitDrawing tells the two
// apart by type.
const auto mermaidPictureResultScript = QStringLiteral("window.__zaveloSnapshot");

// Draws what `.wrap` shows onto a width x height canvas at the given scale and leaves a PNG
// data URL (or "" on failure) in window.__zaveloSnapshot: `#diagram svg`, placed as it sits
// inside `.wrap`; without an SVG, the error text a page shows instead (`.wrap pre`), line by
// line where and as the page shows it, over the box `.wrap` draws around it.
QString mermaidPictureDrawScript(int width, double height, double scale)
{
    // The result is cleared first so that polling cannot pick up an older one. Height is rounded
    // up so the last partial row of pixels is kept: 200.25 at scale 2 gives 401 rows. The SVG
    // branch ends only when its image has loaded, after the script itself has returned. Seventeen
    // significant digits carry the doubles into the script without loss.
    return QStringLiteral(R"((() => {
  window.__zaveloSnapshot = null;
  const wrap = document.querySelector('.wrap');
  const origin = wrap ? wrap.getBoundingClientRect() : { left: 0, top: 0 };
  const canvas = document.createElement('canvas');
  canvas.width = Math.round(%1 * %3); canvas.height = Math.ceil(%2 * %3);
  const context = canvas.getContext('2d');
  context.scale(%3, %3);
  const finish = () => {
    try { window.__zaveloSnapshot = canvas.toDataURL('image/png'); }
    catch (error) { window.__zaveloSnapshot = ''; }
  };
  const svg = document.querySelector('#diagram svg');
  if (!svg) {
    const text = document.querySelector('.wrap pre');
    if (!text) { window.__zaveloSnapshot = ''; return; }
    const box = getComputedStyle(wrap);
    const border = parseFloat(box.borderTopWidth) || 0;
    const outline = new Path2D();
    outline.roundRect(border / 2, border / 2, origin.width - border, origin.height - border,
                      parseFloat(box.borderTopLeftRadius) || 0);
    context.fillStyle = box.backgroundColor;
    context.fill(outline);
    if (border > 0) {
      context.lineWidth = border;
      context.strokeStyle = box.borderTopColor;
      context.stroke(outline);
    }
    const style = getComputedStyle(text);
    context.font = [style.fontStyle, style.fontWeight, style.fontSize, style.fontFamily].join(' ');
    context.fillStyle = style.color;
    context.textBaseline = 'middle';
    // The lines as the page laid them out, wrapped where it wrapped them.
    const lines = [];
    const range = document.createRange();
    const walker = document.createTreeWalker(text, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      let offset = 0;
      for (const character of node.data) {
        range.setStart(node, offset);
        range.setEnd(node, offset + character.length);
        offset += character.length;
        const place = range.getClientRects()[0];
        if (!place || character === '\n')
          continue;
        let line = lines.find((candidate) => Math.abs(candidate.top - place.top) < 1);
        if (!line) {
          line = { top: place.top, height: place.height, left: place.left, text: '' };
          lines.push(line);
        }
        line.text += character;
      }
    }
    lines.forEach((line) => context.fillText(line.text, line.left - origin.left,
                                             line.top - origin.top + line.height / 2));
    finish();
    return;
  }
  const box = svg.getBoundingClientRect();
  const copy = svg.cloneNode(true);
  copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
  copy.setAttribute('width', box.width);
  copy.setAttribute('height', box.height);
  const image = new Image();
  image.onload = () => {
    context.drawImage(image, box.left - origin.left, box.top - origin.top, box.width, box.height);
    finish();
  };
  image.onerror = () => { window.__zaveloSnapshot = ''; };
  image.src = 'data:image/svg+xml;charset=utf-8,'
      + encodeURIComponent(new XMLSerializer().serializeToString(copy));
})())")
        .arg(width)
        .arg(height, 0, 'g', 17)
        .arg(scale, 0, 'g', 17);
}

// Without a view the page has no width of its own: it gets the picture's as its root element
// appears, before any of its own scripts run (a parser-inserted script waits for the observer),
// so what the page lays out and reports at once is already at that width.
QString mermaidPictureWidthScript(int width)
{
    return QStringLiteral(R"((() => {
  const widen = () => { document.documentElement.style.width = '%1px'; };
  if (document.documentElement) { widen(); return; }
  new MutationObserver((records, observer) => {
    if (!document.documentElement) return;
    widen();
    observer.disconnect();
  }).observe(document, { childList: true });
})();)")
        .arg(width);
}

bool mermaidPictureIsNumber(const QVariant &value)
{
    // The type is checked rather than tried for conversion, because QVariant would also turn a
    // bool or a numeric string into a number.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

} // namespace

MermaidPageRenderer::MermaidPageRenderer(TimerKit::Scheduler scheduler, Timing timing, QObject *parent)
    : QObject(parent)
    , m_scheduler(std::move(scheduler))
    , m_timing(timing)
{
}

MermaidPageRenderer::~MermaidPageRenderer()
{
    // A pause still waiting would otherwise run its step later. The page has no parent, so it is
    // deleted here; after finish the pointer is null and the delete does nothing.
    if (m_cancelPause)
        m_cancelPause();
    delete m_page;
}

void MermaidPageRenderer::render(const QString &source, const QString &cachedSvg, const Options &options, Done done)
{
    // Start a render only after the previous one has ended: the callback, the page and the flags
    // here hold the state of a single job.
    m_done = std::move(done);
    m_options = options;
    m_ready = false;
    m_reportedHeight.reset();
    m_svg.clear();
    QUrl pageUrl = cachedSvg.isEmpty() ? QUrl() : MermaidPages::templateURL(QStringLiteral("svg"), QStringLiteral("html"));
    const char *global = MermaidPages::contentGlobal;
    QString value = cachedSvg;
    // Reached without a cached SVG, and also when the template for showing one is not found;
    // either way the diagram is rendered from its source.
    if (pageUrl.isEmpty()) {
        pageUrl = MermaidPages::templateURL(QStringLiteral("mermaid"), QStringLiteral("html"));
        global = MermaidPages::codeGlobal;
        value = source;
    }
    m_lastPage = pageUrl;
    if (pageUrl.isEmpty() && !options.errorPageWhenMissing) {
        // Here the callback runs before render returns, so callers must be ready for an immediate
        // answer.
        finish({}, 1);
        return;
    }
    m_page = new MermaidWebPage(nullptr);
    auto *channel = new QWebChannel(m_page);
    // The channel owns the bridge and the page owns the channel, so the receiver capturing `this`
    // goes away together with the page.
    channel->registerObject(QStringLiteral("mermaidBridge"),
                            new MermaidMessageBridge(
                                [this](const QString &name, const QVariant &body) { receive(name, body); }, channel));
    m_page->setWebChannel(channel);
    m_page->scripts().insert(MermaidWebProfile::messageShim());
    // Scripts are inserted before the page loads, since they have to be in place when its document
    // is created.
    m_page->scripts().insert(MermaidWebProfile::documentScript(QStringLiteral("pictureWidth"),
                                                               mermaidPictureWidthScript(options.width)));
    if (pageUrl.isEmpty()) {
        m_page->setHtml(MermaidPages::errorHTML(MermaidPages::missingTemplateMessage()));
    } else {
        m_page->scripts().insert(MermaidWebProfile::globalDefinition(global, value));
        m_page->load(pageUrl);
    }
    checkReady(0);
}

void MermaidPageRenderer::receive(const QString &name, const QVariant &body)
{
    // A message can still arrive between finish and the page's deferred deletion; it is dropped.
    if (!m_page)
        return;
    if (name == QLatin1String("mermaidHeight") && mermaidPictureIsNumber(body)) {
        // A later report replaces an earlier one, whereas for the SVG below the first non-empty
        // text is kept.
        m_reportedHeight = body.toDouble();
        // The pages report their height once what they show is in place.
        if (m_options.readiness == Readiness::contentShown)
            becomeReady();
    } else if (name == QLatin1String("mermaidSVG") && body.typeId() == QMetaType::QString && m_svg.isEmpty()) {
        m_svg = body.toString();
    }
}

void MermaidPageRenderer::after(std::chrono::milliseconds delay, std::function<void()> step)
{
    // Remembering one cancel function is enough: the steps follow one another, and becomeReady
    // cancels the poll it cuts short.
    m_cancelPause = m_scheduler(this, delay, std::move(step));
}

void MermaidPageRenderer::checkReady(int attempt)
{
    QPointer<MermaidPageRenderer> self(this);
    const QString &script = m_options.readiness == Readiness::diagramDrawn ? mermaidDiagramDrawnScript
                                                                           : mermaidContentShownScript;
    m_page->runJavaScript(script, [self, attempt](const QVariant &ready) {
        // A height message may have made the renderer ready while the script ran, and again during
        // the pause below, so both places check before going on.
        if (!self || self->m_ready)
            return;
        if (ready.typeId() == QMetaType::Bool && ready.toBool()) {
            self->becomeReady();
            return;
        }
        self->after(self->m_timing.pollInterval, [self, attempt] {
            if (!self || self->m_ready)
                return;
            // With `checks` at 3, attempts 0, 1 and 2 look at the page; after the last one's pause
            // the work goes on regardless, so a page that never looks ready is still pictured as
            // it stands.
            if (attempt + 1 >= self->m_timing.checks)
                self->becomeReady();
            else
                self->checkReady(attempt + 1);
        });
    });
}

void MermaidPageRenderer::becomeReady()
{
    // Polling and a height message can both lead here; the first one wins, so measuring starts
    // once.
    if (m_ready)
        return;
    m_ready = true;
    if (m_cancelPause)
        m_cancelPause();
    QPointer<MermaidPageRenderer> self(this);
    after(m_timing.readyPause, [self] { if (self) self->measure(); });
}

void MermaidPageRenderer::measure()
{
    QPointer<MermaidPageRenderer> self(this);
    m_page->runJavaScript(mermaidPictureHeightScript, [self](const QVariant &value) {
        if (!self)
            return;
        bool isNumber = false;
        // The null test matters besides the conversion, so that a missing `.wrap` is not taken for
        // a measured height. Whatever the source, the height never falls below minimumHeight. The
        // same value is then passed through drawing and polling, so the scale reported at the end
        // matches the one drawn with.
        const double measured = value.toDouble(&isNumber);
        const double height =
            std::max(isNumber && !value.isNull() ? measured : double(fallbackHeight), double(minimumHeight));
        self->after(self->m_timing.settlePause, [self, height] { if (self) self->draw(height); });
    });
}

double MermaidPageRenderer::scaleFor(double height, double preferred)
{
    // Lowers the scale for tall pictures so that height times scale stays within
    // maximumPixelHeight. If that limit were 8000, a height of 5000 with a preferred scale of 2
    // would be drawn at 1.6, while a height of 1000 would keep 2.
    return std::min<double>(preferred, maximumPixelHeight / height);
}

void MermaidPageRenderer::draw(double height)
{
    m_page->runJavaScript(mermaidPictureDrawScript(m_options.width, height, scaleFor(height, m_options.scale)));
    // Attempts count from 0 again, so drawing has its own full allowance of checks.
    awaitDrawing(0, height);
}

void MermaidPageRenderer::awaitDrawing(int attempt, double height)
{
    QPointer<MermaidPageRenderer> self(this);
    m_page->runJavaScript(mermaidPictureResultScript, [self, attempt, height](const QVariant &result) {
        if (!self)
            return;
        // Any string ends the wait, the empty one included, which reports a failed drawing as an
        // empty PNG.
        if (result.typeId() == QMetaType::QString) {
            const QString dataUrl = result.toString();
            // The image data follows the comma: in `data:image/png;base64,AAAA` it stands at index
            // 21, so decoding starts at 22. Without a comma indexOf gives -1 and the PNG stays
            // empty.
            const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
            const QByteArray png =
                comma > 0 ? QByteArray::fromBase64(dataUrl.mid(comma + 1).toLatin1()) : QByteArray();
            self->finish(png, scaleFor(height, self->m_options.scale));
            return;
        }
        // Still null after the last check: give up with no picture and a scale of 1.
        if (attempt + 1 >= self->m_timing.checks) {
            self->finish({}, 1);
            return;
        }
        self->after(self->m_timing.pollInterval, [self, attempt, height] {
            if (self)
                self->awaitDrawing(attempt + 1, height);
        });
    });
}

void MermaidPageRenderer::finish(const QByteArray &png, double scale)
{
    m_cancelPause = {};
    if (m_page) {
        // finish can run inside a script callback of this very page, so deletion waits for the
        // event loop. Clearing the pointer at once makes receive ignore late messages.
        m_page->deleteLater();
        m_page = nullptr;
    }
    MermaidRenderResult picture;
    picture.png = png;
    picture.scale = scale;
    picture.reportedHeight = m_reportedHeight;
    picture.svg = m_svg;
    // The callback is moved to a local and called last, after the result has been gathered. It may
    // therefore start another render, which sets the members anew, without disturbing this call.
    // An empty callback is skipped.
    if (Done done = std::move(m_done))
        done(picture);
}
