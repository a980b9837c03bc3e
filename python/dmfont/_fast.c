/* SPDX-License-Identifier: MIT */
/*
 * dmfont._fast: the encoder called directly from CPython, without the per-call costs of
 * ctypes. One encode is one call that returns the dmfont.Symbol, made here; encode_many runs
 * a whole batch without the GIL and without Python code for each message. Each thread
 * passes its own state.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <structmember.h>

#include "dmfont_encoder.h"

#define STATE_CAPSULE "dmfont._fast.state"
#define MAX_SIDE 144
/* Messages up to this length encode in about a microsecond, less than handing the GIL to
 * another thread and back costs: those keep it (encode_many releases it for any length). */
#define GIL_MIN_LENGTH 128

/* What one encode of a batch leaves: the symbol's facts and where its grid is, or the
 * refusal's code. */
typedef struct BatchEntry {
  const char *data;
  Py_ssize_t length;
  int32_t code, width, height, number, cols;
  size_t grid, gridLength; /* offset and length in the batch's grid buffer */
} BatchEntry;

/* Each release of the GIL encodes up to CHUNK_MESSAGES messages or CHUNK_GRID_BYTES of
 * grids: milliseconds of work, so that handing the GIL over and waking the thread that takes
 * it back cost little beside it, while the grids waiting for their objects stay small. */
#define CHUNK_MESSAGES 4096
#define CHUNK_GRID_BYTES (1 << 20)
#define MAX_GRID (MAX_SIDE * ((MAX_SIDE + 3) / 4))

/* What encode_many keeps from call to call on one state, made at its first call: the
 * chunk's entries and the buffer of its grids, so that a call does not map and fault in
 * fresh memory (which would be done holding the GIL, and serialise the threads). */
typedef struct Scratch {
  BatchEntry entries[CHUNK_MESSAGES];
  char *grids;
  size_t capacity;
} Scratch;

static void free_state(PyObject *capsule) {
  Scratch *scratch = (Scratch *)PyCapsule_GetContext(capsule);
  if (scratch != NULL) {
    free(scratch->grids);
    free(scratch);
  }
  free(PyCapsule_GetPointer(capsule, STATE_CAPSULE));
}

/* new_state() -> capsule holding an initialised DMEncoderState */
static PyObject *fast_new_state(PyObject *self, PyObject *unused) {
  size_t size = DMEncoderStateSize();
  DMEncoderState *state = (DMEncoderState *)malloc(size);
  PyObject *capsule;
  (void)self;
  (void)unused;
  if (state == NULL) return PyErr_NoMemory();
  if (DMEncoderInit(state, size) != DM_OK) {
    free(state);
    PyErr_SetString(PyExc_RuntimeError, "DMEncoderInit failed");
    return NULL;
  }
  capsule = PyCapsule_New(state, STATE_CAPSULE, free_state);
  if (capsule == NULL) free(state);
  return capsule;
}

static int read_int32(PyObject *object, int32_t *out) {
  long value = PyLong_AsLong(object);
  if (value == -1 && PyErr_Occurred()) return -1;
  if (value < INT32_MIN || value > INT32_MAX) {
    PyErr_SetString(PyExc_OverflowError, "option out of range");
    return -1;
  }
  *out = (int32_t)value;
  return 0;
}

/*
 * dmfont.Symbol: its fields here, its methods added in Python (_symbol.py). encode_many makes
 * symbols by the thousand while other threads wait for the GIL, so a symbol is one small
 * object that the garbage collector does not track (it refers to bytes only), and the
 * symbols of a chunk share one bytes object of their grids until a grid is asked for.
 */
typedef struct SymbolObject {
  PyObject_HEAD int width, height, size_number, cols;
  PyObject *grids; /* bytes holding this symbol's grid at `offset`, `length` bytes */
  Py_ssize_t offset, length;
  PyObject *modules; /* bytes, made when first asked for; NULL until then */
} SymbolObject;

static PyTypeObject *symbol_type; /* made by the module's init */

