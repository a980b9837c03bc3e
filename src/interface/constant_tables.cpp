// SPDX-License-Identifier: MIT
// Fills the constant tables of a first-use build, each layer's in the order that
// their constexpr functions read one another.
#include "interface/constant_tables.h"

#if DMFONT_TABLES_AT_FIRST_USE

#  include <atomic>

#  include "encodation/c40_text.h"
#  include "encodation/lookahead.h"
#  include "symbol/assembly.h"

namespace dmfont {

namespace {

// 0 not built, 1 being built, 2 built. Constant-initialised, so it needs no guard of its own.
std::atomic<int32_t> tablesState{0};

}  // namespace

void BuildConstantTables() {
  if (tablesState.load(std::memory_order_acquire) == 2) return;
  int32_t expected = 0;
  if (tablesState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    BuildLookAheadTables();
    BuildC40TextTables();
    BuildAssemblyTables();
    tablesState.store(2, std::memory_order_release);
    return;
  }
  // Another thread builds them: wait until it is done (once, for a few milliseconds).
  while (tablesState.load(std::memory_order_acquire) != 2) {
  }
}

}  // namespace dmfont

#endif
