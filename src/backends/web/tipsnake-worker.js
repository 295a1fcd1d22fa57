// The program's own thread: a worker of the page (tipsnake-page.js starts it). The page's first
// message hands over the canvas, the address's query and whether its browser has storage; then
// the program (tipsnake.js and tipsnake.wasm) is loaded here, so its slices, its waits and its
// drawing never hold up the page's thread, which keeps only the keys, the sound and the page. A
// replay's session comes after the start, once the page has fetched and checked it
// (tipsnake-watch.js); one the page refused never comes, and the program never starts.
self.onmessage = function(first) {
  // Messages that come before the program has started (keys typed while it loads) wait for it.
  self.tipsnakePending = [];
  self.onmessage = function(event) { self.tipsnakePending.push(event.data); };
  self.tipsnakeStart = first.data;
  var query = new URLSearchParams(first.data.query || '');
  var tell = function(message) { postMessage(message); };
  self.Module = {
    // The program's arguments come from the address: ?args=/H shows the manual (and
    // ?args=--sound-card 2 answers the sound card's question); ?replay=FILE plays a recorded
    // session served beside the page, its messages naming FILE as the address gives it.
    arguments: query.get('replay') ? ['--replay', '/replay.session', query.get('replay')] :
               (query.get('args') || '').split(' ').filter(function(a) { return a !== ''; }),
    print: function(text) { tell({type: 'print', text: text}); },
    printErr: function(text) { tell({type: 'print', text: text, error: true}); },
    onRuntimeInitialized: function() { tell({type: 'notice', text: ''}); },
  };
  // A promise of the program's side that failed unhandled is an error of the page, as a thrown one
  // is (the page's worker.onerror writes those to its console).
  self.addEventListener('unhandledrejection', function(event) {
    tell({type: 'error', text: String(event.reason && (event.reason.stack || event.reason))});
  });
  if (!query.get('replay')) return importScripts('tipsnake.js');
  self.onmessage = function(event) {
    if (event.data.type !== 'replay') return self.tipsnakePending.push(event.data);
    self.tipsnakeStart.replay = event.data.bytes;
    self.onmessage = function(later) { self.tipsnakePending.push(later.data); };
    importScripts('tipsnake.js');
  };
};
