// The page around the game (linked ahead of the game's own code): its canvas, its status line
// until the first frame is drawn, and what the console and the title say when it stops.
(function () {
  var status = document.getElementById('status');
  Module['canvas'] = document.getElementById('canvas');
  Module['showStatus'] = function (text, failed) {
    status.textContent = text;
    status.classList.toggle('failed', !!failed);
    status.classList.remove('gone');
    if (failed) console.error('supermarket: ' + text);
  };
  // Tests and figures read these: when the page started and when it drew its first frame.
  Module['firstFrame'] = function () {
    status.classList.add('gone');
    if (window.performance && performance.mark) performance.mark('supermarket-first-frame');
    window.supermarketFirstFrame = window.performance ? performance.now() : Date.now();
  };
  Module['onAbort'] = function (what) {
    Module['showStatus']('The game stopped: ' + what + '. Reload the page to play again.', true);
  };
  var progress = Module['setStatus'];
  Module['setStatus'] = function (text) {
    // The packed content's download: "Downloading data... (done/total)".
    var m = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (m && +m[2] > 0) status.textContent = 'Loading the game… ' + Math.floor(100 * m[1] / m[2]) + ' %';
    if (progress) progress(text);
  };
})();
