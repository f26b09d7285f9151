// The data folder in the browser's persistent storage (linked ahead of the game's own code).
// It lives in the page's memory under /persistent, mounted on IndexedDB: copied in before the
// game starts, copied out at most a second after the game's commits and at once when the page
// is hidden or closed (engine/platform/web/PersistentStorage.cpp says when). One tab of a
// browser plays at a time: a second one on the same site waits with a line saying why.
(function () {
  var mount = '/persistent';

  function holdTheSave(then) {
    if (!navigator.locks || !navigator.locks.request) {
      console.warn('supermarket: this browser cannot keep a second tab off the save (no Web Locks); playing on');
      then(true);
      return;
    }
    navigator.locks.request('supermarket-save', {ifAvailable: true}, function (lock) {
      then(!!lock);
      // Held for the page's life.
      return lock ? new Promise(function () {}) : undefined;
    });
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    ENV['XDG_DATA_HOME'] = mount;
    FS.mkdir(mount);
    FS.mount(IDBFS, {}, mount);
    addRunDependency('persistent-storage');
    holdTheSave(function (held) {
      if (!held) {
        Module['showStatus']('The game is already open in another tab or window of this browser. ' +
                             'Play it there, or close it and reload this page.', true);
        return; // the game never starts here
      }
      FS.syncfs(true, function (error) {
        if (error) console.error('supermarket: the saved game could not be read from the browser\'s storage (' +
                                 error + '); the game starts from what could be read');
        removeRunDependency('persistent-storage');
      });
    });
    // Kept when the browser runs short of space, where it lets a site ask.
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (granted) {
        if (!granted) console.info('supermarket: the browser may clear the save when it runs short of space');
      }, function () {});
    }
  });

  // IDBFS's own copy lists what changed, waits for the database, and only then reads the files,
  // so a frame in between could pair an old file with a newer one. Here the database's list is
  // read first, and the files are listed and read together, between two frames.
  var busy = 0;
  function copyOut() {
    var where = FS.lookupPath(mount).node.mount;
    busy++;
    var done = function (error) {
      busy--;
      if (error) console.error('supermarket: the save could not be copied to the browser\'s storage (' + error + ')');
    };
    IDBFS.getRemoteSet(where, function (error, remote) {
      if (error) return done(error);
      IDBFS.getLocalSet(where, function (error, local) {
        if (error) return done(error);
        IDBFS.reconcile(local, remote, done);
      });
    });
  }

  var changed = false, timer = null, lastCopy = -Infinity;
  function copyIfChanged() {
    timer = null;
    if (!changed) return;
    changed = false;
    lastCopy = Date.now();
    copyOut();
  }
  Module['persistentStorage'] = {
    changed: function () {
      changed = true;
      if (timer === null) timer = setTimeout(copyIfChanged, Math.max(0, lastCopy + 1000 - Date.now()));
    },
    keep: function () {
      changed = true;
      if (timer !== null) clearTimeout(timer);
      copyIfChanged();
    },
    /// Nothing changed that is not in the browser's storage yet (the tests wait for it).
    kept: function () { return !changed && timer === null && busy === 0; }
  };
})();
