// Runs inside the game's module before it starts (emcc --pre-js): the save
// folder mounted from the page's IndexedDB, and written back on request.
(function () {
  if (Module["ENVIRONMENT_IS_PTHREAD"]) return;  // a worker thread: the page's own copy does this
  var folder = Module["buswaySaveFolder"] || "/saves";

  // One write-back at a time: a request during one is kept, and one more
  // runs after it, with everything written by then.
  var saves = { writing: false, again: false, written: 0, failed: 0 };
  Module["buswaySaves"] = saves;
  function writeBack() {
    if (saves.writing) {
      saves.again = true;
      return;
    }
    saves.writing = true;
    FS.syncfs(false, function (error) {
      saves.writing = false;
      if (error) {
        saves.failed++;
        err("busway: cannot write the saves back to the browser's storage: " + error);
      } else {
        saves.written++;
      }
      if (saves.again) {
        saves.again = false;
        writeBack();
      }
    });
  }
  Module["buswayWriteBackSaves"] = writeBack;

  // The game starts only once the saves kept in the browser are in place.
  Module["preRun"] = [].concat(Module["preRun"] || [], function () {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    addRunDependency("busway-saves");
    FS.syncfs(true, function (error) {
      if (error) err("busway: cannot read the saves from the browser's storage: " + error);
      removeRunDependency("busway-saves");
    });
  });
})();