/* A symbol of `length` grid bytes at `offset` in `grids` (a new reference it keeps). */
static PyObject *new_symbol(int width, int height, int size_number, int cols, PyObject *grids,
                            Py_ssize_t offset, Py_ssize_t length) {
  SymbolObject *symbol = PyObject_New(SymbolObject, symbol_type);
  if (symbol == NULL) return NULL;
  symbol->width = width;
  symbol->height = height;
  symbol->size_number = size_number;
  symbol->cols = cols;
  Py_INCREF(grids);
  symbol->grids = grids;
  symbol->offset = offset;
  symbol->length = length;
  symbol->modules = NULL;
  return (PyObject *)symbol;
}

static PyObject *symbol_new(PyTypeObject *type, PyObject *args, PyObject *kwargs) {
  static char *keywords[] = {"width", "height", "size_number", "grid", "cols", "modules", NULL};
  PyObject *grid, *modules = Py_None, *result;
  int width, height, size_number, cols;
  (void)type;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "iiiO!i|O:Symbol", keywords, &width, &height,
                                   &size_number, &PyBytes_Type, &grid, &cols, &modules))
    return NULL;
  if (modules != Py_None && !PyBytes_Check(modules)) {
    PyErr_SetString(PyExc_TypeError, "modules must be bytes or None");
    return NULL;
  }
  result = new_symbol(width, height, size_number, cols, grid, 0, PyBytes_GET_SIZE(grid));
  if (result != NULL && modules != Py_None) {
    Py_INCREF(modules);
    ((SymbolObject *)result)->modules = modules;
  }
  return result;
}

static void symbol_dealloc(PyObject *self) {
  SymbolObject *symbol = (SymbolObject *)self;
  PyTypeObject *type = Py_TYPE(self);
  Py_XDECREF(symbol->grids);
  Py_XDECREF(symbol->modules);
  PyObject_Free(self);
  Py_DECREF(type); /* instances of a heap type hold a reference to it */
}

/* The grid, as bytes of its own: cut from the chunk's grids the first time it is asked for. */
static PyObject *symbol_grid(PyObject *self, void *closure) {
  SymbolObject *symbol = (SymbolObject *)self;
  (void)closure;
  if (symbol->offset != 0 || PyBytes_GET_SIZE(symbol->grids) != symbol->length) {
    PyObject *own = PyBytes_FromStringAndSize(PyBytes_AS_STRING(symbol->grids) + symbol->offset,
                                              symbol->length);
    if (own == NULL) return NULL;
    Py_SETREF(symbol->grids, own);
    symbol->offset = 0;
  }
  Py_INCREF(symbol->grids);
  return symbol->grids;
}

static PyMemberDef symbol_members[] = {
    {"width", T_INT, offsetof(SymbolObject, width), READONLY, "width in modules"},
    {"height", T_INT, offsetof(SymbolObject, height), READONLY, "height in modules"},
    {"size_number", T_INT, offsetof(SymbolObject, size_number), READONLY,
     "the library's number of the size (1..)"},
    {"_cols", T_INT, offsetof(SymbolObject, cols), READONLY, "font columns"},
    {"_modules", T_OBJECT, offsetof(SymbolObject, modules), 0, "the modules, once made"},
    {NULL, 0, 0, 0, NULL}};

static PyGetSetDef symbol_getset[] = {
    {"_grid", symbol_grid, NULL, "the font grid, row after row", NULL},
    {NULL, NULL, NULL, NULL, NULL}};

static PyType_Slot symbol_slots[] = {
    {Py_tp_new, (void *)symbol_new},           {Py_tp_dealloc, (void *)symbol_dealloc},
    {Py_tp_members, (void *)symbol_members},   {Py_tp_getset, (void *)symbol_getset},
    {Py_tp_doc, (void *)"An encoded symbol."}, {0, NULL}};

static PyType_Spec symbol_spec = {"dmfont.Symbol", sizeof(SymbolObject), 0, Py_TPFLAGS_DEFAULT,
                                  symbol_slots};

/*
 * The bytes a message stands for, read in place: bytes as they are; str as its Latin-1
 * bytes (a string of one-byte characters is stored as exactly those) or, with `utf8`, as its
 * UTF-8 form (which the string keeps). 0 when the item is anything else, or text these
 * cannot carry: the caller converts it in Python, where the input's own error is raised.
 */
