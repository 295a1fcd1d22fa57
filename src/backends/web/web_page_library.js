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
    images: {},
    audio: null,
    speaker: false,
    source: null,
    kept: {},
    storage: 'loading',  // then 'kept', or 'refused'
    // What the page shows, for the page's readers (its tests among them): the console text,
    // the video mode, whether the program has ended and with which code, the frames drawn, the
    // files written to the browser's storage, the sounds started.
    state: {screenText: '', mode: 3, ended: false, exitCode: null, frames: 0, frameTimes: [], filesKept: 0, soundsStarted: 0},

    start: function() {
      window.tipsnakePage = TipsnakePage.state;
      // The sound output's latencies in seconds (the context's own and the device's), or null
      // before a key or a click has allowed sound.
      TipsnakePage.state.audioLatency = function() {
        var audio = TipsnakePage.audio;
        return audio && {base: audio.context.baseLatency, output: audio.context.outputLatency || 0,
                         rate: audio.context.sampleRate};
      };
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
      var modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                      (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0);
      // The game's keys do not scroll the page, go back or move the focus.
      var own = /^(Arrow|Page|Home|End|Backspace|Tab|Space|Enter|Escape|Numpad)/.test(event.code) ||
                /^F([1-46-9]|10)$/.test(event.code) ||
                event.key.length === 1;
      if (own && !(event.ctrlKey && /^Key[RLTWN]$/.test(event.code))) event.preventDefault();
      if (TipsnakePage.keys.length < 64) TipsnakePage.keys.push({code: event.code, key: event.key, modifiers: modifiers});
      if (TipsnakePage.wake && TipsnakePage.wakeOnKey) TipsnakePage.wake();
    },

    toggleFullScreen: function() {
      var screen = document.getElementById('screen');
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else if (screen && screen.requestFullscreen) {
        screen.requestFullscreen().catch(function() {});
      }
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
  web_present: function(rgba, width, height) {
    var canvas = document.getElementById('canvas');
    if (!canvas) return;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    var key = width + 'x' + height;
    var image = TipsnakePage.images[key];
    if (!image) image = TipsnakePage.images[key] = new ImageData(width, height);
    image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    canvas.getContext('2d').putImageData(image, 0, 0);
    var state = TipsnakePage.state;
    state.frames++;
    // When the latest frames were drawn (performance.now()), for measuring the page's pace.
    if (state.frameTimes.length === 8192) state.frameTimes.splice(0, 4096);
    state.frameTimes.push(performance.now());
  },

  web_next_key__deps: ['$TipsnakePage'],
  web_next_key: function(code, codeSize, key, keySize) {
    var next = TipsnakePage.keys.shift();
    if (!next) return -1;
    stringToUTF8(next.code, code, codeSize);
    stringToUTF8(next.key, key, keySize);
    return next.modifiers;
  },

  web_wait__deps: ['$TipsnakePage'],
  web_wait: function(milliseconds, wakeOnKey) {
    Asyncify.handleSleep(function(wakeUp) {
      var woken = false;
      var timer;
      var resume = function() {
        if (woken) return;
        woken = true;
        clearTimeout(timer);
        TipsnakePage.wake = null;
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
    source.start();
    TipsnakePage.source = source;
    TipsnakePage.state.soundsStarted++;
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
