// Posts the content height whenever it changes, so the native block can follow the page.
function zaveloReportHeight() {
  const wrap = document.querySelector('.wrap');
  const post = () => window.webkit.messageHandlers.mermaidHeight.postMessage(
      Math.ceil(wrap.getBoundingClientRect().height));
  new ResizeObserver(post).observe(wrap);
  post();
}
