// The page's side of the browser machine (web_page.h): the canvas, the key events, the waits
// that give the browser its turn, the time of day, Web Audio, and the data files and the
// high-score file in the page's file system. Linked into tipsnake.js with --js-library.
mergeInto(LibraryManager.library, {
  $TipsnakePage__deps: ['$FS', '$IDBFS'],
  $TipsnakePage__postset: 'TipsnakePage.start();',
  $TipsnakePage: {
    dataFiles: ['zuvuri.gfx', 'zt22spr.dat', 'zlgr2_a1.dat', 'ZUVURI.SFX', 'zlgr22.doc'],
    gameFolder: '/game',
    keptFolder: '/kept',  // the browser's storage (IndexedDB)
    scoreFile: 'zlgr22.hip',
    keys: [],
    wake: null,
    wakeOnKey: false,
    audio: null,
    speaker: false,
    source: null,
    kept: {},
    storage: 'loading',  // then 'kept', or 'refused'
    // What the page shows, for the page's readers (its tests among them): the console text,
    // the video mode, whether the program has ended and with which code, the frames drawn, the
    // files written to the browser's storage, the sounds started.
    state: {screenText: '', mode: 3, ended: false, exitCode: null, frames: 0, frameTimes: [], filesKept: 0, soundsStarted: 0,
            programMs: 0, sliceStartedAt: null, soundStartMs: 0},

    start: function() {
      window.tipsnakePage = TipsnakePage.state;
      // The sound output's latencies in seconds (the context's own and the device's), or null
      // before a key or a click has allowed sound.
      TipsnakePage.state.audioLatency = function() {
        var audio = TipsnakePage.audio;
        return audio && {base: audio.context.baseLatency, output: audio.context.outputLatency || 0,
                         rate: audio.context.sampleRate};
      };
      // The picture as the program has it (a canvas of its size), or null before the first one.
      TipsnakePage.state.picture = function() { return TipsnakePage.picture || null; };
      // A file of the game's folder as text (one character a byte), or null.
      TipsnakePage.state.gameFile = function(name) {
        try {
          return String.fromCharCode.apply(null, FS.readFile(TipsnakePage.gameFolder + '/' + name));
        } catch (e) {
          return null;
        }
      };
      addOnPreRun(TipsnakePage.prepareFiles);
      window.addEventListener('keydown', TipsnakePage.onKeyDown, true);
      window.addEventListener('keyup', TipsnakePage.onKeyUp, true);
      window.addEventListener('blur', TipsnakePage.onBlur);
      window.addEventListener('mousedown', TipsnakePage.startAudio, true);
    },

    notice: function(text) {
      var line = document.getElementById('notice');
      if (line) line.textContent = text;
    },

    // The game's folder in memory with the data files served beside the page (a file the server
    // does not have is left out: the program says so itself), and the high-score file kept in
    // the browser's storage; without one there, the high-score file that the address names
    // (?scores=FILE, served beside the page) starts the table.
    prepareFiles: function() {
      var folder = TipsnakePage.gameFolder;
      FS.mkdir(folder);
      FS.mkdir(TipsnakePage.keptFolder);
      var served = function(name) {
        return fetch(name).then(function(response) {
          return response.ok ? response.arrayBuffer() : null;
        }).catch(function() { return null; }).then(function(bytes) { return bytes && new Uint8Array(bytes); });
      };
      var data = TipsnakePage.dataFiles.map(function(name) {
        return served(name).then(function(bytes) { if (bytes) FS.writeFile(folder + '/' + name, bytes); });
      });
      var kept = new Promise(function(resolve) {
        // Without IndexedDB at all IDBFS would stop the program; a refused one fails the sync.
        if (typeof indexedDB === 'undefined' || !indexedDB) return resolve(false);
        try {
          FS.mount(IDBFS, {}, TipsnakePage.keptFolder);
          FS.syncfs(true, function(error) { resolve(!error); });
        } catch (e) {
          resolve(false);
        }
      }).then(function(available) {
        TipsnakePage.storage = available ? 'kept' : 'refused';
        if (available) {
          FS.readdir(TipsnakePage.keptFolder).forEach(function(name) {
            if (name === '.' || name === '..') return;
            var bytes = FS.readFile(TipsnakePage.keptFolder + '/' + name);
            FS.writeFile(folder + '/' + name, bytes);
            TipsnakePage.kept[name] = bytes;
          });
        }
        var start = new URLSearchParams(location.search).get('scores');
        if (TipsnakePage.kept[TipsnakePage.scoreFile] || !start) return;
        return served(start).then(function(bytes) {
          if (!bytes) return;
          FS.writeFile(folder + '/' + TipsnakePage.scoreFile, bytes);
          TipsnakePage.kept[TipsnakePage.scoreFile] = bytes;  // kept once the program changes it
        });
      });
      // A recorded session to replay (?replay=FILE, served beside the page).
      var replay = new URLSearchParams(location.search).get('replay');
      var session = !replay ? null : served(replay).then(function(bytes) {
        if (bytes) FS.writeFile('/replay.session', bytes);
      });
      addRunDependency('game folder');
      Promise.all(data.concat([kept, session])).then(function() { removeRunDependency('game folder'); });
    },

    sameBytes: function(a, b) {
      if (!a || !b || a.length !== b.length) return false;
      for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
      return true;
    },

    // Copies a changed file of the game's folder into the storage and writes it out; resolves
    // when the storage has it (or cannot have it).
    keep: function(name) {
      var bytes;
      try {
        bytes = FS.readFile(TipsnakePage.gameFolder + '/' + name);
      } catch (e) {
        return Promise.resolve();  // not written yet
      }
      if (TipsnakePage.sameBytes(bytes, TipsnakePage.kept[name])) return Promise.resolve();
      TipsnakePage.kept[name] = bytes;
      if (TipsnakePage.storage !== 'kept') {
        TipsnakePage.refused();
        return Promise.resolve();
      }
      FS.writeFile(TipsnakePage.keptFolder + '/' + name, bytes);
      return new Promise(function(resolve) {
        FS.syncfs(false, function(error) {
          if (error) TipsnakePage.refused(); else TipsnakePage.state.filesKept++;
          resolve();
        });
      });
    },
    keepAll: function() {
      return Promise.all(Object.keys(TipsnakePage.kept).map(TipsnakePage.keep));
    },
    refused: function() {
      if (TipsnakePage.storage === 'refused-said') return;
      TipsnakePage.storage = 'refused-said';
      TipsnakePage.notice('This browser does not let the page keep files: the high scores last until the page is left.');
    },

    onKeyDown: function(event) {
      TipsnakePage.startAudio();
      if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
        TipsnakePage.toggleFullScreen();
        event.preventDefault();
        return;
      }
      if (event.isComposing) return;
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
      TipsnakePage.queueKey(0, event, modifiers);
      if (TipsnakePage.wake && TipsnakePage.wakeOnKey) TipsnakePage.wake();
    },
    onKeyUp: function(event) { TipsnakePage.queueKey(0x100, event, 0); },  // kWebKeyReleased
    // The releases of the keys held go elsewhere now: none of them repeats any longer.
    onBlur: function() { TipsnakePage.queueKey(0x200, {code: '', key: '', timeStamp: performance.now()}, 0); },
    queueKey: function(kind, event, modifiers) {
      // A release or a lost focus always finds room, so a key never repeats on for want of it.
      if (TipsnakePage.keys.length >= 64 && kind === 0) return;
      var now = performance.now();  // the clock of the event's time stamp, and of the program
      TipsnakePage.keys.push({kind: kind, code: event.code, key: event.key, modifiers: modifiers,
                              at: Math.min(event.timeStamp || now, now)});
    },

    toggleFullScreen: function() {
      var screen = document.getElementById('screen');
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else if (screen && screen.requestFullscreen) {
        screen.requestFullscreen().catch(function() {});
      }
    },

    // The picture on the screen as the desktop window's aspect mode places it: the largest 4:3
    // rectangle of the page's picture area in whole device pixels, centred with black bars beside
    // it (the flex box of #screen centres it), its pixels enlarged without blurring.
    layOut: function() {
      var page = TipsnakePage;
      var element = document.getElementById('canvas'), area = document.getElementById('screen');
      if (!element || !area || !page.picture) return;
      if (!page.screen) {
        // Drawn off the page's own rendering: a frame goes to the compositor without the
        // document's style, layout and paint.
        var screen = element.transferControlToOffscreen ? element.transferControlToOffscreen() : element;
        page.screen = {canvas: screen, context: screen.getContext('2d')};
        if (typeof ResizeObserver !== 'undefined') new ResizeObserver(page.layOut).observe(area);
      }
      var ratio = window.devicePixelRatio || 1;
      var across = Math.max(1, Math.round(area.clientWidth * ratio)), down = Math.max(1, Math.round(area.clientHeight * ratio));
      var width = across, height = down;
      if (across * 3 >= down * 4) width = Math.min(across, Math.max(1, Math.round(down * 4 / 3)));
      else height = Math.min(down, Math.max(1, Math.round(across * 3 / 4)));
      element.style.width = width / ratio + 'px';
      element.style.height = height / ratio + 'px';
      var picture = page.picture, canvas = page.screen.canvas;
      if (canvas.width !== picture.width || canvas.height !== picture.height) {
        canvas.width = picture.width;
        canvas.height = picture.height;
      }
      page.state.shownAt = {width: width, height: height};
      page.drawOnScreen(0, 0, picture.width, picture.height);
    },
    drawOnScreen: function(x, y, width, height) {
      TipsnakePage.screen.context.drawImage(TipsnakePage.picture, x, y, width, height, x, y, width, height);
    },

    // Browsers let a page make sound only after a key or a click.
    startAudio: function() {
      if (TipsnakePage.audio || typeof AudioContext === 'undefined') return;
      try {
        var context = new AudioContext({latencyHint: 'interactive'});
        var gain = context.createGain();
        gain.gain.value = TipsnakePage.speaker ? 1 : 0;
        gain.connect(context.destination);
        TipsnakePage.audio = {context: context, gain: gain};
        if (context.state === 'suspended') context.resume().catch(function() {});
      } catch (e) {
        TipsnakePage.audio = null;
      }
    },
  },

  web_present__deps: ['$TipsnakePage'],
  web_present: function(rgba, width, height, x, y, areaWidth, areaHeight) {
    var page = TipsnakePage;
    if (!page.picture) {
      page.picture = document.createElement('canvas');
      page.pictureContext = page.picture.getContext('2d');
    }
    var picture = page.picture;
    var resized = picture.width !== width || picture.height !== height;
    if (resized) {
      picture.width = width;
      picture.height = height;
    }
    // The program's pixels where they are in its memory, no copy (made anew when the memory grew
    // or the program's picture moved).
    var image = page.image;
    if (!image || image.width !== width || image.height !== height || image.data.buffer !== HEAPU8.buffer ||
        image.data.byteOffset !== rgba) {
      image = page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    }
    page.pictureContext.putImageData(image, 0, 0, x, y, areaWidth, areaHeight);
    if (resized || !page.screen) page.layOut(); else page.drawOnScreen(x, y, areaWidth, areaHeight);
    var state = page.state;
    state.frames++;
    // When the latest frames were drawn (performance.now()), for measuring the page's pace.
    if (state.frameTimes.length === 8192) state.frameTimes.splice(0, 4096);
    state.frameTimes.push(performance.now());
  },

  web_next_key__deps: ['$TipsnakePage'],
  web_next_key: function(code, codeSize, key, keySize, at) {
    var next = TipsnakePage.keys.shift();
    if (!next) return -1;
    stringToUTF8(next.code, code, codeSize);
    stringToUTF8(next.key, key, keySize);
    HEAPF64[at >> 3] = next.at;
    return next.modifiers | next.kind;
  },

  web_wait__deps: ['$TipsnakePage'],
  web_wait: function(milliseconds, wakeOnKey) {
    var state = TipsnakePage.state;
    if (state.sliceStartedAt !== null) state.programMs += performance.now() - state.sliceStartedAt;
    Asyncify.handleSleep(function(wakeUp) {
      var woken = false;
      var timer;
      var resume = function() {
        if (woken) return;
        woken = true;
        clearTimeout(timer);
        TipsnakePage.wake = null;
        state.sliceStartedAt = performance.now();
        wakeUp();
      };
      TipsnakePage.wake = resume;
      TipsnakePage.wakeOnKey = !!wakeOnKey;
      if (wakeOnKey && TipsnakePage.keys.length) {
        setTimeout(resume, 0);
        return;
      }
      timer = setTimeout(resume, milliseconds);
    });
  },

  web_time_of_day: function() {
    var pinned = /[?&]time=(\d\d):(\d\d):(\d\d)(?:\.(\d\d))?/.exec(location.search);
    if (pinned) {
      return (+pinned[1]) << 24 | (+pinned[2]) << 16 | (+pinned[3]) << 8 | (+(pinned[4] || 0));
    }
    var now = new Date();
    return now.getHours() << 24 | now.getMinutes() << 16 | now.getSeconds() << 8 |
           Math.floor(now.getMilliseconds() / 10);
  },

  web_publish_screen__deps: ['$TipsnakePage'],
  web_publish_screen: function(text, mode) {
    TipsnakePage.state.screenText = UTF8ToString(text);
    TipsnakePage.state.mode = mode;
  },

  web_keep_file__deps: ['$TipsnakePage'],
  web_keep_file: function(name) {
    name = UTF8ToString(name);
    if (!(name in TipsnakePage.kept)) TipsnakePage.kept[name] = null;
    TipsnakePage.keep(name);
  },

  web_program_ended__deps: ['$TipsnakePage'],
  web_program_ended: function(exitCode) {
    TipsnakePage.keepAll().then(function() {
      TipsnakePage.state.exitCode = exitCode;
      TipsnakePage.state.ended = true;
      TipsnakePage.notice('The program has ended. Reload the page to start it again.');
    });
  },

  web_audio_start__deps: ['$TipsnakePage'],
  web_audio_start: function(samples, count, rate) {
    var calledAt = performance.now();
    var audio = TipsnakePage.audio;
    if (TipsnakePage.source) {
      try { TipsnakePage.source.stop(); } catch (e) {}
      TipsnakePage.source = null;
    }
    if (!audio || count <= 0) return;  // no sound yet: the card plays unheard
    var buffer = audio.context.createBuffer(1, count, Math.min(Math.max(rate, 3000), 384000));
    var channel = buffer.getChannelData(0);
    for (var i = 0; i < count; ++i) channel[i] = (HEAPU8[samples + i] - 128) / 128;
    var source = audio.context.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.gain);
    source.start();  // at once: the context's next block of output
    TipsnakePage.source = source;
    var state = TipsnakePage.state;
    state.soundsStarted++;
    // From the card's start of the transfer to the source's start, the longest so far.
    state.soundStartMs = Math.max(state.soundStartMs, performance.now() - calledAt);
  },

  web_audio_stop__deps: ['$TipsnakePage'],
  web_audio_stop: function() {
    if (TipsnakePage.source) {
      try { TipsnakePage.source.stop(); } catch (e) {}
      TipsnakePage.source = null;
    }
  },

  web_audio_speaker__deps: ['$TipsnakePage'],
  web_audio_speaker: function(on) {
    TipsnakePage.speaker = !!on;
    if (TipsnakePage.audio) TipsnakePage.audio.gain.gain.value = on ? 1 : 0;
  },
});
