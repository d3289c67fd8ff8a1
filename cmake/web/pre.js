// Runs before the program's main: its file system.
//
// Under node, the host's folders appear at their own paths (NODEFS), the
// working folder, environment and /proc/meminfo are the host's, and
// /proc/self/exe names this script, so the program finds the content beside
// itself and opens the save folder it is given just as the native program
// does. In a browser, the content is the
// preloaded data file's /busway/content and the program is /busway/busway.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var program = '/busway/busway';
  if (ENVIRONMENT_IS_NODE) {
    var hostFs = require('fs');
    var hostPath = require('path');
    // A link reads as the host has it: host paths are the same paths here,
    // so an absolute target is right as it stands (NODEFS would make it
    // relative to its mount, which misplaces it).
    NODEFS.node_ops.readlink = function (node) {
      try {
        return hostFs.readlinkSync(NODEFS.realPath(node));
      } catch (e) {
        if (!e.code) throw e;
        throw new FS.ErrnoError(NODEFS.convertNodeCode(e));
      }
    };
    // The folders the emulated system keeps for itself.
    var own = {dev: true, proc: true, sys: true};
    hostFs.readdirSync('/').forEach(function (name) {
      if (own[name]) return;
      var where = '/' + name;
      var stat;
      try { stat = hostFs.statSync(where); } catch (e) { return; }
      if (!stat.isDirectory()) return;
      try { FS.mkdir(where); } catch (e) { /* already there: /tmp, /home */ }
      FS.mount(NODEFS, {root: where}, where);
    });
    FS.chdir(process.cwd());
    program = hostPath.resolve(thisProgram);
    // The host's environment (HOME, XDG_DATA_HOME, DISPLAY) and memory, as
    // the native program would see them.
    if (typeof ENV !== 'undefined') {
      Object.keys(process.env).forEach(function (name) { ENV[name] = process.env[name]; });
    }
    try { FS.writeFile('/proc/meminfo', hostFs.readFileSync('/proc/meminfo')); } catch (e) { /* not Linux */ }
  }
  FS.symlink(program, '/proc/self/exe');
});
