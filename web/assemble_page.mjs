// Puts vwks.html together: the page's markup, style and script, the worker's
// script (the module's loader and the worker's own code) and the module's
// bytes, with a Content-Security-Policy that names the page's script by its
// digest.
//
//   node assemble_page.mjs PAGE_DIR LOADER.js MODULE.wasm OUT.html VERSION
import { createHash } from 'node:crypto';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [pageDir, loaderPath, wasmPath, outPath, version] = process.argv.slice(2);
if (!version) {
  console.error('usage: node assemble_page.mjs PAGE_DIR LOADER.js MODULE.wasm OUT.html VERSION');
  process.exit(2);
}

const read = (name) => readFileSync(join(pageDir, name), 'utf8');
const digest = (text) => "'sha256-" + createHash('sha256').update(text, 'utf8').digest('base64') + "'";

// Text inside a script element ends at the first "</script"; none of ours may hold one.
function scriptText(text, what) {
  if (/<\/script/i.test(text)) throw new Error(what + ' holds "</script"');
  return text;
}

const script = scriptText(read('page.js'), 'page.js');
const worker = scriptText(readFileSync(loaderPath, 'utf8') + '\n' + read('worker.js'), 'the worker');
const wasm = readFileSync(wasmPath).toString('base64');

// Styles: the page's own and, inside the sandboxed frame, the converted
// page's, whose own policy names its style sheet by digest. A frame's
// document inherits this policy, so styles stay open; scripts do not.
const policy = [
  "default-src 'none'",
  `script-src ${digest(script)} 'wasm-unsafe-eval'`,
  'worker-src blob:',
  "style-src 'unsafe-inline'",
  "img-src 'none'",
  "font-src 'none'",
  "connect-src 'none'",
  "frame-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const parts = {
  POLICY: policy,
  VERSION: version,
  STYLE: read('page.css'),
  SCRIPT: script,
  WORKER: worker,
  WASM: wasm,
};
let html = read('vwks.html');
html = html.replace(/\{\{([A-Z]+)\}\}/g, (whole, name) => {
  if (!(name in parts)) throw new Error('unknown part ' + whole);
  return parts[name];
});
writeFileSync(outPath + '.part', html);
renameSync(outPath + '.part', outPath);
