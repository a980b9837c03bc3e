// SPDX-License-Identifier: MIT
// The re-entrant encoder's exports: every call works on the caller's DMEncoderState, and
// the library keeps no mutable data of its own.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "dmfont_encoder.h"
#include "interface/encode_pipeline.h"
#include "interface/encoder_handle.h"
#include "interface/encoder_options.h"
#include "interface/gs1_input.h"
#include "interface/utf8_input.h"
#include "symbol/size_table.h"

namespace dmfont {
namespace {

// The size numbers 1..30 are those of DMEncode; the rows behind them are DMRE sizes.
constexpr int32_t kClassicSizeCount = 30;

// Names of the encodations, by number (DM_ENCODATION_*).
constexpr const char* kEncodationNames[DM_ENCODATION_COUNT] = {
    "auto", "ascii", "c40", "text", "base256", "x12", "edifact", "minimal"};

int32_t Refuse(EncoderHandle& handle, int32_t code, const char* text) {
  std::snprintf(handle.errorMessage, kErrorMessageCapacity, "%s", text);
  return code;
}

bool HasSymbol(const EncoderHandle& handle) { return handle.encoder.sizeNumber != 0; }

// Case-insensitive equality of a NUL-terminated name with a lower-case one.
bool SameName(const char* name, const char* lower) {
  for (; *name != '\0' && *lower != '\0'; ++name, ++lower) {
    if (std::tolower(static_cast<unsigned char>(*name)) != *lower) return false;
  }
  return *name == '\0' && *lower == '\0';
}

// A decimal number of one to three digits at *text; advances past it, -1 when none.
int32_t ReadSide(const char*& text) {
  int32_t value = 0, digits = 0;
  while (*text >= '0' && *text <= '9' && digits < 4) {
    value = value * 10 + (*text++ - '0');
    ++digits;
  }
  return digits == 0 || digits > 3 ? -1 : value;
}

int32_t ModuleAt(const EncoderState& state, int32_t row, int32_t col) {
  const int32_t group = state.moduleGroups[(row >> 2) * state.symbol.cols + col];
  return (group >> (3 - (row & 3))) & 1;
}

}  // namespace
}  // namespace dmfont

using dmfont::EncoderHandle;
using dmfont::HandleOf;

