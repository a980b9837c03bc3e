// SPDX-License-Identifier: MIT
// GS1's Digital Link toolkit (npm digital-link.js) as a black box: one JSON request a line on
// standard input, one JSON answer a line on standard output.
//   {"uri": "..."} -> {"valid": bool, "grammar": bool, "checkDigit": bool,
//                       "identifier": {...}, "keyQualifiers": {...}, "attributes": {...}}
'use strict';
const path = require('path');
const readline = require('readline');
const { DigitalLink } = require(path.join(__dirname, 'node_modules', 'digital-link.js'));

const lines = readline.createInterface({ input: process.stdin });
lines.on('line', (line) => {
  const { uri } = JSON.parse(line);
  let answer;
  try {
    const link = DigitalLink(uri);
    // isValid() is the grammar and the check digit together; the trace is the grammar alone.
    const grammar = link.getValidationTrace().success;
    const checkDigit = link.isCheckDigitValid();
    answer = {
      valid: link.isValid(),
      grammar,
      checkDigit,
      identifier: link.getIdentifier(),
      keyQualifiers: link.getKeyQualifiers(),
      attributes: link.getAttributes(),
    };
  } catch (e) {
    answer = { valid: false, grammar: false, checkDigit: false, thrown: String(e.message) };
  }
  process.stdout.write(JSON.stringify(answer) + '\n');
});
