// SPDX-License-Identifier: MIT
// How the encoder keeps its larger constant tables (the assembly plans, the
// look-ahead's costs, lanes and rules, the C40 values). Each is worked out by a
// constexpr function from the rules of ISO/IEC 16022.
//
// Normally a table is a compile-time constant in read-only data: no start-up
// work, and the compiler folds lookups of known entries. A build for a small
// download (DMFONT_TABLES_AT_FIRST_USE, the WebAssembly module, where these
// tables were most of the file) keeps each one in zeroed storage instead, and the
// pipeline fills them, by the same constexpr functions, before its first encode
// (BuildConstantTables, interface/constant_tables.h). The values are the same;
// the file holds none of their bytes. The fill runs once, also with threads.
//
//   DMFONT_CONSTANT_TABLE(Type, name, init); declares the table `name`, of `Type`,
//   whose value is the constant expression `init`, and, in a first-use build,
//   `name##Build()`, which stores that value. A table of a header gets `inline`
//   in front.
#pragma once

#ifndef DMFONT_TABLES_AT_FIRST_USE
#  define DMFONT_TABLES_AT_FIRST_USE 0
#endif

#if DMFONT_TABLES_AT_FIRST_USE
#  include <new>
// The value is built in place (a table can be larger than the stack).
#  define DMFONT_CONSTANT_TABLE(Type, name, init) \
    Type name{};                                  \
    constexpr auto name##Build = [] { ::new (static_cast<void*>(&name)) Type(init); }
#else
#  define DMFONT_CONSTANT_TABLE(Type, name, init) constexpr Type name = init
#endif