extern "C" {

DMENC_API(const char*) DMEncoderVersion(void) { return DMFONT_ENCODER_VERSION_STRING; }

DMENC_API(int32_t) DMEncoderVersionNumber(void) { return DMFONT_ENCODER_VERSION_NUMBER; }

DMENC_API(size_t) DMEncoderStateSize(void) { return DMFONT_ENCODER_STATE_SIZE; }

DMENC_API(int32_t) DMEncoderInit(DMEncoderState* state, size_t stateSize) {
  if (state == nullptr) return DM_ERROR_BAD_ARGUMENT;
  if (stateSize < sizeof(DMEncoderState)) return DM_ERROR_BUFFER_TOO_SMALL;
  if (reinterpret_cast<uintptr_t>(state) % alignof(EncoderHandle) != 0) {
    return DM_ERROR_BAD_ARGUMENT;
  }
  EncoderHandle* handle = ::new (static_cast<void*>(state)) EncoderHandle();
  handle->stamp = dmfont::kEncoderHandleStamp;
  return DM_OK;
}

DMENC_API(void) DMEncoderDefaultOptions(DMEncoderOptions* options) {
  if (options == nullptr) return;
  std::memset(options, 0, sizeof *options);
  options->structSize = static_cast<int32_t>(sizeof *options);
  options->encodation = DM_ENCODATION_AUTO;
  options->size = DM_SIZE_AUTO;
  options->shape = DM_SHAPE_SQUARE;
}

DMENC_API(int32_t)
DMEncoderEncode(DMEncoderState* state, const char* data, size_t length,
                const DMEncoderOptions* options) {
  using namespace dmfont;
  EncoderHandle* handle = HandleOf(state);
  if (handle == nullptr) return DM_ERROR_BAD_ARGUMENT;
  handle->errorMessage[0] = '\0';
  if (data == nullptr) return Refuse(*handle, DM_ERROR_BAD_ARGUMENT, "the data is a null pointer");
  DMEncoderOptions checked;
  const int32_t optionsResult =
      ReadEncoderOptions(options, checked, handle->errorMessage, kErrorMessageCapacity);
  if (optionsResult != DM_OK) return optionsResult;
  if (length > static_cast<size_t>(kMaxMessageLength)) {
    char text[96];
    std::snprintf(text, sizeof text, "the message is %zu bytes; at most %d fit", length,
                  static_cast<int>(kMaxMessageLength));
    return Refuse(*handle, DM_ERROR_MESSAGE_TOO_LONG, text);
  }
  const int32_t n = static_cast<int32_t>(length);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
  if (checked.flags & DM_FLAG_UTF8) {
    size_t bad = 0;
    if (!IsUtf8(bytes, length, &bad)) {
      char text[96];
      std::snprintf(text, sizeof text, "the data is not UTF-8 (byte %zu)", bad);
      return Refuse(*handle, DM_ERROR_BAD_UTF8, text);
    }
  }

  EncoderState& encoder = handle->encoder;
  int32_t messageLength = n;
  if (checked.flags & DM_FLAG_GS1) {
    bool digitalLink = false;
    messageLength = PutGs1Message(*handle, data, n, checked.gs1Options, &digitalLink);
    if (messageLength < 0) return messageLength;
    ApplyEncoderOptions(checked, encoder);
    if (digitalLink) {
      // Plain data in the smallest encodation (automatic where this build has no minimal
      // one), or in ASCII when asked; tildes are data.
      const Encodation smallest =
          PipelineEncodes(Encodation::Minimal) ? Encodation::Minimal : Encodation::Auto;
      encoder.requestedEncodation =
          checked.encodation == DM_ENCODATION_ASCII ? Encodation::Ascii : smallest;
      encoder.processTilde = 0;
    }
  } else if (checked.flags & DM_FLAG_UTF8) {
    ApplyEncoderOptions(checked, encoder);
    messageLength = PutEciUtf8Message(encoder, bytes, n, (checked.flags & DM_FLAG_TILDE) != 0);
  } else {
    ApplyEncoderOptions(checked, encoder);
    if (n > 0) std::memcpy(encoder.message, data, length);
  }
  if (EncodeSymbolOfLength(encoder, messageLength) == 0) {
    return Refuse(*handle, DM_ERROR_DATA_TOO_LONG, "the data fit no symbol of the allowed sizes");
  }
  return DM_OK;
}

DMENC_API(int32_t) DMEncoderWidth(const DMEncoderState* state) {
  const EncoderHandle* handle = HandleOf(state);
  return handle != nullptr && dmfont::HasSymbol(*handle) ? handle->encoder.symbol.cols : 0;
}

DMENC_API(int32_t) DMEncoderHeight(const DMEncoderState* state) {
  const EncoderHandle* handle = HandleOf(state);
  return handle != nullptr && dmfont::HasSymbol(*handle) ? handle->encoder.symbol.rows : 0;
}

DMENC_API(int32_t) DMEncoderSizeNumber(const DMEncoderState* state) {
  const EncoderHandle* handle = HandleOf(state);
  return handle != nullptr ? handle->encoder.sizeNumber : 0;
}

DMENC_API(int32_t) DMEncoderFontRows(const DMEncoderState* state) {
  const EncoderHandle* handle = HandleOf(state);
  return handle != nullptr ? handle->encoder.fontRows : 0;
}

DMENC_API(int32_t) DMEncoderFontCols(const DMEncoderState* state) {
  const EncoderHandle* handle = HandleOf(state);
  return handle != nullptr ? handle->encoder.fontCols : 0;
}

DMENC_API(int32_t) DMEncoderCharAt(const DMEncoderState* state, int32_t row, int32_t col) {
  const EncoderHandle* handle = HandleOf(state);
  if (handle == nullptr) return 0;
  const dmfont::EncoderState& encoder = handle->encoder;
  if (row < 0 || col < 0 || row >= encoder.fontRows || col >= encoder.fontCols) return 0;
  return static_cast<unsigned char>(encoder.fontGrid[row * encoder.fontCols + col]);
}

DMENC_API(int32_t)
DMEncoderGetRow(const DMEncoderState* state, int32_t row, char* out, size_t outSize) {
  const EncoderHandle* handle = HandleOf(state);
  if (handle == nullptr || out == nullptr) return DM_ERROR_BAD_ARGUMENT;
  const dmfont::EncoderState& encoder = handle->encoder;
  if (!dmfont::HasSymbol(*handle)) return DM_ERROR_NO_SYMBOL;
  if (row < 0 || row >= encoder.fontRows) return DM_ERROR_BAD_ARGUMENT;
  const int32_t cols = encoder.fontCols;
  if (outSize < static_cast<size_t>(cols) + 1) return DM_ERROR_BUFFER_TOO_SMALL;
  std::memcpy(out, encoder.fontGrid + row * cols, static_cast<size_t>(cols));
  out[cols] = '\0';
  return cols;
}

DMENC_API(int32_t) DMEncoderGetGrid(const DMEncoderState* state, char* out, size_t outSize) {
  const EncoderHandle* handle = HandleOf(state);
  if (handle == nullptr || out == nullptr) return DM_ERROR_BAD_ARGUMENT;
  const dmfont::EncoderState& encoder = handle->encoder;
  if (!dmfont::HasSymbol(*handle)) return DM_ERROR_NO_SYMBOL;
  const int32_t count = encoder.fontRows * encoder.fontCols;
  if (outSize < static_cast<size_t>(count)) return DM_ERROR_BUFFER_TOO_SMALL;
  std::memcpy(out, encoder.fontGrid, static_cast<size_t>(count));
  return count;
}

DMENC_API(int32_t) DMEncoderModule(const DMEncoderState* state, int32_t row, int32_t col) {
  const EncoderHandle* handle = HandleOf(state);
  if (handle == nullptr || !dmfont::HasSymbol(*handle)) return 0;
  const dmfont::EncoderState& encoder = handle->encoder;
  if (row < 0 || col < 0 || row >= encoder.symbol.rows || col >= encoder.symbol.cols) return 0;
  return dmfont::ModuleAt(encoder, row, col);
}

DMENC_API(int32_t)
DMEncoderGetModules(const DMEncoderState* state, unsigned char* out, size_t outSize) {
  const EncoderHandle* handle = HandleOf(state);
  if (handle == nullptr || out == nullptr) return DM_ERROR_BAD_ARGUMENT;
  if (!dmfont::HasSymbol(*handle)) return DM_ERROR_NO_SYMBOL;
  const dmfont::EncoderState& encoder = handle->encoder;
  const int32_t rows = encoder.symbol.rows, cols = encoder.symbol.cols;
  if (outSize < static_cast<size_t>(rows * cols)) return DM_ERROR_BUFFER_TOO_SMALL;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      out[r * cols + c] = static_cast<unsigned char>(dmfont::ModuleAt(encoder, r, c));
    }
  }
  return rows * cols;
}

