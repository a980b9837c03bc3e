// SPDX-License-Identifier: MIT
// The one buffer the JavaScript glue writes into: a message for DMEncode (at most 1999 bytes and
// its terminator), or the GS1 converter's input, output and error text. The module has no heap.
#include <stdint.h>

extern "C" {

__attribute__((visibility("default"), aligned(16))) char DMWasmBuffer[16384];

}  // extern "C"
