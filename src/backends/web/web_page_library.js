// The program's side of the browser machine (web_page.h), run in a worker of the page
// (tipsnake-worker.js starts it): the picture put into the canvas the page handed over, the
// key events the page passes on, the waits that give the worker's thread its turn, the time of
// day, the data files and the high-score file in the program's file system. What only the page's
// own thread may do (the page's elements, Web Audio, its readers' view of the program) goes to
// tipsnake-page.js as messages. Linked into tipsnake.js with --js-library.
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
    kept: {},
    storage: 'loading',  // then 'kept', or 'refused'
    query: null,  // the page's address's query (URLSearchParams)
    screen: null,  // the canvas on the page, handed over by it (an OffscreenCanvas), or null
    shownSize: null,  // the picture's size on the page, in device pixels
    mirror: false,  // whether the page's readers want every picture too
    hidden: false,  // whether the page is out of sight (a background tab, a minimised window)
    last: null,  // the latest picture: its pixels' place in memory and its size
    frameTimes: [],
    frameRetraces: [],
    frames: 0,
    programMs: 0,
    sliceStartedAt: null,
    statusAt: 0,

    start: function() {
      var page = TipsnakePage, begun = self.tipsnakeStart;
      page.query = new URLSearchParams(begun.query || '');
      page.screen = begun.canvas || null;
      page.shownSize = begun.size || null;
      page.hidden = !!begun.hidden;
      page.storageAllowed = !!begun.storage;
      page.replay = begun.replay || null;  // a recorded session's bytes, fetched and checked by the page
      page.mirror = !page.screen;  // a page that could not hand its canvas over draws the pictures itself
      self.onmessage = function(event) { page.onMessage(event.data); };
      (self.tipsnakePending || []).forEach(page.onMessage);
      self.tipsnakePending = null;
      addOnPreRun(page.prepareFiles);
    },

    tell: function(message, transfer) { postMessage(message, transfer || []); },

    // The program is resumed from a message of its own, never from a timer's callback: a timer
    // set from a timer's callback nests, and from the fifth nesting on the browser makes every
    // wait shorter than 4 ms last 4 ms, which put a frame a retrace late now and then. A wait of
    // no time at all is just the message.
    resumeSoon: function(resume) {
      var page = TipsnakePage;
      if (!page.resumeChannel) {
        page.resumeChannel = new MessageChannel();
        page.resumeChannel.port1.onmessage = function() {
          var due = page.dueResume;
          page.dueResume = null;
          if (due) due();
        };
      }
      page.dueResume = resume;
      page.resumeChannel.port2.postMessage(0);
    },
    notice: function(text) { TipsnakePage.tell({type: 'notice', text: text}); },

    onMessage: function(message) {
      var page = TipsnakePage;
      if (message.type === 'key') {
        page.queueKey(message);
        if (page.wake && page.wakeOnKey && message.kind === 0) page.wake();
      } else if (message.type === 'size') {
        page.shownSize = {width: message.width, height: message.height};
        if (page.last) page.drawPicture(0, 0, page.last.width, page.last.height);
      } else if (message.type === 'visible') {
        // A hidden page is not drawn on; it is drawn whole again when it shows.
        page.hidden = !message.visible;
        if (!page.hidden && page.last) page.drawPicture(0, 0, page.last.width, page.last.height);
      } else if (message.type === 'pace') {
        TipsnakeWatch.onPace(message);  // web_watch_library.js
      } else if (message.type === 'mirror') {
        page.mirror = true;
        if (page.last) page.tellPicture(0, 0, page.last.width, page.last.height);
      }
    },

    // The game's folder in memory with the data files served beside the page (a file the server
    // does not have is left out: the program says so itself), and the high-score file kept in
    // the browser's storage; without one there, the high-score file that the address names
    // (?scores=FILE, served beside the page) starts the table. A DOS name has no case but the
    // server's names do, so a data file is asked for as the program spells it, then in capitals
    // (as a DOS disk lists it), then in small letters.
    prepareFiles: function() {
      var page = TipsnakePage, folder = page.gameFolder;
      FS.mkdir(folder);
      FS.mkdir(page.keptFolder);
      var served = function(name) {
        return fetch(name).then(function(response) {
          return response.ok ? response.arrayBuffer() : null;
        }).catch(function() { return null; }).then(function(bytes) { return bytes && new Uint8Array(bytes); });
      };
      var servedInAnyCase = function(name) {
        var spellings = [name, name.toUpperCase(), name.toLowerCase()].filter(function(spelling, i, all) {
          return all.indexOf(spelling) === i;
        });
        var next = function(i) {
          if (i === spellings.length) return Promise.resolve(null);
          return served(spellings[i]).then(function(bytes) { return bytes || next(i + 1); });
        };
        return next(0);
      };
      var missing = [];
      var data = page.dataFiles.map(function(name) {
        return servedInAnyCase(name).then(function(bytes) {
          if (bytes) FS.writeFile(folder + '/' + name, bytes); else missing.push(name);
        });
      });
      var kept = new Promise(function(resolve) {
        // The page tells whether its browser has storage at all (without any, IDBFS would stop
        // the program); a refused one fails the sync.
        if (!page.storageAllowed || typeof indexedDB === 'undefined' || !indexedDB) return resolve(false);
        try {
          FS.mount(IDBFS, {}, page.keptFolder);
          FS.syncfs(true, function(error) { resolve(!error); });
        } catch (e) {
          resolve(false);
        }
      }).then(function(available) {
        page.storage = available ? 'kept' : 'refused';
        if (available) {
          FS.readdir(page.keptFolder).forEach(function(name) {
            if (name === '.' || name === '..') return;
            var bytes = FS.readFile(page.keptFolder + '/' + name);
            FS.writeFile(folder + '/' + name, bytes);
            page.kept[name] = bytes;
            page.tell({type: 'file', name: name, bytes: bytes});
          });
        }
        var start = page.query.get('scores');
        if (page.kept[page.scoreFile] || !start) return;
        return served(start).then(function(bytes) {
          if (!bytes) return;
          FS.writeFile(folder + '/' + page.scoreFile, bytes);
          page.kept[page.scoreFile] = bytes;  // kept once the program changes it
          page.tell({type: 'file', name: page.scoreFile, bytes: bytes});
        });
      });
      // A recorded session to replay (?replay=, fetched by the page: tipsnake-watch.js).
      if (page.replay) FS.writeFile('/replay.session', page.replay);
      addRunDependency('game folder');
      Promise.all(data.concat([kept])).then(function() {
        if (missing.length) page.tell({type: 'missing', names: missing});  // for the page's sentence at the end
        removeRunDependency('game folder');
      });
    },

    sameBytes: function(a, b) {
      if (!a || !b || a.length !== b.length) return false;
      for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
      return true;
    },

    // Copies a changed file of the game's folder into the storage and writes it out; resolves
    // when the storage has it (or cannot have it).
    keep: function(name) {
      var page = TipsnakePage, bytes;
      try {
        bytes = FS.readFile(page.gameFolder + '/' + name);
      } catch (e) {
        return Promise.resolve();  // not written yet
      }
      if (page.sameBytes(bytes, page.kept[name])) return Promise.resolve();
      page.kept[name] = bytes;
      page.tell({type: 'file', name: name, bytes: bytes});
      if (page.storage !== 'kept') {
        page.refused();
        return Promise.resolve();
      }
      FS.writeFile(page.keptFolder + '/' + name, bytes);
      return new Promise(function(resolve) {
        FS.syncfs(false, function(error) {
          if (error) page.refused(); else page.tell({type: 'kept'});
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
      TipsnakePage.notice('This browser does not let the page keep files: the high scores last until the page is left. ' +
                          'Allow this site to store data (a private window does not) to keep them.');
    },

    // A key event from the page: its time stamp is on the clock of the page's thread, which
    // started at another moment than this one's.
    queueKey: function(message) {
      var keys = TipsnakePage.keys;
      // A release or a lost focus always finds room, so a key never repeats on for want of it.
      if (keys.length >= 64 && message.kind === 0) return;
      var now = performance.now();
      keys.push({kind: message.kind, code: message.code, key: message.key, modifiers: message.modifiers,
                 at: Math.min(message.at - performance.timeOrigin, now)});
    },

    // The canvas's own size for a picture of width x height, and how the page enlarges it to its
    // shown size. As the desktop window's sharp scaling: enlarged here by whole numbers (the
    // smallest that reach the shown size, at most 8 times) without blurring, then filtered
    // linearly by the browser to the shown size, so every pixel is as wide as its neighbours and
    // only its edges blend. From 8 times the picture's size on, a pixel is 8 device pixels or more
    // and one more or less is at most an eighth of it: the canvas is then the picture itself,
    // enlarged by the browser without filtering, and nothing is scaled here.
    canvasScaleFor: function(width, height) {
      var size = TipsnakePage.shownSize || {width: width, height: height};
      if (size.width >= 8 * width && size.height >= 8 * height) return {x: 1, y: 1, filter: 'nearest'};
      var factor = function(shown, source) { return Math.min(8, Math.max(1, Math.ceil(shown / source))); };
      return {x: factor(size.width, width), y: factor(size.height, height), filter: 'linear'};
    },

    // The program's changed area onto the page's canvas: its pixels read where they are in the
    // program's memory (no copy), put into the canvas, or, where the canvas is the picture
    // enlarged, into a canvas of the picture's size and from there enlarged onto it. The browser
    // shows the canvas at the shown size (tipsnake-page.js), on the GPU where there is one.
    drawPicture: function(x, y, width, height) {
      var page = TipsnakePage, canvas = page.screen, last = page.last;
      if (!canvas || !last || page.hidden) return;
      // The ImageData is made anew when the memory grew or the program's picture moved.
      var image = page.image;
      if (!image || image.width !== last.width || image.height !== last.height || image.data.buffer !== HEAPU8.buffer ||
          image.data.byteOffset !== last.rgba) {
        image = page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, last.rgba, last.width * last.height * 4),
                                           last.width, last.height);
      }
      var scale = page.canvasScaleFor(last.width, last.height);
      var across = last.width * scale.x, down = last.height * scale.y;
      if (!page.screenContext) page.screenContext = canvas.getContext('2d');
      var drawn = page.scale;
      if (canvas.width !== across || canvas.height !== down || !drawn || drawn.filter !== scale.filter ||
          drawn.pictureWidth !== last.width || drawn.pictureHeight !== last.height) {
        canvas.width = across;
        canvas.height = down;
        page.scale = {filter: scale.filter, pictureWidth: last.width, pictureHeight: last.height};
        x = 0, y = 0, width = last.width, height = last.height;
        page.tell({type: 'canvas', width: across, height: down, pictureWidth: last.width, pictureHeight: last.height,
                   filter: scale.filter});
      }
      if (scale.x === 1 && scale.y === 1) return page.screenContext.putImageData(image, 0, 0, x, y, width, height);
      var picture = page.picture;
      if (!picture) {
        picture = page.picture = new OffscreenCanvas(last.width, last.height);
        page.pictureContext = picture.getContext('2d');
      }
      if (picture.width !== last.width || picture.height !== last.height) {
        picture.width = last.width;
        picture.height = last.height;
      }
      page.pictureContext.putImageData(image, 0, 0, x, y, width, height);
      page.screenContext.imageSmoothingEnabled = false;
      page.screenContext.drawImage(picture, x, y, width, height, x * scale.x, y * scale.y, width * scale.x, height * scale.y);
    },

    // The picture's changed area for the page's readers (or for a page that draws it itself).
    tellPicture: function(x, y, width, height) {
      var page = TipsnakePage, last = page.last;
      var area = new Uint8ClampedArray(width * height * 4);
      for (var row = 0; row < height; ++row) {
        var from = last.rgba + ((y + row) * last.width + x) * 4;
        area.set(HEAPU8.subarray(from, from + width * 4), row * width * 4);
      }
      page.tell({type: 'picture', width: last.width, height: last.height, x: x, y: y, areaWidth: width,
                 areaHeight: height, pixels: area, frames: page.frames}, [area.buffer]);
    },

    // How far the program has got, for the page's readers: at most four times a second, and with
    // every picture while they want the pictures.
    tellStatus: function(always) {
      var page = TipsnakePage, now = performance.now();
      if (!always && now - page.statusAt < 250) return;
      page.statusAt = now;
      page.tell({type: 'status', frames: page.frames, programMs: page.programMs,
                 frameTimes: page.frameTimes.map(function(t) { return t + performance.timeOrigin; }),
                 frameRetraces: page.frameRetraces});
      page.frameTimes = [];
      page.frameRetraces = [];
    },
  },

  web_present__deps: ['$TipsnakePage'],
  web_present: function(rgba, width, height, x, y, areaWidth, areaHeight, retrace) {
    var page = TipsnakePage;
    page.last = {rgba: rgba, width: width, height: height};
    page.drawPicture(x, y, areaWidth, areaHeight);
    page.frames++;
    // When the latest frames were drawn (performance.now()) and at which retraces, for measuring
    // the page's pace.
    if (page.frameTimes.length === 8192) page.frameTimes.splice(0, 4096), page.frameRetraces.splice(0, 4096);
    page.frameTimes.push(performance.now());
    page.frameRetraces.push(retrace);
    if (page.mirror) page.tellPicture(x, y, areaWidth, areaHeight);
    page.tellStatus(page.mirror);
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
    var page = TipsnakePage;
    if (page.sliceStartedAt !== null) page.programMs += performance.now() - page.sliceStartedAt;
    Asyncify.handleSleep(function(wakeUp) {
      var woken = false;
      var timer;
      var resume = function() {
        if (woken) return;
        woken = true;
        clearTimeout(timer);
        page.wake = null;
        page.sliceStartedAt = performance.now();
        wakeUp();
      };
      page.wake = resume;
      page.wakeOnKey = !!wakeOnKey;
      if (milliseconds <= 0 || (wakeOnKey && page.keys.length)) {
        page.resumeSoon(resume);
        return;
      }
      timer = setTimeout(function() { page.resumeSoon(resume); }, milliseconds);
    });
  },

  web_time_of_day__deps: ['$TipsnakePage'],
  web_time_of_day: function() {
    var pinned = /^(\d\d):(\d\d):(\d\d)(?:\.(\d\d))?$/.exec(TipsnakePage.query.get('time') || '');
    if (pinned) {
      return (+pinned[1]) << 24 | (+pinned[2]) << 16 | (+pinned[3]) << 8 | (+(pinned[4] || 0));
    }
    var now = new Date();
    return now.getHours() << 24 | now.getMinutes() << 16 | now.getSeconds() << 8 |
           Math.floor(now.getMilliseconds() / 10);
  },

  web_publish_screen__deps: ['$TipsnakePage'],
  web_publish_screen: function(text, mode) {
    TipsnakePage.tell({type: 'screen', text: UTF8ToString(text), mode: mode});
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
      TipsnakePage.tellStatus(true);
      TipsnakePage.tell({type: 'ended', exitCode: exitCode});
    });
  },

  // The sound card's transfers go to the page's Web Audio, with the moment the card started each.
  web_audio_start__deps: ['$TipsnakePage'],
  web_audio_start: function(samples, count, rate) {
    var bytes = HEAPU8.slice(samples, samples + Math.max(0, count));
    TipsnakePage.tell({type: 'sound', samples: bytes, rate: rate, at: performance.timeOrigin + performance.now()},
                      [bytes.buffer]);
  },

  web_audio_stop__deps: ['$TipsnakePage'],
  web_audio_stop: function() { TipsnakePage.tell({type: 'sound-stop'}); },

  web_audio_speaker__deps: ['$TipsnakePage'],
  web_audio_speaker: function(on) { TipsnakePage.tell({type: 'speaker', on: !!on}); },
});