DMENC_API(const char*) DMEncoderErrorMessage(const DMEncoderState* state) {
  const EncoderHandle* handle = HandleOf(state);
  return handle != nullptr ? handle->errorMessage : "";
}

DMENC_API(const char*) DMEncoderErrorName(int32_t code) {
  switch (code) {
    case DM_OK:
      return "ok";
    case DM_ERROR_DATA_TOO_LONG:
      return "data too long";
    case DM_ERROR_MESSAGE_TOO_LONG:
      return "message too long";
    case DM_ERROR_BAD_ARGUMENT:
      return "bad argument";
    case DM_ERROR_BAD_OPTION:
      return "bad option";
    case DM_ERROR_BAD_UTF8:
      return "bad UTF-8";
    case DM_ERROR_GS1:
      return "GS1 input refused";
    case DM_ERROR_BUFFER_TOO_SMALL:
      return "buffer too small";
    case DM_ERROR_NO_SYMBOL:
      return "no symbol";
    default:
      return "unknown error";
  }
}

DMENC_API(int32_t) DMEncoderSizeCount(void) { return dmfont::kSymbolSizeCount; }

DMENC_API(int32_t) DMEncoderGetSizeInfo(int32_t number, DMEncoderSizeInfo* info) {
  if (info == nullptr) return DM_ERROR_BAD_ARGUMENT;
  if (number < 1 || number > dmfont::kSymbolSizeCount) return DM_ERROR_BAD_OPTION;
  const dmfont::SymbolSpec& spec = dmfont::SymbolSizeTable[number - 1];
  std::memset(info, 0, sizeof *info);
  info->number = number;
  info->rows = spec.rows;
  info->cols = spec.cols;
  info->dataCodewords = spec.dataCodewords;
  info->shape = spec.rows == spec.cols                ? DM_SHAPE_SQUARE
                : number <= dmfont::kClassicSizeCount ? 1
                                                      : 2;
  std::snprintf(info->name, sizeof info->name, "%dx%d", static_cast<int>(spec.rows),
                static_cast<int>(spec.cols));
  return DM_OK;
}

DMENC_API(int32_t) DMEncoderFindSize(const char* name) {
  if (name == nullptr) return 0;
  const char* p = name;
  const int32_t rows = dmfont::ReadSide(p);
  if (rows < 0 || (*p != 'x' && *p != 'X')) return 0;
  ++p;
  const int32_t cols = dmfont::ReadSide(p);
  if (cols < 0 || *p != '\0') return 0;
  for (int32_t i = 0; i < dmfont::kSymbolSizeCount; ++i) {
    if (dmfont::SymbolSizeTable[i].rows == rows && dmfont::SymbolSizeTable[i].cols == cols) {
      return i + 1;
    }
  }
  return 0;
}

DMENC_API(const char*) DMEncoderEncodationName(int32_t encodation) {
  if (encodation < 0 || encodation >= DM_ENCODATION_COUNT) return nullptr;
  return dmfont::kEncodationNames[encodation];
}

DMENC_API(int32_t) DMEncoderFindEncodation(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < DM_ENCODATION_COUNT; ++i) {
    if (dmfont::SameName(name, dmfont::kEncodationNames[i])) return i;
  }
  return dmfont::SameName(name, "smallest") ? DM_ENCODATION_MINIMAL : -1;
}

}  // extern "C"