static int message_bytes(PyObject *item, int utf8, const char **data, Py_ssize_t *length) {
  if (PyBytes_CheckExact(item)) {
    *data = PyBytes_AS_STRING(item);
    *length = PyBytes_GET_SIZE(item);
    return 1;
  }
  if (!PyUnicode_CheckExact(item)) return 0;
#if PY_VERSION_HEX < 0x030C0000
  if (PyUnicode_READY(item) < 0) {
    PyErr_Clear();
    return 0;
  }
#endif
  if (utf8) {
    *data = PyUnicode_AsUTF8AndSize(item, length);
    if (*data == NULL) {
      PyErr_Clear(); /* a lone surrogate */
      return 0;
    }
    return 1;
  }
  if (PyUnicode_KIND(item) != PyUnicode_1BYTE_KIND) return 0;
  *data = (const char *)PyUnicode_1BYTE_DATA(item);
  *length = PyUnicode_GET_LENGTH(item);
  return 1;
}

static int read_options(PyObject *const *args, DMEncoderOptions *options) {
  DMEncoderDefaultOptions(options);
  return read_int32(args[0], &options->encodation) || read_int32(args[1], &options->size) ||
         read_int32(args[2], &options->shape) || read_int32(args[3], &options->flags) ||
         read_int32(args[4], &options->gs1Options);
}

/* The symbol the state holds, as a dmfont.Symbol. */
static PyObject *symbol_of_state(const DMEncoderState *state) {
  int32_t cols = DMEncoderFontCols(state), rows = DMEncoderFontRows(state);
  PyObject *grid = PyBytes_FromStringAndSize(NULL, (Py_ssize_t)rows * cols), *symbol;
  if (grid == NULL) return NULL;
  if (DMEncoderGetGrid(state, PyBytes_AS_STRING(grid), (size_t)rows * (size_t)cols) < 0) {
    Py_DECREF(grid);
    PyErr_SetString(PyExc_RuntimeError, "DMEncoderGetGrid failed");
    return NULL;
  }
  symbol = new_symbol(DMEncoderWidth(state), DMEncoderHeight(state), DMEncoderSizeNumber(state),
                      cols, grid, 0, PyBytes_GET_SIZE(grid));
  Py_DECREF(grid);
  return symbol;
}

/*
 * encode(state, data, utf8, encodation, size, shape, flags, gs1_options) -> the Symbol, the
 * negative result code (int) when no symbol was built, or None when `data` is not bytes or
 * text message_bytes() reads (the caller converts it and calls again).
 */
static PyObject *fast_encode(PyObject *self, PyObject *const *args, Py_ssize_t nargs) {
  DMEncoderState *state;
  DMEncoderOptions options;
  const char *data;
  Py_ssize_t length;
  int32_t code;
  int utf8;
  (void)self;
  if (nargs != 8) {
    PyErr_SetString(PyExc_TypeError, "encode takes 8 arguments");
    return NULL;
  }
  state = (DMEncoderState *)PyCapsule_GetPointer(args[0], STATE_CAPSULE);
  if (state == NULL) return NULL;
  utf8 = PyObject_IsTrue(args[2]);
  if (utf8 < 0 || read_options(args + 3, &options)) return NULL;
  if (!message_bytes(args[1], utf8, &data, &length)) Py_RETURN_NONE;
  if (length > GIL_MIN_LENGTH) {
    /* The caller holds the message object, and with it `data`, while the GIL is released. */
    PyThreadState *saved = PyEval_SaveThread();
    code = DMEncoderEncode(state, data, (size_t)length, &options);
    PyEval_RestoreThread(saved);
  } else {
    code = DMEncoderEncode(state, data, (size_t)length, &options);
  }
  if (code != DM_OK) return PyLong_FromLong(code);
  return symbol_of_state(state);
}

/*
 * modules(grid, cols, height) -> bytes: the modules row after row, one byte each (1 dark),
 * from the font grid by the glyph rule: character 'A' + 8*m0 + 4*m1 + 2*m2 + m3 holds the
 * four modules of its column from the top.
 */
