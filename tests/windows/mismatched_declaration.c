// SPDX-License-Identifier: MIT
/*
 * A 32-bit host that declares DMEncode with the wrong calling convention must not compile:
 * dmfont.h's own declaration says __stdcall, so the compiler sees conflicting types.
 * With DMFONT_SAME_CONVENTION the host's declaration agrees and the file compiles.
 */
#include "dmfont.h"

#ifdef DMFONT_SAME_CONVENTION
__declspec(dllimport) int32_t
    __stdcall DMEncode(const char *message, int16_t encodation, int16_t size, int16_t tilde);
#else
int32_t __cdecl DMEncode(const char *message, int16_t encodation, int16_t size, int16_t tilde);
#endif
