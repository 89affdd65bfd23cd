// The worker's own part (after the module's loader): one task, then the page
// ends the worker. Tasks: "choices" (the code pages and formats the module knows),
// "ranges" (the named-range table as JSON), "convert" (one conversion).
'use strict';
self.onmessage = async (event) => {
  const { module: wasmBinary, task } = event.data;
  const post = (answer, transfer) => self.postMessage(answer, transfer || []);
  try {
    const vwks = await VwksModule({
      wasmBinary,
      print: () => {},
      printErr: () => {},
    });
    if (task.kind === 'choices') {
      post({
        type: 'done',
        pages: JSON.parse(vwks.UTF8ToString(vwks._vwks_web_code_pages())),
        formats: JSON.parse(vwks.UTF8ToString(vwks._vwks_web_formats())),
      });
      return;
    }
    // The file keeps its name: the document's source is the file name.
    const name = (task.name || 'worksheet').replace(/[\/\0]/g, '_') || 'worksheet';
    vwks.FS.mkdir('/in');
    vwks.FS.writeFile('/in/' + name, task.bytes);
    task.bytes = null;
    const call = task.kind === 'ranges' ? 'vwks_web_ranges' : 'vwks_web_convert';
    const header = JSON.parse(
      vwks.ccall(call, 'string', ['string', 'string'], ['/in/' + name, JSON.stringify(task.options)]));
    const at = vwks._vwks_web_output();
    const output = vwks.HEAPU8.slice(at, at + vwks._vwks_web_output_size());
    post({ type: 'done', header, output }, [output.buffer]);
  } catch (error) {
    const outOfMemory = self.vwksOutOfMemory === true ||
      error instanceof RangeError || /out of memory|Cannot enlarge memory/i.test(String(error));
    post({
      type: 'failed',
      header: outOfMemory
        ? { code: 8, message: 'out of memory' }
        : { code: 1, message: 'internal error: ' + String((error && error.message) || error) },
    });
  }
};
