// Phones and tablets: on the picture a swipe is an arrow key and a tap is Enter; a row of buttons
// under it gives Enter, Escape, the system's keyboard and, at the sound-card question, its digits.
// Each goes to the program as a key's press and release at the touch's time stamp, exactly as the
// keyboard's keys go, so the program sees nothing new. None of it shows without a touch screen.
(function() {
  'use strict';
  var SWIPE_PX = 24;  // how far a finger moves before its move is a swipe (CSS pixels, about 4 mm)
  var BLANK = '  ';   // the hidden input's text between inputs, so that a Backspace has something to delete
  var MOST_TYPED = 16;  // characters taken from one input event

  // The scan code's name of a typed character where the PC has a key of its own for it.
  var codeOf = function(character) {
    if (/^[a-z]$/i.test(character)) return 'Key' + character.toUpperCase();
    if (/^[0-9]$/.test(character)) return 'Digit' + character;
    return character === ' ' ? 'Space' : '';
  };

  // sendKey(kind, {code, key, timeStamp}, modifiers) is the page's (tipsnake-page.js), startAudio
  // lets the sound play after a gesture. Returns what the page tells of the program's screen.
  var attach = function(sendKey, startAudio) {
    var area = document.getElementById('screen');
    var press = function(code, key, at) {
      var event = {code: code, key: key, timeStamp: at};
      sendKey(0, event, 0);
      sendKey(0x100, event, 0);  // kWebKeyReleased
    };

    // The row under the picture, and the input that brings up the system's keyboard.
    var row = document.createElement('div');
    row.id = 'touch';
    row.hidden = true;
    var typing = document.createElement('input');
    typing.id = 'touch-typing';
    typing.setAttribute('aria-label', 'Typing');
    typing.autocomplete = 'off';
    typing.setAttribute('autocapitalize', 'off');
    typing.setAttribute('autocorrect', 'off');
    typing.spellcheck = false;
    typing.value = BLANK;
    var button = function(label, action) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      // A button takes no focus, so the system's keyboard stays up for the input.
      b.addEventListener('mousedown', function(event) { event.preventDefault(); });
      b.addEventListener('click', function(event) {
        startAudio();
        action(event.timeStamp);
      });
      row.appendChild(b);
      return b;
    };
    button('Enter', function(at) { press('Enter', 'Enter', at); });
    button('Esc', function(at) { press('Escape', 'Escape', at); });
    var digits = [];
    for (var d = 0; d <= 6; ++d) {
      digits.push(button(String(d), function(digit) {
        return function(at) { press('Digit' + digit, digit, at); };
      }(String(d))));
      digits[d].hidden = true;
      digits[d].className = 'touch-digit';
    }
    button('Keyboard', function() { typing.focus(); });
    row.appendChild(typing);
    area.parentNode.insertBefore(row, area.nextSibling);

    var show = function() { row.hidden = false; };
    if (window.matchMedia && matchMedia('(pointer: coarse)').matches) show();

    // What the input gained is typed, what it lost is taken back by Backspaces. A keyboard that
    // composes words changes the text as it goes; it is set back only between words.
    var seen = typing.value, composing = false;
    var typed = function(at) {
      var now = typing.value, same = 0;
      while (same < seen.length && same < now.length && seen[same] === now[same]) ++same;
      for (var gone = seen.length - same; gone > 0; --gone) press('Backspace', 'Backspace', at);
      Array.from(now.slice(same)).slice(0, MOST_TYPED).forEach(function(c) { press(codeOf(c), c, at); });
      seen = now;
      if (!composing) typing.value = seen = BLANK;
    };
    typing.addEventListener('input', function(event) { typed(event.timeStamp); });
    typing.addEventListener('compositionstart', function() { composing = true; });
    typing.addEventListener('compositionend', function(event) {
      composing = false;
      typed(event.timeStamp);
    });
    // Enter (passed on by the page's key handler) ends the line typed: the keyboard goes down.
    typing.addEventListener('keydown', function(event) { if (event.key === 'Enter') typing.blur(); });

    // The sound-card question is a typed line: its digits are on buttons, and a tap brings up the
    // system's keyboard rather than ending the line unanswered.
    var question = false;
    var screenChanged = function(text, mode) {
      var lines = text.replace(/\s+$/, '').split('\n');
      question = mode === 3 && /^Choose :/.test(lines[lines.length - 1]);
      digits.forEach(function(b) { b.hidden = !question; });
    };

    // One finger is followed. A swipe is taken as soon as the finger has gone SWIPE_PX in one
    // direction more than across it; while it goes on that way the next swipe is measured from
    // where it is, so the same touch turns again as soon as it has gone SWIPE_PX another way.
    var finger = null;
    var touchOf = function(event) {
      for (var i = 0; finger && i < event.changedTouches.length; ++i) {
        if (event.changedTouches[i].identifier === finger.id) return event.changedTouches[i];
      }
      return null;
    };
    area.addEventListener('touchstart', function(event) {
      show();
      event.preventDefault();  // no scrolling, zooming or mouse events from the picture
      if (finger) return;
      var t = event.changedTouches[0];
      finger = {id: t.identifier, x: t.clientX, y: t.clientY, direction: null};
    }, {passive: false});
    area.addEventListener('touchmove', function(event) {
      event.preventDefault();
      var t = touchOf(event);
      if (!t) return;
      var dx = t.clientX - finger.x, dy = t.clientY - finger.y;
      var direction = Math.abs(dx) >= Math.abs(dy) ? (dx > 0 ? 'ArrowRight' : 'ArrowLeft') : (dy > 0 ? 'ArrowDown' : 'ArrowUp');
      if (direction !== finger.direction && Math.max(Math.abs(dx), Math.abs(dy)) < SWIPE_PX) return;
      if (direction !== finger.direction) press(direction, direction, event.timeStamp);
      finger.direction = direction;
      finger.x = t.clientX;
      finger.y = t.clientY;
    }, {passive: false});
    area.addEventListener('touchend', function(event) {
      event.preventDefault();
      var t = touchOf(event);
      if (!t) return;
      startAudio();
      if (!finger.direction) {
        if (question) typing.focus();
        else press('Enter', 'Enter', event.timeStamp);
      }
      finger = null;
    }, {passive: false});
    area.addEventListener('touchcancel', function(event) { if (touchOf(event)) finger = null; });

    return {screenChanged: screenChanged};
  };

  window.tipsnakeTouch = {attach: attach};
})();
