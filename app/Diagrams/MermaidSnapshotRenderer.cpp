/*
 * Draws a diagram to a QImage with a web page that has no view. render loads the page for finished
 * SVG or for source, then the work goes on in steps: checkReady polls for a laid-out SVG, measure
 * reads the height, draw starts a canvas drawing, and awaitDrawing polls for its PNG. Pauses
 * between steps go through after, and page answers come back in callbacks that hold a QPointer, as
 * the renderer may be gone by then. finish ends the run with the picture or a null image and
 * releases the page.
 */
#include "Diagrams/MermaidSnapshotRenderer.h"

#include "Diagrams/MermaidPages.h"
#include "Diagrams/MermaidRenderCache.h"
#include "Diagrams/MermaidWebPage.h"
#include "Diagrams/MermaidWebProfile.h"

#include <QPointer>
#include <QWebEngineScriptCollection>
#include <algorithm>

namespace {

// Presence alone is not enough: an SVG 10 points high or less still counts as not ready.
const auto mermaidSnapshotReadyScript = QStringLiteral(
    "(() => { const s = document.querySelector('#diagram svg'); "
    "return !!s && s.getBoundingClientRect().height > 10; })()");
// Gives null for a page without `.wrap`, which measure replaces with fallbackHeight.
const auto mermaidSnapshotHeightScript = QStringLiteral(
    "(() => { const w = document.querySelector('.wrap'); "
    "return w ? w.getBoundingClientRect().height : null; })()");
const auto mermaidSnapshotResultScript = QStringLiteral("window.__zaveloSnapshot");

// Draws `#diagram svg`, placed as it sits inside `.wrap`, onto a width x height canvas at the
// given scale and leaves a PNG data URL (or "" on failure) in window.__zaveloSnapshot.
// Without an SVG, a page that could not render its diagram shows the error text in a `pre`
// instead: that text is drawn, line by line, where and as the page shows it.
QString mermaidSnapshotDrawScript(int width, double height, double scale)
{
    // The image loads after the script has returned, so the result is left in a window variable:
    // null while drawing, a string once it is over. The copied SVG gets its namespace and size
    // written out because it is loaded as a document of its own, outside the page's layout. Width
    // 600, height 100.3 and scale 2 make a canvas of 1200 by 201 pixels, rounded up so the last
    // row is not cut. Seventeen digits carry a double over without loss.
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
    const text = document.querySelector('#diagram pre');
    if (!text) { window.__zaveloSnapshot = ''; return; }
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

// Without a view the page has no width of its own; give it the snapshot's.
const auto mermaidSnapshotWidthScript = QStringLiteral(
    "document.addEventListener('readystatechange', () => {"
    " document.documentElement.style.width = '600px'; }, { once: true });");

} // namespace

MermaidSnapshotRenderer::MermaidSnapshotRenderer(TimerKit::Scheduler scheduler, Timing timing, QObject *parent)
    : QObject(parent)
    , m_scheduler(std::move(scheduler))
    , m_timing(timing)
{
}

MermaidSnapshotRenderer::~MermaidSnapshotRenderer()
{
    if (m_cancelPause)
        m_cancelPause();
    delete m_page;
}

void MermaidSnapshotRenderer::render(const QString &source, Done done)
{
    m_done = std::move(done);
    const QString cached = MermaidRenderCache::shared().svg(source);
    // Finished SVG is preferred; without it, or without its page, the diagram is rendered from
    // source.
    QUrl pageUrl = cached.isEmpty() ? QUrl() : MermaidPages::templateURL(QStringLiteral("svg"), QStringLiteral("html"));
    const char *global = MermaidPages::contentGlobal;
    QString value = cached;
    if (pageUrl.isEmpty()) {
        pageUrl = MermaidPages::templateURL(QStringLiteral("mermaid"), QStringLiteral("html"));
        global = MermaidPages::codeGlobal;
        value = source;
    }
    m_lastPage = pageUrl;
    if (pageUrl.isEmpty()) {
        // With neither page there is nothing to load, and `done` is called before render returns.
        finish(QImage());
        return;
    }
    m_page = new MermaidWebPage(nullptr);
    m_page->scripts().insert(MermaidWebProfile::messageShim());
    m_page->scripts().insert(MermaidWebProfile::globalDefinition(global, value));
    // Scripts go in before load so that they are there when the document is created.
    m_page->scripts().insert(MermaidWebProfile::documentScript(QStringLiteral("snapshotWidth"), mermaidSnapshotWidthScript));
    m_page->load(pageUrl);
    // Polling starts without waiting for the load to end; a page that is not there yet just fails
    // the check and is asked again.
    checkReady(0);
}

void MermaidSnapshotRenderer::after(std::chrono::milliseconds delay, std::function<void()> step)
{
    // The steps follow one another, so one cancel action is enough: a new pause replaces that of
    // the step before.
    m_cancelPause = m_scheduler(this, delay, std::move(step));
}

void MermaidSnapshotRenderer::checkReady(int attempt)
{
    QPointer<MermaidSnapshotRenderer> self(this);
    m_page->runJavaScript(mermaidSnapshotReadyScript, [self, attempt](const QVariant &ready) {
        if (!self)
            return;
        // The type is checked because a script that could not run gives an invalid value, which
        // counts as not ready.
        if (ready.typeId() == QMetaType::Bool && ready.toBool()) {
            self->after(self->m_timing.readyPause, [self] { if (self) self->measure(); });
            return;
        }
        self->after(self->m_timing.pollInterval, [self, attempt] {
            if (!self)
                return;
            // Running out of checks is no failure: a page showing error text has no SVG, and draw
            // can still draw that text. With 3 checks, attempts 0, 1 and 2 are made, then
            // measuring goes ahead.
            if (attempt + 1 >= self->m_timing.checks)
                self->after(self->m_timing.readyPause, [self] { if (self) self->measure(); });
            else
                self->checkReady(attempt + 1);
        });
    });
}

void MermaidSnapshotRenderer::measure()
{
    QPointer<MermaidSnapshotRenderer> self(this);
    m_page->runJavaScript(mermaidSnapshotHeightScript, [self](const QVariant &value) {
        if (!self)
            return;
        bool isNumber = false;
        const double measured = value.toDouble(&isNumber);
        // A missing or null answer becomes fallbackHeight, and anything below minimumHeight is
        // raised to it, so scaleFor gets no height below that.
        const double height =
            std::max(isNumber && !value.isNull() ? measured : double(fallbackHeight), double(minimumHeight));
        self->after(self->m_timing.settlePause, [self, height] { if (self) self->draw(height); });
    });
}

double MermaidSnapshotRenderer::scaleFor(double height)
{
    // Tall diagrams get fewer pixels per point so the canvas stays within maximumPixelHeight,
    // apart from rounding up. If the limit were 8000 and the scale 2, a height of 5000 would be
    // drawn at 1.6, while 3000 would keep 2.
    return std::min<double>(scale, maximumPixelHeight / height);
}

void MermaidSnapshotRenderer::draw(double height)
{
    // The script's own return value says nothing about the drawing, so no callback is passed and
    // awaitDrawing looks for the result.
    m_page->runJavaScript(mermaidSnapshotDrawScript(width, height, scaleFor(height)));
    awaitDrawing(0, height);
}

void MermaidSnapshotRenderer::awaitDrawing(int attempt, double height)
{
    QPointer<MermaidSnapshotRenderer> self(this);
    m_page->runJavaScript(mermaidSnapshotResultScript, [self, attempt, height](const QVariant &result) {
        if (!self)
            return;
        // Null means the drawing is still under way; a string, even an empty one, means it is
        // over.
        if (result.typeId() == QMetaType::QString) {
            const QString dataUrl = result.toString();
            // In "data:image/png;base64,..." the comma is at index 21 and the picture follows it.
            // An empty string gives -1, so the image stays null and finish reports a failure.
            const int comma = dataUrl.indexOf(QLatin1Char(','));
            QImage image;
            if (comma > 0)
                image.loadFromData(QByteArray::fromBase64(dataUrl.mid(comma + 1).toLatin1()), "PNG");
            // Must be the same scale the canvas was drawn at: 1200 pixels at ratio 2 then count as
            // 600 points wide.
            if (!image.isNull())
                image.setDevicePixelRatio(scaleFor(height));
            self->finish(image);
            return;
        }
        // Unlike in checkReady, running out of checks here ends the run with a null image, as
        // there is no drawing to go on with.
        if (attempt + 1 >= self->m_timing.checks) {
            self->finish(QImage());
            return;
        }
        self->after(self->m_timing.pollInterval, [self, attempt, height] {
            if (self)
                self->awaitDrawing(attempt + 1, height);
        });
    });
}

void MermaidSnapshotRenderer::finish(const QImage &image)
{
    m_cancelPause = {};
    if (m_page) {
        // Deleted later, not at once, because finish may be running inside a callback from this
        // very page.
        m_page->deleteLater();
        m_page = nullptr;
    }
    // Moved to a local and called last: the callback may destroy this renderer, and nothing of it
    // is touched afterwards.
    if (Done done = std::move(m_done))
        done(image);
}