static PyObject *fast_modules(PyObject *self, PyObject *const *args, Py_ssize_t nargs) {
  const unsigned char *grid;
  long cols, height, y, x;
  PyObject *result;
  unsigned char *out;
  (void)self;
  if (nargs != 3 || !PyBytes_Check(args[0])) {
    PyErr_SetString(PyExc_TypeError, "modules(grid, cols, height)");
    return NULL;
  }
  cols = PyLong_AsLong(args[1]);
  height = PyLong_AsLong(args[2]);
  if (PyErr_Occurred()) return NULL;
  if (cols < 1 || height < 1 || cols > MAX_SIDE || height > MAX_SIDE ||
      PyBytes_GET_SIZE(args[0]) != (Py_ssize_t)(cols * ((height + 3) / 4))) {
    PyErr_SetString(PyExc_ValueError, "modules: bad dimensions");
    return NULL;
  }
  grid = (const unsigned char *)PyBytes_AS_STRING(args[0]);
  result = PyBytes_FromStringAndSize(NULL, (Py_ssize_t)(cols * height));
  if (result == NULL) return NULL;
  out = (unsigned char *)PyBytes_AS_STRING(result);
  for (y = 0; y < height; ++y) {
    const unsigned char *line = grid + (y >> 2) * cols;
    const int shift = 3 - (int)(y & 3);
    for (x = 0; x < cols; ++x) out[y * cols + x] = (unsigned char)(((line[x] - 'A') >> shift) & 1);
  }
  return result;
}

/* Encodes a chunk of entries[0..count) on `state` without the GIL; the grids go one after
 * the other into *buffer (grown as needed), *usedOut bytes of it. Returns how many were
 * done: CHUNK_MESSAGES, fewer when the grids reached CHUNK_GRID_BYTES or a message was
 * refused (the last one done), or all; -1 when memory ran out. */
static Py_ssize_t encode_chunk(DMEncoderState *state, const DMEncoderOptions *options,
                               BatchEntry *entries, Py_ssize_t count, char **buffer,
                               size_t *capacity, size_t *usedOut) {
  size_t used = 0;
  Py_ssize_t i;
  *usedOut = 0;
  for (i = 0; i < count && used < CHUNK_GRID_BYTES; ++i) {
    BatchEntry *entry = &entries[i];
    entry->code = DMEncoderEncode(state, entry->data, (size_t)entry->length, options);
    if (entry->code != DM_OK) {
      *usedOut = used;
      return i + 1;
    }
    entry->width = DMEncoderWidth(state);
    entry->height = DMEncoderHeight(state);
    entry->number = DMEncoderSizeNumber(state);
    entry->cols = DMEncoderFontCols(state);
    entry->gridLength = (size_t)DMEncoderFontRows(state) * (size_t)entry->cols;
    if (*capacity - used < entry->gridLength) {
      size_t grown = *capacity * 2 + MAX_GRID;
      char *bigger = (char *)realloc(*buffer, grown);
      if (bigger == NULL) return -1;
      *buffer = bigger;
      *capacity = grown;
    }
    DMEncoderGetGrid(state, *buffer + used, entry->gridLength);
    entry->grid = used;
    used += entry->gridLength;
  }
  *usedOut = used;
  return i;
}

/*
 * encode_many(state, messages, utf8, encodation, size, shape, flags, gs1_options) -> list of
 * Symbols; when a message is refused, the list ends with that refusal's code (int). (None,
 * index) when the message at `index` is not one message_bytes() reads: the caller converts
 * the messages and calls again. `messages` is a list or tuple; the GIL is released once for
 * each chunk (encode_chunk), and no Python code runs for each message.
 */
