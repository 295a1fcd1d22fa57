// Why the program stopped before its end (web_stop.h), told to the page, which says it to the
// player (tipsnake-ending.js). Linked into tipsnake.js with --js-library.
mergeInto(LibraryManager.library, {
  web_program_stopped__deps: ['$TipsnakePage'],
  web_program_stopped: function(reason) {
    TipsnakePage.tell({type: 'stopped', reason: UTF8ToString(reason)});
  },
});
