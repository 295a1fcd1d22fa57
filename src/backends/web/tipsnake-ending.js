// Why the program stopped or cannot start, said on the page in a sentence with what to do, and
// "Play again" ("Watch again" for a replay; Enter too) once it has ended: tipsnake-page.js then
// starts it anew in a new worker. All of it is set as text.
(function() {
  'use strict';
  var replay = !!new URLSearchParams(location.search).get('replay');
  var button = document.getElementById('play-again');
  var notice = document.getElementById('notice');
  var reason = null, missing = [];
  button.textContent = replay ? 'Watch again' : 'Play again';

  var plain = function(text, most) {
    text = String(text).replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ');
    return text.length > most ? text.slice(0, most) + '...' : text;
  };
  var again = replay ? 'Watch again (or Enter) replays it.' : 'Play again (or Enter) starts it anew.';
  // The sentence for the program's end with this exit code.
  var sentence = function(exitCode) {
    if (reason !== null && /^the address's \?args= /.test(reason)) {
      return 'The program cannot start: ' + reason + '. Correct the address and open it again.';
    }
    if (reason !== null) return 'The program stopped on an error: ' + reason + '. ' + again;
    if (missing.length) {
      return (missing.length === 1 ? 'The data file ' + missing[0] + ' is' : 'The data files ' + missing.join(', ') + ' are') +
             " missing on the server: put the game's data files beside index.html, then play again.";
    }
    if (replay) return 'The replay has ended: ' + again;
    if (exitCode === 0) return 'The game has ended: ' + again;
    return 'The program ended with exit code ' + exitCode + ': ' + again;
  };
  var offer = function(text) {
    notice.textContent = text;
    button.hidden = false;
  };

  window.tipsnakeEnding = {
    // Why the page cannot start the program at all, or null.
    cannotStart: function() {
      if (location.protocol !== 'file:') return null;
      return 'This page must be served by a web server: serve its folder with any web server, e.g. ./play --web.';
    },
    cannot: function(text) { notice.textContent = text; },
    // The program's messages about its end; true for the ones taken here.
    onMessage: function(message) {
      if (message.type === 'stopped') reason = plain(message.reason, 300);
      else if (message.type === 'missing') missing = message.names.map(function(name) { return plain(name, 40); });
      else return false;
      return true;
    },
    ended: function(exitCode) { offer(sentence(exitCode)); },
    // The program's thread stopped on an error of its own.
    failed: function(what) {
      offer('The program stopped on an error: ' + plain(what || 'the program could not be loaded', 300) + '. ' + again);
    },
    // A new start: nothing said yet.
    reset: function() {
      reason = null;
      missing = [];
      button.hidden = true;
      notice.textContent = 'Loading...';
    },
    // `start` begins the program anew (the button's click).
    attach: function(start) { button.addEventListener('click', start); },
  };
})();
