// The program's side of a replay the page shows (web_watch.h), in the page's worker: the pace the
// visitor chose (the page sends it as a `pace` message) and what the page shows of the replay
// (how far it is, each game's promille, its verdict) as messages to tipsnake-watch.js. Linked
// into tipsnake.js with --js-library, beside web_page_library.js.
mergeInto(LibraryManager.library, {
  $TipsnakeWatch__deps: ['$TipsnakePage'],
  $TipsnakeWatch: {
    rate: 1,
    paused: false,
    paces: 0,  // how many paces the page has sent: told back with the progress, once taken
    progress: null,  // the latest {retrace, total}, told at most ten times a second
    progressToldAt: -Infinity,

    // A new pace from the page: a program waiting takes it at once, and has not gone on since.
    onPace: function(message) {
      var watch = TipsnakeWatch;
      var rate = +message.rate;
      if (isFinite(rate) && rate > 0) watch.rate = rate;
      watch.paused = !!message.paused;
      watch.paces = message.paces | 0;
      watch.tellProgress(true);
      if (TipsnakePage.wake) TipsnakePage.wake();
    },
    tellProgress: function(always) {
      var watch = TipsnakeWatch, now = performance.now();
      if (!watch.progress || (!always && now - watch.progressToldAt < 100)) return;
      watch.progressToldAt = now;
      TipsnakePage.tell({type: 'watch-progress', retrace: watch.progress.retrace, total: watch.progress.total,
                         paces: watch.paces});
    },
  },

  web_replay_pace__deps: ['$TipsnakeWatch'],
  web_replay_pace: function(rate) {
    HEAPF64[rate >> 3] = TipsnakeWatch.rate;
    return TipsnakeWatch.paused ? 1 : 0;
  },

  web_watch_progress__deps: ['$TipsnakeWatch'],
  web_watch_progress: function(retrace, total) {
    var watch = TipsnakeWatch;
    watch.progress = {retrace: retrace, total: total};
    watch.tellProgress(retrace === 0 || retrace >= total);
  },

  web_watch_game__deps: ['$TipsnakeWatch'],
  web_watch_game: function(game, promille, hard) {
    TipsnakeWatch.tellProgress(true);
    TipsnakePage.tell({type: 'watch-game', game: game, promille: UTF8ToString(promille), hard: !!hard});
  },

  web_watch_verdict__deps: ['$TipsnakeWatch'],
  web_watch_verdict: function(kind, text) {
    TipsnakeWatch.tellProgress(true);
    TipsnakePage.tell({type: 'watch-verdict', kind: kind, text: UTF8ToString(text)});
  },
});
