// The page's save write-back (web/pre.js) against a stand-in file system
// whose syncs finish only when told: one write-back at a time, a request
// during one queued as exactly one more, and the start held until the
// saves are read.
//
//   node pre_test.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import vm from "node:vm";

const source = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), "../../../web/pre.js"), "utf8");

function page() {
  const syncs = [];  // [populate, finish] of each sync begun
  const held = new Set();
  const errors = [];
  const context = {
    Module: {},
    FS: {
      mkdirTree: () => {},
      mount: () => {},
      syncfs: (populate, done) => syncs.push({ populate, finish: (error) => done(error) }),
    },
    IDBFS: {},
    addRunDependency: (id) => held.add(id),
    removeRunDependency: (id) => held.delete(id),
    err: (text) => errors.push(text),
  };
  vm.runInNewContext(source, context);
  return { Module: context.Module, syncs, held, errors };
}

// The start waits for the saves to be read from the browser's storage.
{
  const p = page();
  for (const step of p.Module.preRun) step();
  assert.equal(p.syncs.length, 1);
  assert.equal(p.syncs[0].populate, true);
  assert.equal(p.held.size, 1, "the start is held while the saves are read");
  p.syncs[0].finish(null);
  assert.equal(p.held.size, 0, "the start goes on once they are");
}

// Requests during a write-back: one more after it, not one each.
{
  const p = page();
  const writeBack = p.Module.buswayWriteBackSaves;
  writeBack();
  writeBack();
  writeBack();
  assert.equal(p.syncs.length, 1, "no second write-back while one runs");
  assert.equal(p.syncs[0].populate, false);
  p.syncs[0].finish(null);
  assert.equal(p.syncs.length, 2, "the requests made meanwhile give one more");
  p.syncs[1].finish(null);
  assert.equal(p.syncs.length, 2, "and nothing after it");
  assert.equal(p.Module.buswaySaves.written, 2);
  assert.equal(p.Module.buswaySaves.writing, false);
}

// A failed write-back is reported and the next request still writes.
{
  const p = page();
  const writeBack = p.Module.buswayWriteBackSaves;
  writeBack();
  p.syncs[0].finish(new Error("QuotaExceededError"));
  assert.equal(p.Module.buswaySaves.failed, 1);
  assert.match(p.errors.join("\n"), /cannot write the saves back.*QuotaExceededError/);
  writeBack();
  assert.equal(p.syncs.length, 2);
}

// A worker thread's copy of the script leaves the page's save alone.
{
  const context = { Module: { ENVIRONMENT_IS_PTHREAD: true } };
  vm.runInNewContext(source, context);
  assert.equal(context.Module.preRun, undefined);
  assert.equal(context.Module.buswayWriteBackSaves, undefined);
}
console.log("pre.js write-back: passed");