static PyObject *fast_encode_many(PyObject *self, PyObject *const *args, Py_ssize_t nargs) {
  DMEncoderState *state;
  DMEncoderOptions options;
  PyObject *messages, *results = NULL;
  Scratch *scratch;
  Py_ssize_t count, start, i, done;
  int utf8, refused = 0;
  (void)self;
  if (nargs != 8 || !(PyList_Check(args[1]) || PyTuple_Check(args[1]))) {
    PyErr_SetString(PyExc_TypeError,
                    "encode_many(state, list or tuple of messages, utf8, 5 options)");
    return NULL;
  }
  state = (DMEncoderState *)PyCapsule_GetPointer(args[0], STATE_CAPSULE);
  if (state == NULL) return NULL;
  utf8 = PyObject_IsTrue(args[2]);
  if (utf8 < 0 || read_options(args + 3, &options)) return NULL;
  /* A tuple holds the messages (and with them the bytes read in place) while the GIL is
   * released, whatever other threads do to a list meanwhile. */
  messages = PySequence_Tuple(args[1]);
  if (messages == NULL) return NULL;
  count = PyTuple_GET_SIZE(messages);
  for (i = 0; i < count; ++i) {
    const char *data;
    Py_ssize_t length;
    if (!message_bytes(PyTuple_GET_ITEM(messages, i), utf8, &data, &length)) {
      Py_DECREF(messages);
      return Py_BuildValue("(On)", Py_None, i);
    }
  }
  scratch = (Scratch *)PyCapsule_GetContext(args[0]);
  if (scratch == NULL) {
    scratch = (Scratch *)calloc(1, sizeof(Scratch));
    if (scratch == NULL || PyCapsule_SetContext(args[0], scratch) < 0) {
      free(scratch);
      Py_DECREF(messages);
      return PyErr_NoMemory();
    }
  }
  results = PyList_New(0);
  if (results == NULL) goto fail;
  for (start = 0; start < count && !refused; start += done) {
    PyThreadState *saved;
    PyObject *grids;
    size_t used;
    Py_ssize_t chunk = count - start < CHUNK_MESSAGES ? count - start : CHUNK_MESSAGES;
    BatchEntry *entries = scratch->entries;
    for (i = 0; i < chunk; ++i)
      message_bytes(PyTuple_GET_ITEM(messages, start + i), utf8, &entries[i].data,
                    &entries[i].length);
    saved = PyEval_SaveThread();
    done = encode_chunk(state, &options, scratch->entries, chunk, &scratch->grids,
                        &scratch->capacity, &used);
    PyEval_RestoreThread(saved);
    if (done < 0) {
      PyErr_NoMemory();
      goto fail;
    }
    /* the chunk's grids in one bytes object, which its symbols share */
    grids = PyBytes_FromStringAndSize(scratch->grids, (Py_ssize_t)used);
    if (grids == NULL) goto fail;
    for (i = start; i < start + done; ++i) {
      const BatchEntry *entry = &entries[i - start];
      PyObject *item;
      if (entry->code != DM_OK) {
        item = PyLong_FromLong(entry->code);
        refused = 1;
      } else {
        item = new_symbol(entry->width, entry->height, entry->number, entry->cols, grids,
                          (Py_ssize_t)entry->grid, (Py_ssize_t)entry->gridLength);
      }
      if (item == NULL || PyList_Append(results, item) < 0) {
        Py_XDECREF(item);
        Py_DECREF(grids);
        goto fail;
      }
      Py_DECREF(item);
    }
    Py_DECREF(grids);
  }
  Py_DECREF(messages);
  return results;
fail:
  Py_XDECREF(results);
  Py_DECREF(messages);
  return NULL;
}

/* error_message(state) -> str: the reason of the last refusal on this state */
static PyObject *fast_error_message(PyObject *self, PyObject *capsule) {
  DMEncoderState *state = (DMEncoderState *)PyCapsule_GetPointer(capsule, STATE_CAPSULE);
  const char *text;
  Py_ssize_t length;
  PyObject *result;
  (void)self;
  if (state == NULL) return NULL;
  text = DMEncoderErrorMessage(state);
  if (text == NULL) text = "";
  length = (Py_ssize_t)strlen(text);
  /* UTF-8, or the 8-bit input the message quotes */
  result = PyUnicode_DecodeUTF8(text, length, NULL);
  if (result == NULL) {
    PyErr_Clear();
    result = PyUnicode_DecodeLatin1(text, length, NULL);
  }
  return result;
}

/* One light row: filter byte 0 (None), then every bit 1. */
static void light_row(unsigned char *line, long stride) {
  line[0] = 0;
  memset(line + 1, 0xff, (size_t)(stride - 1));
}

/*
 * scanlines(modules, width, height, scale, quiet) -> bytes: the raw image data of a one-bit
 * PNG, each module scale x scale pixels, with `quiet` light modules around; bits most
 * significant first, 1 = light. A row that repeats the one above is written with filter
 * type 2 (Up) as zeros, which zlib compresses to almost nothing, and quickly.
 */
