// The page's first script, a classic one so that it runs where modules cannot
// (a page opened from file://): the page says "Loading the model…" until
// main.js has loaded the model and set everything up, and if that fails, why.
'use strict';

(() => {
  const status = document.getElementById('load-status');
  const fail = (text) => {
    status.setAttribute('role', 'alert');
    status.classList.add('failed');
    status.textContent = text;
  };
  if (location.protocol === 'file:') {
    fail('The playground cannot run from a file: browsers load its modules and the WebAssembly model only from a web server. '
      + 'In the package folder (js/), run npm run playground and open http://127.0.0.1:8080/playground/.');
    return;
  }
  import('./main.js').catch((error) => {
    const hint = /WebAssembly/.test(error.message) ? ' Is the model built (npm run build writes dist/psx_gte.wasm)?' : '';
    fail(`The playground could not start: ${error.message.replace(/[^.!?]$/, '$&.')}${hint}`);
  });
})();
