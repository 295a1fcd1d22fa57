// A recorded session the page replays (?replay=): fetched here from the page's own site only, its
// bytes checked against the hall's id when the address names a hall's entry
// (/v1/submissions/ID/session: the id is the SHA-256 of the bytes), then handed to the program in
// its worker. Under the picture: how far the replay is, a pause and the paces; at the end each
// game's promille as the replay reached it beside the one the hall claims, and the replay's
// verdict. Everything a server or a session says is shown as text, never as markup.
(function() {
  'use strict';
  var query = new URLSearchParams(location.search);
  var asked = query.get('replay');
  var RATES = [0.5, 1, 2, 4, 8];
  var MAX_SESSION_BYTES = 4 << 20, MAX_CLAIM_BYTES = 256 << 10;  // a hall takes sessions of 4 MiB at most
  var FETCH_MS = 60000;
  var RETRACES_A_SECOND = 25175000 / 359200;

  // What the page shows of the replay, for the page's readers (its tests).
  var state = {
    watching: !!asked, retrace: 0, total: 0, rate: 1, paused: false, games: [], verdict: null, refused: null,
    id: null, claims: null, pacesSent: 0, pacesTaken: 0,
  };
  var watch = window.tipsnakeWatch = {state: state};
  if (!asked) {
    watch.start = function() {};
    watch.onMessage = function() {};
    watch.soundWanted = function() { return true; };
    return;
  }

  var worker = null, box = document.getElementById('watch');
  var element = function(kind, properties) {
    var made = document.createElement(kind);
    for (var name in properties) made[name] = properties[name];
    return made;
  };
  var controls = element('div', {className: 'watch-controls'});
  var pause = element('button', {type: 'button', id: 'watch-pause', textContent: 'Pause', title: 'Space'});
  controls.appendChild(pause);
  var rateButtons = RATES.map(function(rate) {
    var button = element('button', {type: 'button', className: 'watch-rate', textContent: (rate === 0.5 ? '\u00bd' : rate) + '\u00d7',
                                    title: rate === 1 ? 'the recorded pace' : rate < 1 ? 'slower (-)' : 'faster (+)'});
    button.dataset.rate = rate;
    controls.appendChild(button);
    return button;
  });
  var bar = element('progress', {id: 'watch-progress', max: 1, value: 0});
  var time = element('span', {id: 'watch-time'});
  controls.appendChild(bar);
  controls.appendChild(time);
  var said = element('p', {id: 'watch-said', textContent: 'Fetching the session...'});
  var games = element('ul', {id: 'watch-games'});
  box.appendChild(controls);
  box.appendChild(said);
  box.appendChild(games);
  box.hidden = false;
  controls.hidden = true;

  var say = function(text) { said.textContent = text; };
  var refuse = function(text) {
    state.refused = text;
    say(text);
    document.getElementById('notice').textContent = '';
  };
  var clock = function(retrace) {
    var seconds = Math.floor(retrace / RETRACES_A_SECOND);
    return Math.floor(seconds / 60) + ':' + ('0' + seconds % 60).slice(-2);
  };
  var showProgress = function() {
    bar.max = Math.max(1, state.total);
    bar.value = Math.min(state.retrace, bar.max);
    time.textContent = clock(state.retrace) + ' / ' + clock(state.total) +
                       (state.paused ? ', paused' : state.rate === 1 ? '' : ', ' + (state.rate === 0.5 ? '\u00bd' : state.rate) + '\u00d7');
  };
  var showPace = function() {
    pause.textContent = state.paused ? 'Play' : 'Pause';
    rateButtons.forEach(function(button) { button.setAttribute('aria-pressed', +button.dataset.rate === state.rate); });
    showProgress();
  };
  var setPace = function(rate, paused) {
    if (!worker || state.verdict) return;
    state.rate = rate;
    state.paused = paused;
    worker.postMessage({type: 'pace', rate: rate, paused: paused, paces: ++state.pacesSent});
    showPace();
  };
  pause.addEventListener('click', function() { setPace(state.rate, !state.paused); });
  rateButtons.forEach(function(button) {
    button.addEventListener('click', function() { setPace(+button.dataset.rate, state.paused); });
  });
  // The buttons give the focus back to the picture, so Space is never a button's click too.
  controls.addEventListener('click', function() { document.getElementById('canvas').focus(); });
  // Space pauses and plays on, - and + change the pace; the replay takes no other key.
  window.addEventListener('keydown', function(event) {
    if (!worker || event.ctrlKey || event.altKey || event.metaKey) return;
    var at = RATES.indexOf(state.rate);
    if (event.code === 'Space') {
      if (!event.repeat) setPace(state.rate, !state.paused);
    } else if (event.key === '-' || event.code === 'NumpadSubtract') {
      setPace(RATES[Math.max(0, at - 1)], state.paused);
    } else if (event.key === '+' || event.key === '=' || event.code === 'NumpadAdd') {
      setPace(RATES[Math.min(RATES.length - 1, at + 1)], state.paused);
    } else {
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
  }, true);

  // A server's word on the page: printable, one line, short.
  var plain = function(text, most) {
    text = String(text).replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ');
    return text.length > most ? text.slice(0, most) + '...' : text;
  };
  var hex = function(bytes) {
    return Array.prototype.map.call(new Uint8Array(bytes), function(b) { return ('0' + b.toString(16)).slice(-2); }).join('');
  };

  // An answer's body, refused past `most` bytes as it arrives.
  var readCapped = function(response, most) {
    var declared = +response.headers.get('Content-Length');
    if (declared > most) return Promise.reject({tooLarge: true});
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(function(b) { return b.byteLength > most ? Promise.reject({tooLarge: true}) : new Uint8Array(b); });
    }
    var reader = response.body.getReader(), parts = [], length = 0;
    var next = function() {
      return reader.read().then(function(piece) {
        if (piece.done) {
          var whole = new Uint8Array(length), at = 0;
          parts.forEach(function(part) { whole.set(part, at); at += part.length; });
          return whole;
        }
        length += piece.value.length;
        if (length > most) {
          reader.cancel().catch(function() {});
          return Promise.reject({tooLarge: true});
        }
        parts.push(piece.value);
        return next();
      });
    };
    return next();
  };
  // GETs a path of this site: the answer's status and bytes, or {failed: why}.
  var get = function(url, most) {
    var abort = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var timer = setTimeout(function() { if (abort) abort.abort(); }, FETCH_MS);
    return fetch(url, {mode: 'same-origin', credentials: 'same-origin', signal: abort && abort.signal}).then(function(response) {
      if (!response.ok) return {status: response.status};
      return readCapped(response, most).then(function(bytes) { return {status: response.status, bytes: bytes}; });
    }).catch(function(problem) {
      return {failed: problem && problem.tooLarge ? 'large' : abort && abort.signal.aborted ? 'slow' : 'silent'};
    }).then(function(got) { clearTimeout(timer); return got; });
  };

  // The hall's claim of the entry: its games' promille and names, or a sentence why it has none.
  var readClaims = function(bytes) {
    var claimed;
    try {
      claimed = JSON.parse(new TextDecoder('utf-8', {fatal: true}).decode(bytes));
    } catch (e) {
      return 'the hall answered nonsense';
    }
    if (!claimed || claimed.id !== state.id) return 'the hall answered for another session';
    if (claimed.state !== 'accepted') return 'the hall has not accepted this session (' + plain(claimed.state, 20) + ')';
    if (!Array.isArray(claimed.entries) || claimed.entries.length > 1000) return 'the hall answered nonsense';
    var entries = {};
    for (var i = 0; i < claimed.entries.length; ++i) {
      var e = claimed.entries[i];
      if (!e || !Number.isInteger(e.game) || typeof e.promille !== 'string' || typeof e.name !== 'string') return 'the hall answered nonsense';
      entries[e.game] = {promille: plain(e.promille, 24), name: plain(e.name, 40)};
    }
    return entries;
  };
  var nameOf = function(claim) { return claim.name ? '"' + claim.name + '"' : '(no name)'; };

  // A game's line: the replay's promille beside the hall's claim.
  var gameLine = function(game) {
    var claims = state.claims, claim = typeof claims === 'object' && claims ? claims[game.game] : null;
    var line = 'Game ' + game.game + (game.hard ? '' : ' (Easy)') + ': the replay ends it with ' + game.promille + ' promille';
    if (!state.id) return line + '.';
    if (!game.hard) return line + '; Easy games have no entry.';
    if (typeof claims === 'string') return line + '; ' + claims + '.';
    if (!claim) return line + '; the hall claims no entry for it.';
    line += ', the hall claims ' + claim.promille + ' promille for ' + nameOf(claim);
    return line + (claim.promille === game.promille ? '.' : ': they differ.');
  };
  var showGames = function() {
    games.textContent = '';
    state.games.forEach(function(game) { games.appendChild(element('li', {textContent: gameLine(game)})); });
    // At the end, the hall's entries the replay did not reach.
    if (!state.verdict || !state.claims || typeof state.claims !== 'object') return;
    Object.keys(state.claims).forEach(function(number) {
      if (state.games.some(function(game) { return game.game === +number; })) return;
      var claim = state.claims[number];
      games.appendChild(element('li', {textContent: 'Game ' + number + ': the hall claims ' + claim.promille + ' promille for ' +
                                                    nameOf(claim) + '; the replay did not reach it.'}));
    });
  };

  // The messages of the program about the replay (web_watch_library.js).
  watch.onMessage = function(message) {
    if (message.type === 'watch-progress') {
      state.retrace = message.retrace;
      state.total = message.total;
      state.pacesTaken = message.paces;
      showProgress();
    } else if (message.type === 'watch-game') {
      state.games.push({game: message.game, promille: plain(message.promille, 24), hard: message.hard});
      showGames();
    } else if (message.type === 'watch-verdict') {
      var text = plain(message.text, 600);
      state.verdict = message.kind === 0 ? 'same' : message.kind === 1 ? 'differs' : 'refused';
      say(message.kind === 0 ? 'Verdict: the same frames as recorded, to the end of the run.' :
          message.kind === 1 ? 'Verdict: ' + text + '.' :
          'The session cannot be replayed: ' + text + '. ' + plain(asked, 200) +
          ' is damaged, cut off or of another version: get it again from where it came.');
      if (message.kind === 2) controls.hidden = true;
      pause.disabled = true;
      rateButtons.forEach(function(button) { button.disabled = true; });
      showGames();
    }
  };
  // Sound only at the recorded pace: faster or slower, the card's transfers would cut each other off.
  watch.soundWanted = function() { return state.rate === 1 && !state.paused; };

  // Fetches the session, checks it, and hands it to the program's worker (which waits for it);
  // a session refused here never reaches the program, which then does not start.
  watch.start = function(programWorker) {
    // Watched again: from the start, with the session fetched anew.
    worker = null;
    ['retrace', 'total', 'pacesSent', 'pacesTaken'].forEach(function(name) { state[name] = 0; });
    state.rate = 1;
    state.paused = false;
    state.games = [];
    state.verdict = state.refused = state.claims = null;
    games.textContent = '';
    pause.disabled = false;
    rateButtons.forEach(function(button) { button.disabled = false; });
    controls.hidden = true;
    say('Fetching the session...');
    var url;
    try {
      url = new URL(asked, location.href);
    } catch (e) {
      url = null;
    }
    if (!url || url.origin !== location.origin) return refuse('This page replays only sessions from its own site.');
    var named = /(?:^|\/)v1\/submissions\/([0-9a-fA-F]{64})\/session$/.exec(url.pathname);
    state.id = named ? named[1].toLowerCase() : null;
    var claims = !named ? Promise.resolve(null) : get(url.pathname.replace(/\/session$/, ''), MAX_CLAIM_BYTES).then(function(got) {
      if (got.bytes) return readClaims(got.bytes);
      return got.status ? 'the hall could not say what it claims (HTTP ' + got.status + ')' : 'the hall did not say what it claims';
    });
    var who = named ? 'The hall' : 'The server';
    get(url.href, MAX_SESSION_BYTES).then(function(got) {
      if (got.failed === 'large') return refuse('The session is larger than a hall takes (4 MiB): it is not replayed.');
      if (got.failed === 'slow') return refuse('The session did not come within ' + FETCH_MS / 1000 + ' s: the server is too slow.');
      if (got.failed) return refuse('The session could not be fetched: the server did not answer.');
      if (got.status === 404) {
        return refuse(named ? 'The hall has no entry of the id ' + state.id.slice(0, 16) + '...: the link is wrong, or the entry is gone.'
                            : 'There is no session at ' + plain(asked, 200) + ': check the name in the address.');
      }
      if (!got.bytes) return refuse(who + ' could not send the session (HTTP ' + got.status + '): try again later.');
      if (!named) return got.bytes;
      if (!self.crypto || !crypto.subtle) {
        return refuse("This browser checks a session's bytes only on https or on this machine: it is not replayed.");
      }
      return crypto.subtle.digest('SHA-256', got.bytes).then(function(digest) {
        var sum = hex(digest);
        if (sum === state.id) return got.bytes;
        return refuse("The session's bytes do not match its id: their SHA-256 is " + sum.slice(0, 16) + '..., the link names ' +
                      state.id.slice(0, 16) + '.... It is not the session the hall verified, so it is not replayed.');
      });
    }).then(function(bytes) {
      if (!bytes) return;
      say(named ? "The session's bytes are the ones its id names (SHA-256 checked): replaying it at its real pace."
                : 'Replaying the recorded session ' + plain(asked, 200) + ' at its real pace.');
      controls.hidden = false;
      worker = programWorker;
      showPace();
      worker.postMessage({type: 'replay', bytes: bytes}, [bytes.buffer]);
      return claims.then(function(claimed) {
        state.claims = claimed;
        showGames();
      });
    });
  };
})();
