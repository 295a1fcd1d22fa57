// The page's own settings, kept in the browser's storage (localStorage['tipsnake-settings']): the
// sound's volume and whether it is muted, and how the picture fills the page, in the window's
// scaling modes (aspect, integer, square: src/monitor/scale_modes.h), which the button cycles
// through as the window's F11 does. The address's ?args=--scale MODE chooses the mode for the
// visit. The bar has a small control for each.
(function() {
  'use strict';
  var KEY = 'tipsnake-settings', MODES = ['aspect', 'integer', 'square'];
  var kept = null;
  try {
    kept = JSON.parse(localStorage.getItem(KEY));
  } catch (e) {
    kept = null;  // no storage, or nonsense in it
  }
  kept = kept && typeof kept === 'object' ? kept : {};
  var settings = {
    volume: typeof kept.volume === 'number' && kept.volume >= 0 && kept.volume <= 1 ? kept.volume : 1,
    muted: kept.muted === true,
    scale: MODES.indexOf(kept.scale) >= 0 ? kept.scale : 'aspect',
  };
  var asked = /(?:^|\s)--scale\s+(\S+)/.exec(new URLSearchParams(location.search).get('args') || '');
  if (asked && MODES.indexOf(asked[1]) >= 0) settings.scale = asked[1];
  var save = function() {
    try {
      localStorage.setItem(KEY, JSON.stringify(settings));
    } catch (e) {}  // storage refused: the settings last the visit
  };
  var changed = function() {};

  var bar = document.getElementById('settings');
  var mute = document.getElementById('mute'), volume = document.getElementById('volume');
  var scale = document.getElementById('scale');
  var show = function() {
    mute.textContent = settings.muted ? 'Muted' : 'Sound';
    mute.setAttribute('aria-pressed', settings.muted);
    volume.value = Math.round(settings.volume * 100);
    scale.textContent = 'Scale: ' + settings.scale;
  };
  var update = function(what) {
    save();
    show();
    changed(what);
    document.getElementById('canvas').focus();
  };
  mute.addEventListener('click', function() { settings.muted = !settings.muted; update('sound'); });
  volume.addEventListener('input', function() {
    settings.volume = Math.min(1, Math.max(0, +volume.value / 100));
    settings.muted = false;
    save();
    show();
    changed('sound');
  });
  scale.addEventListener('click', function() {
    settings.scale = MODES[(MODES.indexOf(settings.scale) + 1) % MODES.length];
    update('scale');
  });
  show();
  bar.hidden = false;

  // The largest rectangle of across:down in the area, its sides rounded (LargestOfShape).
  var ofShape = function(width, height, across, down) {
    if (width * down >= height * across) {
      return {width: Math.min(width, Math.max(1, Math.floor((height * across + Math.floor(down / 2)) / down))), height: height};
    }
    return {width: width, height: Math.min(height, Math.max(1, Math.floor((width * down + Math.floor(across / 2)) / across)))};
  };
  var multipleOf = function(width, height, across, down) {
    var times = Math.min(Math.floor(width / across), Math.floor(height / down));
    return times >= 1 ? {width: across * times, height: down * times} : null;
  };

  window.tipsnakeSettings = {
    state: settings,
    // The sound's gain with the speaker on.
    gain: function() { return settings.muted ? 0 : settings.volume; },
    // Where the picture goes in an area of the given size in device pixels, in the chosen mode,
    // for the video mode shown (0x13: 320 by 200; the text mode: 720 by 400), as the window places it.
    place: function(width, height, mode) {
      var picture = mode === 0x13 ? {width: 320, height: 200} : {width: 720, height: 400};
      if (settings.scale === 'square') return ofShape(width, height, picture.width, picture.height);
      if (settings.scale === 'integer') {
        var shown = multipleOf(width, height, picture.width, Math.floor((picture.width * 3 + 2) / 4)) ||
                    multipleOf(width, height, picture.width, picture.height);
        if (shown) return shown;
      }
      return ofShape(width, height, 4, 3);
    },
    // `listener(what)` hears of each change: 'sound' or 'scale'.
    onChange: function(listener) { changed = listener; },
  };
})();
