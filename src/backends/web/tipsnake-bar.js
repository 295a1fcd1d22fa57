// The bar under the picture at any size of the page: where its controls (and a replay's, #watch)
// do not fit across it, or a replay's would take more than half the page's height, they fold
// into a menu that one button (☰) opens above the bar, so the page never needs a scroll bar.
// Whether they fit is measured with them unfolded, within one task, so nothing is shown between.
(function() {
  'use strict';
  var bar = document.getElementById('bar'), controls = document.getElementById('bar-controls');
  var button = document.getElementById('bar-menu'), watch = document.getElementById('watch');
  var NOTICE_ROOM = 8;  // ems the notice needs beside the controls

  var state = window.tipsnakeBar = {folded: false, open: false};
  var setOpen = function(open) {
    state.open = open;
    bar.classList.toggle('open', open);
    button.setAttribute('aria-expanded', open ? 'true' : 'false');
  };
  var unfold = function() {
    bar.classList.remove('folded');
    button.hidden = true;
    if (watch.parentNode === controls) bar.parentNode.insertBefore(watch, bar);
  };
  var fold = function() {
    bar.classList.add('folded');
    button.hidden = false;
    if (watch.parentNode !== controls) controls.insertBefore(watch, controls.firstChild);
  };
  var needed = function() {
    var em = parseFloat(getComputedStyle(bar).fontSize) || 14, gap = em, width = NOTICE_ROOM * em;
    Array.prototype.forEach.call(controls.children, function(child) {
      if (child.hidden || child.id === 'notice') return;
      width += child.getBoundingClientRect().width + gap;
    });
    return width;
  };
  var check = function() {
    var wasFolded = state.folded;
    unfold();
    var barStyle = getComputedStyle(bar);
    var room = bar.clientWidth - parseFloat(barStyle.paddingLeft) - parseFloat(barStyle.paddingRight);
    var tall = !watch.hidden && watch.getBoundingClientRect().height + bar.getBoundingClientRect().height > window.innerHeight / 2;
    state.folded = needed() > room || tall;
    if (state.folded) fold();
    if (!state.folded || !wasFolded) setOpen(false);
  };
  button.addEventListener('click', function() { setOpen(!state.open); });
  // A control chosen closes the menu; the picture has the keys again.
  controls.addEventListener('click', function(event) {
    if (state.folded && event.target.closest('button, a') && !event.target.closest('#watch')) setOpen(false);
  });
  // The controls change as the page goes on: a button shown, a verdict, a replay's bar. What the
  // check itself moves is no change of theirs.
  var checkSoon = null;
  var changes = new MutationObserver(function() {
    if (checkSoon === null) checkSoon = requestAnimationFrame(function() { checkSoon = null; checkOwn(); });
  });
  var checkOwn = function() {
    check();
    changes.takeRecords();
  };
  // Only what changes the room they take: the replay's clock ticks ten times a second, and a
  // check between a button's press and its release would take the click away.
  changes.observe(bar, {subtree: true, attributes: true, attributeFilter: ['hidden']});
  changes.observe(watch, {subtree: true, attributes: true, attributeFilter: ['hidden']});
  ['notice', 'run-verdict', 'watch-games'].forEach(function(id) {
    var element = document.getElementById(id);
    if (element) changes.observe(element, {subtree: true, childList: true, characterData: true});
  });
  window.addEventListener('resize', checkOwn);
  checkOwn();
})();
