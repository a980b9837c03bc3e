// SPDX-License-Identifier: MIT
// The encoder's larger constant tables, filled before the first encode in a
// build that keeps them out of the file (core/constant_table.h); in any other
// build they are compile-time constants and this does nothing.
#pragma once

#include "core/constant_table.h"

namespace dmfont {

#if DMFONT_TABLES_AT_FIRST_USE
// Fills every table the first time it runs; a call from another thread meanwhile waits
// until they are filled.
void BuildConstantTables();
#else
inline void BuildConstantTables() {}
#endif

}  // namespace dmfont
