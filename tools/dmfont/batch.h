// SPDX-License-Identifier: MIT
// --batch: every input line a message, encoded and rendered on several threads (each with its
// own encoder state) and written in input order, the same bytes whatever the number of threads.
#ifndef DMFONT_TOOLS_BATCH_H
#define DMFONT_TOOLS_BATCH_H

#include <string>
#include <string_view>
#include <vector>

#include "messages.h"
#include "output.h"
#include "render.h"

namespace dmfont_cli {

struct BatchRun {
  Settings settings;
  Format format = Format::kGrid;
  std::string output;  // -o: a file, a pattern with {n}, or standard output
  int jobs = 1;
};

// Lines ended by LF or CR LF; a last line without an end counts, an empty rest does not.
// The exit status: the worst of all lines, or kExitUsage when an output could not be written
// (then no output file is left behind).
// `text` holds the lines, ended by LF or CR LF; a last line without an end counts, an empty rest
// does not.
int RunBatch(const BatchRun& run, std::string_view text);

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_BATCH_H
