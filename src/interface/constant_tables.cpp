// SPDX-License-Identifier: MIT
// Fills the constant tables of a first-use build, each layer's in the order that
// their constexpr functions read one another.
#include "interface/constant_tables.h"

#if DMFONT_TABLES_AT_FIRST_USE

#  include "encodation/c40_text.h"
#  include "encodation/lookahead.h"
#  include "symbol/assembly.h"

namespace dmfont {

void BuildConstantTables() {
  static bool built = false;
  if (built) return;
  BuildLookAheadTables();
  BuildC40TextTables();
  BuildAssemblyTables();
  built = true;
}

}  // namespace dmfont

#endif
