// The page's runs: each run the program plays (a replay is none) comes from its worker as a
// session file, ended as a closed tab would end it (web_run_keeper.h), and is kept in the
// browser's storage: the newest 20, and every run that changed its high-score table for ever.
// After a Hard game whose promille entered the table the page offers to send the run to a hall
// of fame: the one that served the page, else the one its settings name (?hall=ADDRESS stores
// it). Everything a server says is shown as text. tipsnake-page.js hands over its worker.
(function() {
  'use strict';
  var KEPT_NEWEST = 20, PAGES_FOR_RANK = 5, ANSWER_LIMIT = 1 << 20;
  var HALL_SETTING = 'tipsnake-hall';
  var worker = null, current = null, runs = {}, sending = false, sendWhenFresh = null;
  var sendButton = document.getElementById('send-run'), verdict = document.getElementById('run-verdict');
  var listButton = document.getElementById('kept-runs'), list = document.getElementById('runs');
  // The picture's canvas is made anew when the program starts again (tipsnake-page.js).
  var canvas = {focus: function() { document.getElementById('canvas').focus(); }};

  // ---- the browser's storage: one record a run, by its id ----
  var database = new Promise(function(resolve) {
    if (typeof indexedDB === 'undefined' || !indexedDB) return resolve(null);
    try {
      var opening = indexedDB.open('tipsnake-runs', 1);
      opening.onupgradeneeded = function() { opening.result.createObjectStore('runs', {keyPath: 'id'}); };
      opening.onsuccess = function() { resolve(opening.result); };
      opening.onerror = function(event) { event.preventDefault(); resolve(null); };
      opening.onblocked = function() { resolve(null); };
    } catch (e) {
      resolve(null);
    }
  });
  var inStore = function(mode, work) {
    return database.then(function(db) {
      if (!db) return null;
      return new Promise(function(resolve) {
        try {
          var transaction = db.transaction('runs', mode), result = work(transaction.objectStore('runs'));
          transaction.oncomplete = function() { resolve(result && 'result' in result ? result.result : null); };
          transaction.onerror = transaction.onabort = function(event) { event.preventDefault(); resolve(null); };
        } catch (e) {
          resolve(null);
        }
      });
    });
  };
  var allKept = function() {
    return inStore('readonly', function(store) { return store.getAll(); }).then(function(kept) {
      var byId = {};
      (kept || []).forEach(function(run) { byId[run.id] = run; });
      Object.keys(runs).forEach(function(id) { byId[id] = runs[id]; });  // this page's own are newer
      return Object.keys(byId).map(function(id) { return byId[id]; }).sort(function(a, b) { return b.started - a.started; });
    });
  };
  var keep = function(run) { return inStore('readwrite', function(store) { store.put(run); }); };
  // The newest runs stay, and every one that changed its table.
  var prune = function() {
    return allKept().then(function(kept) {
      var gone = kept.filter(function(run, i) { return i >= KEPT_NEWEST && !run.enteredTable; });
      if (gone.length) {
        return inStore('readwrite', function(store) { gone.forEach(function(run) { store.delete(run.id); }); });
      }
    });
  };

  // ---- the hall of fame ----
  var storedHall = function() {
    try { return localStorage.getItem(HALL_SETTING) || ''; } catch (e) { return ''; }
  };
  (function storeAskedHall() {
    var asked = new URLSearchParams(location.search).get('hall');
    if (asked === null) return;
    try {
      if (asked === '') localStorage.removeItem(HALL_SETTING);
      else if (/^https?:\/\/[^\s]+$/i.test(asked)) localStorage.setItem(HALL_SETTING, asked.replace(/\/+$/, ''));
    } catch (e) {}
  })();

  // What went wrong, as the player is told it; the run stays kept either way.
  var Trouble = function(text) { this.text = text; };
  // A request with a time limit: resolves to {status, type, body, json} (json null when the body is
  // none), or rejects with a Trouble.
  var ask = function(url, options, seconds) {
    var stop = typeof AbortController !== 'undefined' ? new AbortController() : null, timer = null;
    options = Object.assign({cache: 'no-store', signal: stop && stop.signal}, options || {});
    var waited = new Promise(function(resolve, reject) {
      timer = setTimeout(function() {
        if (stop) stop.abort();
        reject(new Trouble('did not answer in time'));
      }, seconds * 1000);
    });
    var answered = fetch(url, options).then(function(response) {
      if (+(response.headers.get('Content-Length') || 0) > ANSWER_LIMIT) throw new Trouble('answered too much');
      return response.text().then(function(body) {
        if (body.length > ANSWER_LIMIT) throw new Trouble('answered too much');
        var json = null;
        try { json = JSON.parse(body); } catch (e) {}
        return {status: response.status, type: response.headers.get('Content-Type') || '', body: body, json: json};
      });
    }, function() { throw new Trouble('cannot be reached'); });
    return Promise.race([answered, waited]).then(function(answer) {
      clearTimeout(timer);
      return answer;
    }, function(trouble) {
      clearTimeout(timer);
      throw trouble instanceof Trouble ? trouble : new Trouble('cannot be reached');
    });
  };
  var isObject = function(value) { return value !== null && typeof value === 'object' && !Array.isArray(value); };
  // An answer that is no success: a problem's detail, or nonsense.
  var refusal = function(answer) {
    if (/problem\+json/.test(answer.type) && isObject(answer.json) && typeof answer.json.detail === 'string') {
      return new Trouble('refused the run: ' + answer.json.detail.slice(0, 300));
    }
    return new Trouble('answered something unexpected (HTTP ' + answer.status + ')');
  };
  var isHallPage = function(answer) {
    return answer.status === 200 && isObject(answer.json) && Array.isArray(answer.json.entries);
  };
  // The hall that served the page, else the settings'.
  var hallAddress = function() {
    var origin = /^https?:$/.test(location.protocol) ? location.origin : '';
    var probe = origin ? ask(origin + '/v1/hall?limit=1', {}, 5).then(isHallPage, function() { return false; })
                       : Promise.resolve(false);
    return probe.then(function(isHall) { return isHall ? origin : storedHall(); });
  };
  var pause = function(ms) { return new Promise(function(resolve) { setTimeout(resolve, ms); }); };
  var validId = function(id) { return typeof id === 'string' && /^[0-9a-f]{64}$/.test(id); };

  // The submission's verdict, asked for once a second for up to three minutes.
  var verdictOf = function(hall, id) {
    var until = Date.now() + 180000;
    var look = function() {
      return ask(hall + '/v1/submissions/' + id, {}, 20).then(function(answer) {
        if (answer.status !== 200 || !isObject(answer.json)) throw refusal(answer);
        var state = answer.json.state;
        if (state === 'accepted' || state === 'rejected') return answer.json;
        if (state !== 'queued' && state !== 'verifying') throw refusal(answer);
        if (Date.now() > until) throw new Trouble('has not replayed the run yet');
        return pause(1000).then(look);
      });
    };
    return look();
  };
  // The best place of the submission's entries in the hall's first pages (null when further down).
  var rankOf = function(hall, id) {
    var page = function(path, before, left) {
      return ask(hall + path, {}, 20).then(function(answer) {
        if (!isHallPage(answer)) throw refusal(answer);
        var entries = answer.json.entries;
        for (var i = 0; i < entries.length; ++i) {
          if (isObject(entries[i]) && entries[i].submission === id) return before + i + 1;
        }
        var next = answer.json.next;
        if (left <= 1 || typeof next !== 'string' || !/^\/v1\/hall\?[\w=&.%-]*$/.test(next)) return null;
        return page(next, before + entries.length, left - 1);
      });
    };
    return page('/v1/hall?limit=100', 0, PAGES_FOR_RANK);
  };

  var say = function(text) { verdict.textContent = text; };
  var send = function(run) {
    if (sending) return;
    sending = true;
    sendButton.disabled = true;
    say('Sending the run to the hall of fame...');
    var hall = '';
    hallAddress().then(function(address) {
      hall = address;
      if (!hall) throw new Trouble(null);
      return ask(hall + '/v1/submissions', {method: 'POST', body: new Blob([run.text]),
                                             headers: {'Content-Type': 'application/octet-stream'}}, 30);
    }).then(function(answer) {
      if ((answer.status !== 200 && answer.status !== 202) || !isObject(answer.json) || !validId(answer.json.id)) {
        throw refusal(answer);
      }
      say('Sent: the hall of fame is replaying the run...');
      return verdictOf(hall, answer.json.id);
    }).then(function(submission) {
      if (submission.state === 'rejected') {
        run.sent = {hall: hall, submission: submission.id, state: 'rejected'};
        say('The hall of fame rejected the run: ' + String(submission.reason || submission.refusal || '').slice(0, 300));
        return;
      }
      return rankOf(hall, submission.id).then(function(rank) {
        run.sent = {hall: hall, submission: submission.id, state: 'accepted', rank: rank};
        say(rank ? 'Accepted by the hall of fame: rank ' + rank + '.' :
                   'Accepted by the hall of fame, below its first ' + PAGES_FOR_RANK * 100 + ' places.');
      });
    }).then(function() {
      sendButton.hidden = run.id !== current || !!run.sent;
      return keep(run);
    }, function(trouble) {
      var what = trouble instanceof Trouble ? trouble.text : 'answered something unexpected';
      say(what === null ? 'No hall of fame is known: open the page with ?hall=ADDRESS to name one.' :
          'The hall of fame at ' + hall + ' ' + what + (/[.!?]$/.test(what) ? '' : '.') +
          ' The run is kept: send it again later.');
      if (run.id === current) sendButton.hidden = false;
    }).then(function() {
      sending = false;
      sendButton.disabled = false;
      if (!list.hidden) showList();
    });
  };
  // The run playing now is sent as it is at this moment: the program is asked for it (it answers
  // at its next look, a quarter of a second at most); an ended one is sent as it was kept.
  var sendCurrent = function() {
    var run = runs[current];
    if (!run || sending || sendWhenFresh !== null) return;
    if (run.ended) return send(run);
    sendButton.disabled = true;
    say('Sending the run to the hall of fame...');
    sendWhenFresh = setTimeout(function() { sendWhenFresh = null; send(runs[current]); }, 3000);
    worker.postMessage({type: 'run-wanted'});
  };

  // ---- the list of kept runs ----
  var dateOf = function(ms) {
    var d = new Date(ms), two = function(n) { return (n < 10 ? '0' : '') + n; };
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' + two(d.getHours()) + ':' + two(d.getMinutes());
  };
  var showList = function() {
    return allKept().then(function(kept) {
      list.textContent = '';
      if (!kept.length) list.textContent = 'No run kept yet.';
      kept.forEach(function(run) {
        var row = document.createElement('div'), parts = [dateOf(run.started)];
        parts.push(run.bestHard === null ? 'no Hard game' : 'best Hard ' + run.bestHard.toFixed(1) + ' promille');
        if (!run.ended) parts.push(run.id === current ? 'playing' : 'left unfinished');
        parts.push(run.sent && run.sent.state === 'accepted' ? 'sent' + (run.sent.rank ? ' (rank ' + run.sent.rank + ')' : '') :
                   run.sent ? 'rejected' : 'not sent');
        row.textContent = parts.join(' \u00b7 ') + ' ';
        if (run.bestHard !== null && !(run.sent && run.sent.state === 'accepted')) {
          var button = document.createElement('button');
          button.type = 'button';
          button.textContent = 'Send';
          button.disabled = sending;
          button.addEventListener('click', function() {
            if (run.id === current) sendCurrent(); else send(run);
            canvas.focus();
          });
          row.appendChild(button);
        }
        list.appendChild(row);
      });
    });
  };

  // ---- the worker's runs ----
  var onRun = function(message) {
    var known = runs[message.id], first = !known;
    var run = runs[message.id] = {id: message.id, started: message.started, text: message.text, bestHard: message.bestHard,
                                  enteredTable: message.enteredTable, ended: message.ended, sent: known ? known.sent : null};
    current = message.id;
    var kept = keep(run);
    if (first || run.ended) kept.then(prune);
    if (message.offer) {
      run.sent = null;  // a new game in the table: the run is worth sending again
      sendButton.hidden = false;
      say('');
    }
    if (sendWhenFresh !== null) {
      clearTimeout(sendWhenFresh);
      sendWhenFresh = null;
      send(run);
    }
  };

  sendButton.addEventListener('click', function() {
    sendCurrent();
    canvas.focus();
  });
  listButton.addEventListener('click', function() {
    list.hidden = !list.hidden;
    if (!list.hidden) showList();
    canvas.focus();
  });
  // A tab put away may be closed next: the storage gets the run as it is now.
  document.addEventListener('visibilitychange', function() {
    if (document.hidden && worker && current && !runs[current].ended) worker.postMessage({type: 'run-wanted'});
  });

  window.tipsnakeRuns = {
    attach: function(programWorker) {
      worker = programWorker;
      worker.addEventListener('message', function(event) { if (event.data.type === 'run') onRun(event.data); });
    },
    // For the page's readers: the kept runs, newest first (a promise).
    kept: allKept,
  };
})();
