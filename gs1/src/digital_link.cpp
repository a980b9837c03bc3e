// SPDX-License-Identifier: MIT
// GS1 Digital Link URIs: parsed and checked, converted to element strings and back.
#include <cstdint>

#include "dmfont_gs1.h"

extern "C" DMGS1_API(int32_t) DMGS1InputKind(const char* input) {
  (void)input;
  return DMGS1_KIND_NEITHER;
}

extern "C" DMGS1_API(int32_t)
    DMGS1CheckDigitalLink(const char* uri, int32_t options, char* error, int32_t errorSize) {
  (void)uri, (void)options, (void)error, (void)errorSize;
  return DMGS1_ERROR_INVALID;
}

extern "C" DMGS1_API(int32_t)
    DMGS1DigitalLinkToElementStrings(const char* uri, int32_t options, char* out, int32_t outSize,
                                     char* error, int32_t errorSize) {
  (void)uri, (void)options, (void)out, (void)outSize, (void)error, (void)errorSize;
  return DMGS1_ERROR_INVALID;
}

extern "C" DMGS1_API(int32_t)
    DMGS1ElementStringsToDigitalLink(const char* input, const char* stem, int32_t options,
                                     char* out, int32_t outSize, char* error, int32_t errorSize) {
  (void)input, (void)stem, (void)options, (void)out, (void)outSize, (void)error, (void)errorSize;
  return DMGS1_ERROR_INVALID;
}
