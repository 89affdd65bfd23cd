// The page: takes a worksheet, converts it in a worker of its own with the
// module, shows the result and saves it. Every task (listing the named
// ranges, one conversion) runs in a fresh worker, so the memory of one file
// is given back when the worker ends and a file that breaks the module
// cannot break the next one.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const workerUrl = URL.createObjectURL(new Blob([$('worker-source').textContent], { type: 'text/javascript' }));
  const moduleBytes = decodeBase64($('module-bytes').textContent);

  // What an exit code means, as the command's documentation names it.
  const EXIT_CLASSES = {
    1: 'internal error', 2: 'wrong options', 3: 'cannot read', 4: 'not a worksheet',
    5: 'wrong version', 6: 'password-protected', 7: 'damaged', 8: 'out of memory',
    9: 'cannot write', 10: 'too large', 11: 'no such range or page',
  };
  // The outputs the page offers, in this order, where the module writes them.
  const FORMATS = [
    { name: 'html', label: 'HTML', extension: 'html', type: 'text/html' },
    { name: 'csv', label: 'CSV', extension: 'csv', type: 'text/csv' },
    { name: 'ndjson', label: 'NDJSON', extension: 'ndjson', type: 'application/x-ndjson' },
    { name: 'json', label: 'JSON', extension: 'json', type: 'application/json' },
    { name: 'xlsx', label: 'XLSX', extension: 'xlsx', type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' },
    { name: 'text', label: 'Text', extension: 'txt', type: 'text/plain' },
  ];
  const formatOf = (name) => FORMATS.find((f) => f.name === name) || FORMATS[0];
  // Larger outputs are saved but not shown.
  const PREVIEW_LIMIT = 8 << 20;
  const TEXT_PREVIEW_LIMIT = 256 << 10;

  let file = null;        // { name, bytes }
  let running = null;     // the worker of the task under way
  let result = null;      // { blob, name }
  let generation = 0;     // a new file or task makes older answers stale

  function decodeBase64(text) {
    const binary = atob(text.replace(/\s+/g, ''));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // What a date field in a header or footer shows: today as "31-Dec-26".
  function todayText() {
    const now = new Date(Date.now());
    const months = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
    const year = String(now.getUTCFullYear() % 100).padStart(2, '0');
    return `${now.getUTCDate()}-${months[now.getUTCMonth()]}-${year}`;
  }

  function setStatus(text, kind) {
    const status = $('status');
    status.textContent = text;
    status.className = 'status' + (kind ? ' ' + kind : '');
  }

  function failureText(name, header) {
    const kind = EXIT_CLASSES[header.code] || 'failed';
    return `vwks: ${name}: ${header.message} (exit code ${header.code}, ${kind})`;
  }

  function hostOptions() {
    return {
      codePage: Number($('codepage').value || 437),
      formulas: $('formulas').checked,
    };
  }

  // Runs one task in a fresh worker; resolves with the worker's answer.
  function runTask(task, onProgress) {
    return new Promise((resolve) => {
      const worker = new Worker(workerUrl);
      running = worker;
      let settled = false;
      const finish = (answer) => {
        if (settled) return;
        settled = true;
        worker.terminate();
        if (running === worker) running = null;
        resolve(answer);
      };
      worker.onmessage = (event) => {
        const m = event.data;
        if (m.type === 'progress') {
          if (onProgress) onProgress(m);
        } else {
          finish(m);
        }
      };
      worker.onerror = (event) => {
        event.preventDefault();
        finish({ type: 'failed', header: { code: 1, message: 'internal error: ' + (event.message || 'the worker failed') } });
      };
      worker.stop = () => finish({ type: 'stopped' });
      // The worker gets its own copy of the module and of the file.
      const bytes = moduleBytes.slice();
      worker.postMessage({ module: bytes, task }, [bytes.buffer]);
    });
  }

  // The page's state for style and for tests: "working", then "done" or
  // "failed"; data-tasks counts the tasks finished.
  function busy(on, outcome) {
    document.body.dataset.state = on ? 'working' : outcome || 'ready';
    if (!on) document.body.dataset.tasks = String(Number(document.body.dataset.tasks || 0) + 1);
    $('convert').disabled = on || !file;
    $('cancel').disabled = !on;
    $('file').disabled = on;
  }

  // The code pages and output formats the module knows.
  async function loadChoices() {
    const answer = await runTask({ kind: 'choices' });
    const known = answer.type === 'done' ? answer.formats : ['html'];
    const formats = $('format');
    formats.replaceChildren(...FORMATS.filter((f) => known.includes(f.name)).map((f) => new Option(f.label, f.name)));
    const select = $('codepage');
    const pages = answer.type === 'done' ? answer.pages : [437];
    for (const n of pages) {
      const option = document.createElement('option');
      option.value = String(n);
      option.textContent = String(n);
      if (n === 437) option.selected = true;
      select.append(option);
    }
  }

  async function takeFile(chosen) {
    if (!chosen) return;
    const mine = ++generation;
    if (running) running.stop();
    result = null;
    $('save').disabled = true;
    $('result').hidden = true;
    $('drop-text').textContent = chosen.name;
    const bytes = new Uint8Array(await chosen.arrayBuffer());
    if (mine !== generation) return;
    file = { name: chosen.name, bytes };
    const range = $('range');
    range.replaceChildren(new Option('the active range', ''));
    range.disabled = true;
    setStatus(`Reading ${file.name}…`);
    busy(true);
    const answer = await runTask({ kind: 'ranges', name: file.name, bytes: file.bytes, options: hostOptions() });
    if (mine !== generation) return;
    if (answer.type === 'done' && answer.header.code === 0) {
      const list = JSON.parse(new TextDecoder().decode(answer.output));
      for (const entry of list) {
        if (entry.index === 0 || !entry.range) continue;
        range.append(new Option(`${entry.name} (${entry.range})`, String(entry.index)));
      }
      range.disabled = range.options.length < 2;
    }
    await convert(mine);
  }

  // Converts the file with the options shown; the file's own listing of
  // its ranges hands over its generation, so no answer is lost between.
  async function convert(listing) {
    if (!file) return;
    const mine = listing === generation ? listing : ++generation;
    if (running) running.stop();
    const format = $('format').value;
    const options = Object.assign(hostOptions(), {
      format,
      csvGuard: $('csv-guard').checked,
      maxOutput: Math.max(1, Number($('max-output').value || 256)) * 1048576,
      today: todayText(),
    });
    if ($('range').value !== '') options.range = $('range').value;
    if (format === 'csv') options.page = Math.max(1, Number($('page').value || 1));
    result = null;
    $('save').disabled = true;
    setStatus(`Converting ${file.name} to ${format.toUpperCase()}…`);
    const progress = $('progress');
    progress.hidden = false;
    progress.removeAttribute('value');
    busy(true);
    const started = performance.now();
    const answer = await runTask({ kind: 'convert', name: file.name, bytes: file.bytes, options }, (m) => {
      if (mine !== generation || !m.total) return;
      progress.value = m.done / m.total;
      setStatus(`Converting ${file.name} to ${format.toUpperCase()}: ${Math.round((100 * m.done) / m.total)}%`);
    });
    if (mine !== generation) return;
    progress.hidden = true;
    if (answer.type === 'stopped') {
      busy(false);
      setStatus('Stopped.');
      return;
    }
    const header = answer.header;
    if (answer.type !== 'done' || header.code !== 0) {
      $('result').hidden = true;
      setStatus(failureText(file.name, header), 'error');
      busy(false, 'failed');
      return;
    }
    const stem = file.name.replace(/\.[^.]*$/, '') || 'worksheet';
    const kind = formatOf(format);
    result = { blob: new Blob([answer.output], { type: kind.type }), name: `${stem}.${kind.extension}` };
    $('save').disabled = false;
    const seconds = ((performance.now() - started) / 1000).toFixed(2);
    let text = `${file.name}: ${answer.output.byteLength.toLocaleString('en')} bytes of ${format.toUpperCase()} in ${seconds} s.`;
    if (header.warning) text += ` Note: ${header.warning}.`;
    setStatus(text, header.warning ? 'warning' : 'done');
    show(format === 'xlsx' ? 'binary' : format, answer.output);
    busy(false, 'done');
  }

  function show(format, output) {
    // Each page gets a frame of its own: nothing of the last one stays.
    const old = $('preview');
    const frame = old.cloneNode(false);
    frame.removeAttribute('srcdoc');
    frame.hidden = true;
    old.replaceWith(frame);
    const pre = $('text-preview');
    $('result').hidden = false;
    pre.hidden = true;
    if (format === 'html' && output.byteLength <= PREVIEW_LIMIT) {
      frame.srcdoc = new TextDecoder().decode(output);
      frame.hidden = false;
      return;
    }
    if (format === 'binary') {
      pre.textContent = `A workbook of ${output.byteLength.toLocaleString('en')} bytes: Save keeps it.`;
      pre.hidden = false;
      return;
    }
    const shown = output.byteLength > TEXT_PREVIEW_LIMIT ? output.subarray(0, TEXT_PREVIEW_LIMIT) : output;
    pre.textContent = new TextDecoder().decode(shown) +
      (shown === output ? '' : `\n… (${output.byteLength.toLocaleString('en')} bytes in all; Save keeps them)`);
    pre.hidden = false;
  }

  function save() {
    if (!result) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(result.blob);
    link.download = result.name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  $('file').addEventListener('change', () => takeFile($('file').files[0]));
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    takeFile(event.dataTransfer.files[0]);
  });
  // A file dropped beside the target is not opened by the browser instead.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  $('options').addEventListener('submit', (event) => {
    event.preventDefault();
    convert(null);
  });
  $('cancel').addEventListener('click', () => {
    ++generation;
    if (running) running.stop();
    busy(false);
    $('progress').hidden = true;
    setStatus('Stopped.');
  });
  $('save').addEventListener('click', save);
  loadChoices();
})();