static PyObject *fast_scanlines(PyObject *self, PyObject *const *args, Py_ssize_t nargs) {
  const unsigned char *modules;
  long width, height, scale, quiet, pixels_x, pixels_y, stride, y, x;
  PyObject *result;
  unsigned char *out;
  (void)self;
  if (nargs != 5 || !PyBytes_Check(args[0])) {
    PyErr_SetString(PyExc_TypeError, "scanlines(modules, width, height, scale, quiet)");
    return NULL;
  }
  width = PyLong_AsLong(args[1]);
  height = PyLong_AsLong(args[2]);
  scale = PyLong_AsLong(args[3]);
  quiet = PyLong_AsLong(args[4]);
  if (PyErr_Occurred()) return NULL;
  if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE || scale < 1 ||
      scale > 1000 || quiet < 0 || quiet > 1000 ||
      PyBytes_GET_SIZE(args[0]) != (Py_ssize_t)(width * height)) {
    PyErr_SetString(PyExc_ValueError, "scanlines: bad dimensions");
    return NULL;
  }
  modules = (const unsigned char *)PyBytes_AS_STRING(args[0]);
  pixels_x = (width + 2 * quiet) * scale;
  pixels_y = (height + 2 * quiet) * scale;
  stride = 1 + (pixels_x + 7) / 8;
  result = PyBytes_FromStringAndSize(NULL, (Py_ssize_t)(stride * pixels_y));
  if (result == NULL) return NULL;
  out = (unsigned char *)PyBytes_AS_STRING(result);
  /* Every row a repeat of the one above (Up, zeros); then the rows that differ. */
  memset(out, 0, (size_t)(stride * pixels_y));
  for (y = 0; y < pixels_y; ++y) out[y * stride] = 2;
  if (quiet > 0) {
    light_row(out, stride);                                     /* the top quiet zone */
    light_row(out + (quiet + height) * scale * stride, stride); /* the bottom one */
  }
  for (y = 0; y < height; ++y) {
    unsigned char *line = out + (quiet + y) * scale * stride;
    const unsigned char *row = modules + y * width;
    light_row(line, stride);
    for (x = 0; x < width; ++x) {
      if (row[x]) {
        long p = (quiet + x) * scale, end = p + scale;
        for (; p < end; ++p) line[1 + (p >> 3)] &= (unsigned char)~(0x80u >> (p & 7));
      }
    }
  }
  return result;
}

static PyMethodDef methods[] = {
    {"new_state", fast_new_state, METH_NOARGS, "A new initialised encoder state."},
    {"encode", (PyCFunction)(void (*)(void))fast_encode, METH_FASTCALL,
     "encode(state, data, utf8, encodation, size, shape, flags, gs1_options)"},
    {"encode_many", (PyCFunction)(void (*)(void))fast_encode_many, METH_FASTCALL,
     "encode_many(state, messages, utf8, encodation, size, shape, flags, gs1_options)"},
    {"modules", (PyCFunction)(void (*)(void))fast_modules, METH_FASTCALL,
     "modules(grid, cols, height): the modules by the glyph rule."},
    {"error_message", fast_error_message, METH_O, "The last refusal's text on a state."},
    {"scanlines", (PyCFunction)(void (*)(void))fast_scanlines, METH_FASTCALL,
     "scanlines(modules, width, height, scale, quiet): one-bit PNG image data."},
    {NULL, NULL, 0, NULL}};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "dmfont._fast",
                                    "The encoder called directly from CPython.", -1, methods};

PyMODINIT_FUNC PyInit__fast(void) {
  PyObject *result = PyModule_Create(&module);
  if (result == NULL) return NULL;
  symbol_type = (PyTypeObject *)PyType_FromSpec(&symbol_spec);
  if (symbol_type == NULL) {
    Py_DECREF(result);
    return NULL;
  }
  Py_INCREF(symbol_type); /* the module's reference; the other is symbol_type's */
  if (PyModule_AddObject(result, "Symbol", (PyObject *)symbol_type) < 0) {
    Py_DECREF(symbol_type);
    Py_DECREF(result);
    return NULL;
  }
  return result;
}
