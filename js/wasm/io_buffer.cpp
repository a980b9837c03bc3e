// SPDX-License-Identifier: MIT
// What the JavaScript glue shares with the module: the encoder state of the re-entrant API
// (one per module instance), the options of an encode, and the one buffer the glue writes
// into: a message (at most 1999 bytes), or the GS1 converter's error text, input and outputs.
// The module has no heap.
#include "dmfont_encoder.h"

extern "C" {

__attribute__((visibility("default"), aligned(16))) char DMWasmBuffer[16384];
__attribute__((visibility("default"))) DMEncoderState DMWasmState;
__attribute__((visibility("default"))) DMEncoderOptions DMWasmOptions;

}  // extern "C"
