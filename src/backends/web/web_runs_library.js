// The program's run on the worker's side (web_runs_page.h): the session's text, as the program
// hands it over, goes to the page (tipsnake-runs.js keeps it in the browser's storage and sends
// it to a hall of fame); the page's wish for the run as it is now waits here until the program
// next looks. Linked into tipsnake.js with --js-library.
mergeInto(LibraryManager.library, {
  $TipsnakeRun__postset: 'TipsnakeRun.start();',
  $TipsnakeRun: {
    id: '',
    started: 0,
    wanted: false,
    start: function() {
      var run = TipsnakeRun;
      run.started = Date.now();
      run.id = run.started.toString(36) + '-' + Math.floor(Math.random() * 0x7fffffff).toString(36);
      self.addEventListener('message', function(event) {
        if (event.data && event.data.type === 'run-wanted') run.wanted = true;
      });
    },
  },

  web_run_keep__deps: ['$TipsnakeRun'],
  web_run_keep: function(session, bestHard, enteredTable, ended, offer) {
    postMessage({type: 'run', id: TipsnakeRun.id, started: TipsnakeRun.started, text: UTF8ToString(session),
                 bestHard: isNaN(bestHard) ? null : bestHard, enteredTable: !!enteredTable, ended: !!ended,
                 offer: !!offer});
  },

  web_run_wanted__deps: ['$TipsnakeRun'],
  web_run_wanted: function() {
    var wanted = TipsnakeRun.wanted;
    TipsnakeRun.wanted = false;
    return wanted ? 1 : 0;
  },
});
