// The record-stream digests of the benchmark sheets from the native program
// and from its WebAssembly build under node must be the same, line by line.
//
//   node compare_digests.mjs NATIVE_PROGRAM WASM_PROGRAM.js [--small]
import { execFileSync } from 'node:child_process';

const [nativeProgram, wasmProgram, ...rest] = process.argv.slice(2);
const run = (command, args) => {
  const started = Date.now();
  const text = execFileSync(command, [...args, ...rest], { encoding: 'utf8', maxBuffer: 1 << 20 });
  return { lines: text.trim().split('\n'), seconds: (Date.now() - started) / 1000 };
};
const native = run(nativeProgram, []);
const wasm = run(process.execPath, [wasmProgram]);
let failed = native.lines.length === 0 || native.lines.length !== wasm.lines.length;
for (let i = 0; i < Math.max(native.lines.length, wasm.lines.length); ++i) {
  const same = native.lines[i] === wasm.lines[i];
  if (!same) failed = true;
  console.log(same ? `ok   ${native.lines[i]}` : `FAIL native: ${native.lines[i]}\n     wasm:   ${wasm.lines[i]}`);
}
console.log(`native ${native.seconds.toFixed(1)} s, wasm ${wasm.seconds.toFixed(1)} s`);
process.exit(failed ? 1 : 0);
