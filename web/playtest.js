// ?playtest=NAME (linked ahead of the game's own code): the site's playtests/NAME.play is
// fetched into the page's memory before the game starts, where app/PageQuery.hpp says the game
// reads it. A script that cannot be fetched is left out, and the game names it as unreadable.
(function () {
  var name = new URLSearchParams(location.search).get('playtest');
  if (!name || !/^[A-Za-z0-9_-]{1,100}$/.test(name)) return;
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    addRunDependency('playtest');
    fetch('playtests/' + name + '.play', {cache: 'no-store'}).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.text();
    }).then(function (text) {
      FS.mkdirTree('/playtests');
      FS.writeFile('/playtests/' + name + '.play', text);
    }).catch(function (error) {
      console.error('supermarket: the playtest ' + name + ' could not be fetched (' + error.message + ')');
    }).then(function () {
      removeRunDependency('playtest');
    });
  });
})();
