// SPDX-License-Identifier: MIT
// Encodes the message of the form and shows it in the dmfont font, ready to print.
import { ready, loadFont, render, ENCODATION_NAMES, SIZE_NAMES } from 'dmfont';

const $ = (id) => document.getElementById(id);

function show() {
  const status = $('status');
  try {
    const symbol = render($('symbol'), $('message').value, {
      encodation: $('encodation').value,
      size: $('size').value,
      shape: $('shape').value,
      utf8: $('utf8').checked,
      tilde: $('tilde').checked,
      moduleSize: Number($('module').value),
      // A module of whole printer dots, the nearest to its size on screen.
      print: $('printer').value ? { dpi: Number($('printer').value) } : undefined,
      styles: false, // the page links dmfont.css
    });
    status.className = '';
    status.textContent = `${symbol.width} x ${symbol.height} modules`;
  } catch (error) {
    $('symbol').replaceChildren();
    status.className = 'error';
    status.textContent = error.message;
  }
  document.body.dataset.encoded = String(Number(document.body.dataset.encoded || 0) + 1);
}

$('form').addEventListener('submit', (event) => {
  event.preventDefault();
  show();
});
$('print').addEventListener('click', () => window.print());

await Promise.all([ready(), loadFont()]);
// The library's names, known once the module is ready.
for (const name of ENCODATION_NAMES) $('encodation').append(new Option(name));
for (const name of SIZE_NAMES) $('size').append(new Option(name));
show();
