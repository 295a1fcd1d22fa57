// The page's own thread: the canvas's place on the page, the keys, full screen, Web Audio and the
// notice line. The program runs in a worker (tipsnake-worker.js), which puts its picture into the
// canvas handed over to it, and the page enlarges that canvas to its place; the two talk by
// messages. What the program shows is mirrored here for the page's readers (its tests and
// benches) as window.tipsnakePage. Once the program has ended it starts again in a new worker
// (tipsnake-ending.js offers it); the page's settings are tipsnake-settings.js's.
(function() {
  'use strict';
  var canvas = document.getElementById('canvas'), area = document.getElementById('screen');
  var worker = null;
  var ending = window.tipsnakeEnding, settings = window.tipsnakeSettings;
  var audio = null, source = null, speaker = false;
  var picture = null, pictureContext = null;  // the program's picture as the readers see it
  var files = {};  // the game folder's kept files, as the program last wrote them
  var watch = window.tipsnakeWatch;  // a replay's bar, pause and paces (tipsnake-watch.js)

  // The page's readers: the console text, the video mode, whether the program has ended and with
  // which code, the frames drawn (when, and at which of the program's retraces), the files
  // written to the browser's storage, the sounds started; `starts` counts the program's starts.
  var state = window.tipsnakePage = {
    screenText: '', mode: 3, ended: false, exitCode: null, frames: 0, frameTimes: [], frameRetraces: [], filesKept: 0,
    soundsStarted: 0, programMs: 0, soundStartMs: 0, shownAt: null, starts: 0,
    // The canvas's own size (the picture's, or the picture enlarged by whole numbers), the
    // picture's and how the browser enlarges the canvas to shownAt ('nearest' or 'linear').
    canvasSize: null,
  };
  // The sound output's latencies in seconds (the context's own and the device's), or null before
  // a key or a click has allowed sound.
  state.audioLatency = function() {
    return audio && {base: audio.context.baseLatency, output: audio.context.outputLatency || 0,
                     rate: audio.context.sampleRate};
  };
  // The picture as the program has it (a canvas of its size). The program sends its pictures
  // only once a reader has asked, so the first call gives null.
  var mirrorAsked = false;
  state.picture = function() {
    if (!mirrorAsked) {
      mirrorAsked = true;
      if (worker) worker.postMessage({type: 'mirror'});
    }
    return picture;
  };
  // A kept file of the game's folder as text (one character a byte), or null.
  state.gameFile = function(name) {
    var bytes = files[name];
    return bytes ? String.fromCharCode.apply(null, bytes) : null;
  };

  var notice = function(text) { document.getElementById('notice').textContent = text; };

  // The picture on the screen as the desktop window's scaling mode places it (by default the
  // aspect mode: the largest 4:3 rectangle) in the page's picture area in whole device pixels,
  // centred with black bars beside it (the flex box of #screen centres it). The browser enlarges
  // the canvas to it, on the GPU where there is one: the worker keeps the canvas at the picture's
  // size, or enlarged by whole numbers where that keeps the pixels even (web_page_library.js),
  // and says which (showScaling).
  var handedOver = !!canvas.transferControlToOffscreen;
  var shownSize = function() {
    var ratio = window.devicePixelRatio || 1;
    var across = Math.max(1, Math.round(area.clientWidth * ratio)), down = Math.max(1, Math.round(area.clientHeight * ratio));
    var placed = settings.place(across, down, state.mode), width = placed.width, height = placed.height;
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    state.shownAt = {width: width, height: height};
    return state.shownAt;
  };
  var showScaling = function(message) {
    state.canvasSize = {width: message.width, height: message.height, pictureWidth: message.pictureWidth,
                        pictureHeight: message.pictureHeight, filter: message.filter};
    canvas.style.imageRendering = message.filter === 'nearest' ? 'pixelated' : 'auto';
  };
  var layOut = function() {
    var was = state.shownAt, size = shownSize();
    if (handedOver && worker && !(was && was.width === size.width && was.height === size.height)) {
      worker.postMessage({type: 'size', width: size.width, height: size.height});
    }
  };
  if (typeof ResizeObserver !== 'undefined') new ResizeObserver(layOut).observe(area);
  else window.addEventListener('resize', layOut);
  settings.onChange(function(what) {
    if (what === 'scale') layOut();
    else if (audio) audio.gain.gain.value = speaker ? settings.gain() : 0;
  });

  // Out of sight, the program plays on at its pace but draws nothing on the canvas.
  document.addEventListener('visibilitychange', function() {
    if (worker) worker.postMessage({type: 'visible', visible: !document.hidden});
  });

  var showPicture = function(message) {
    if (!picture) {
      picture = document.createElement('canvas');
      pictureContext = picture.getContext('2d');
    }
    if (picture.width !== message.width || picture.height !== message.height) {
      picture.width = message.width;
      picture.height = message.height;
    }
    pictureContext.putImageData(new ImageData(message.pixels, message.areaWidth, message.areaHeight), message.x, message.y);
    if (!handedOver) {
      if (canvas.width !== picture.width || canvas.height !== picture.height) {
        canvas.width = picture.width;
        canvas.height = picture.height;
      }
      canvas.getContext('2d').drawImage(picture, 0, 0);
    }
  };

  var playSound = function(message) {
    stopSound();
    if (!audio || message.samples.length === 0 || !watch.soundWanted()) return;  // no sound yet: the card plays unheard
    var buffer = audio.context.createBuffer(1, message.samples.length, Math.min(Math.max(message.rate, 3000), 384000));
    var channel = buffer.getChannelData(0), samples = message.samples;
    for (var i = 0; i < samples.length; ++i) channel[i] = (samples[i] - 128) / 128;
    source = audio.context.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.gain);
    source.start();  // at once: the context's next block of output
    state.soundsStarted++;
    // From the card's start of the transfer to the source's start, the longest so far.
    state.soundStartMs = Math.max(state.soundStartMs, performance.timeOrigin + performance.now() - message.at);
  };
  var stopSound = function() {
    if (source) {
      try { source.stop(); } catch (e) {}
      source = null;
    }
  };

  var onMessage = function(event) {
    var message = event.data;
    if (ending.onMessage(message)) return;
    switch (message.type) {
      case 'picture': showPicture(message); state.frames = message.frames; break;
      case 'canvas': showScaling(message); break;
      case 'status':
        state.frames = message.frames;
        state.programMs = message.programMs;
        for (var i = 0; i < message.frameTimes.length; ++i) {
          state.frameTimes.push(message.frameTimes[i] - performance.timeOrigin);
          state.frameRetraces.push(message.frameRetraces[i]);
        }
        if (state.frameTimes.length > 8192) {
          state.frameTimes.splice(0, state.frameTimes.length - 4096);
          state.frameRetraces.splice(0, state.frameRetraces.length - 4096);
        }
        break;
      case 'screen':
        state.screenText = message.text;
        if (state.mode !== message.mode) {
          state.mode = message.mode;
          layOut();  // the integer and square modes place the text screen otherwise
        }
        if (touch) touch.screenChanged(message.text, message.mode);
        break;
      case 'file': files[message.name] = message.bytes; break;
      case 'kept': state.filesKept++; break;
      case 'notice': notice(message.text); break;
      case 'print': if (message.error) console.warn(message.text); else console.log(message.text); break;
      case 'error': console.error('tipsnake: ' + message.text); break;
      case 'ended':
        state.exitCode = message.exitCode;
        state.ended = true;
        ending.ended(message.exitCode);
        break;
      case 'sound': playSound(message); break;
      case 'sound-stop': stopSound(); break;
      case 'speaker':
        speaker = message.on;
        if (audio) audio.gain.gain.value = speaker ? settings.gain() : 0;
        break;
      default: watch.onMessage(message);
    }
  };
  // An error in the program's thread is the page's error too, and the program's end.
  var onError = function(event) {
    console.error('tipsnake: ' + (event.message || 'the program stopped'));
    if (state.ended) return;
    state.ended = true;
    ending.failed(event.message);
  };

  // The program in a new worker, drawing into the canvas handed over to it; a replay's session,
  // fetched and checked, follows the start. A page opened from the disk cannot start one.
  var startProgram = function() {
    var why = ending.cannotStart();
    if (why) return ending.cannot(why);
    try {
      worker = new Worker('tipsnake-worker.js');
    } catch (e) {
      return ending.cannot('This browser cannot start the program: ' + e.message);
    }
    state.starts++;
    worker.onmessage = onMessage;
    worker.onerror = onError;
    if (window.tipsnakeRuns) tipsnakeRuns.attach(worker);  // the runs kept and sent (tipsnake-runs.js)
    var size = shownSize();
    var start = {type: 'start', query: location.search, storage: typeof indexedDB !== 'undefined' && !!indexedDB,
                 size: {width: size.width, height: size.height}, hidden: document.hidden, canvas: null};
    if (handedOver) {
      start.canvas = canvas.transferControlToOffscreen();
      worker.postMessage(start, [start.canvas]);
    } else {
      canvas.style.imageRendering = 'pixelated';  // drawn here at the program's size, enlarged by the page
      worker.postMessage(start);
    }
    if (mirrorAsked) worker.postMessage({type: 'mirror'});
    watch.start(worker);
  };
  // Once it has ended: the old worker gone, a new canvas for the new one (a canvas is handed over
  // only once); the kept files stay in the browser's storage, which the new program reads.
  var playAgain = function() {
    if (!state.ended) return;
    worker.terminate();
    stopSound();
    speaker = false;
    if (handedOver) {
      var fresh = canvas.cloneNode(false);
      canvas.parentNode.replaceChild(fresh, canvas);
      canvas = fresh;
    }
    state.ended = false;
    state.exitCode = null;
    state.screenText = '';
    state.frames = 0;
    state.canvasSize = null;  // the new worker says its canvas's size at its first picture
    if (touch) touch.screenChanged('', 3);
    ending.reset();
    startProgram();
    canvas.focus();
  };
  ending.attach(playAgain);
  startProgram();

  // Browsers let a page make sound only after a key or a click.
  var startAudio = function() {
    if (audio || typeof AudioContext === 'undefined') return;
    try {
      var context = new AudioContext({latencyHint: 'interactive'});
      var gain = context.createGain();
      gain.gain.value = speaker ? settings.gain() : 0;
      gain.connect(context.destination);
      audio = {context: context, gain: gain};
      if (context.state === 'suspended') context.resume().catch(function() {});
    } catch (e) {
      audio = null;
    }
  };

  var toggleFullScreen = function() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (area.requestFullscreen) area.requestFullscreen().catch(function() {});
    canvas.focus();
  };
  document.getElementById('full-screen').addEventListener('click', toggleFullScreen);

  // A key for the program, with its time stamp on the clock both threads share.
  var sendKey = function(kind, event, modifiers) {
    if (!worker) return;
    var now = performance.now();
    worker.postMessage({type: 'key', kind: kind, code: event.code, key: event.key, modifiers: modifiers,
                        at: performance.timeOrigin + Math.min(event.timeStamp || now, now)});
  };
  window.addEventListener('keydown', function(event) {
    startAudio();
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      toggleFullScreen();
      event.preventDefault();
      return;
    }
    if (event.isComposing) return;
    if (state.ended && (event.code === 'Enter' || event.code === 'NumpadEnter') && !event.repeat) {
      event.preventDefault();
      playAgain();
      return;
    }
    // The game's keys do not scroll the page, go back or move the focus.
    var own = /^(Arrow|Page|Home|End|Backspace|Tab|Space|Enter|Escape|Numpad)/.test(event.code) ||
              /^F([1-46-9]|10)$/.test(event.code) ||
              event.key.length === 1;
    if (own && !(event.ctrlKey && /^Key[RLTWN]$/.test(event.code))) event.preventDefault();
    // A held key repeats as the PC's keyboard repeats it (the program's typematic), not as the
    // browser does.
    if (event.repeat) return;
    var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                    (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0);
    sendKey(0, event, modifiers);
  }, true);
  window.addEventListener('keyup', function(event) { sendKey(0x100, event, 0); }, true);  // kWebKeyReleased
  // The releases of the keys held go elsewhere now: none of them repeats any longer.
  window.addEventListener('blur', function() { sendKey(0x200, {code: '', key: '', timeStamp: performance.now()}, 0); });
  window.addEventListener('mousedown', startAudio, true);
  // Swipes, taps and the buttons of a touch screen (tipsnake-touch.js), sent as these keys are;
  // once the program has ended, a tap (Enter) plays again as the key does.
  var touchKey = function(kind, event, modifiers) {
    if (state.ended && event.code === 'Enter') {
      if (kind === 0) playAgain();
      return;
    }
    sendKey(kind, event, modifiers);
  };
  var touch = window.tipsnakeTouch ? tipsnakeTouch.attach(touchKey, startAudio) : null;
})();
