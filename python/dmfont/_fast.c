/* SPDX-License-Identifier: MIT */
/*
 * dmfont._fast: the encoder called directly from CPython, without the per-call costs of
 * ctypes. One encode is one call: the symbol comes back as its size, font grid and modules.
 * The encoder runs with the GIL released; each thread passes its own state.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <stdlib.h>
#include <string.h>

#include "dmfont_encoder.h"

#define STATE_CAPSULE "dmfont._fast.state"
#define MAX_SIDE 144
/* Messages up to this length encode in about a microsecond, less than handing the GIL to
 * another thread and back costs: those keep it (encode_many releases it for any length). */
#define GIL_MIN_LENGTH 128

static void free_state(PyObject *capsule) { free(PyCapsule_GetPointer(capsule, STATE_CAPSULE)); }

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
 * encode(state, data, encodation, size, shape, flags, gs1_options)
 *   -> (width, height, size number, grid bytes, font columns) on success, or the negative
 *      result code (int) when no symbol was built. The modules follow from the grid
 *      (modules() below), when they are asked for.
 */
static PyObject *fast_encode(PyObject *self, PyObject *const *args, Py_ssize_t nargs) {
  DMEncoderState *state;
  DMEncoderOptions options;
  const char *data;
  Py_ssize_t length;
  int32_t code, cols, rows;
  PyObject *grid;
  PyThreadState *saved;
  (void)self;
  if (nargs != 7) {
    PyErr_SetString(PyExc_TypeError, "encode takes 7 arguments");
    return NULL;
  }
  state = (DMEncoderState *)PyCapsule_GetPointer(args[0], STATE_CAPSULE);
  if (state == NULL) return NULL;
  if (!PyBytes_Check(args[1])) {
    PyErr_SetString(PyExc_TypeError, "data must be bytes");
    return NULL;
  }
  data = PyBytes_AS_STRING(args[1]);
  length = PyBytes_GET_SIZE(args[1]);
  DMEncoderDefaultOptions(&options);
  if (read_int32(args[2], &options.encodation) || read_int32(args[3], &options.size) ||
      read_int32(args[4], &options.shape) || read_int32(args[5], &options.flags) ||
      read_int32(args[6], &options.gs1Options))
    return NULL;
  if (length > GIL_MIN_LENGTH) {
    /* The bytes object stays alive (the caller holds it) while the GIL is released. */
    saved = PyEval_SaveThread();
    code = DMEncoderEncode(state, data, (size_t)length, &options);
    PyEval_RestoreThread(saved);
  } else {
    code = DMEncoderEncode(state, data, (size_t)length, &options);
  }
  if (code != DM_OK) return PyLong_FromLong(code);

  cols = DMEncoderFontCols(state);
  rows = DMEncoderFontRows(state);
  grid = PyBytes_FromStringAndSize(NULL, (Py_ssize_t)rows * cols);
  if (grid == NULL) return NULL;
  code = DMEncoderGetGrid(state, PyBytes_AS_STRING(grid), (size_t)rows * cols);
  if (code < 0) {
    Py_DECREF(grid);
    return PyLong_FromLong(code);
  }
  return Py_BuildValue("(iiiNi)", DMEncoderWidth(state), DMEncoderHeight(state),
                       DMEncoderSizeNumber(state), grid, cols);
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

/* What one encode of a batch leaves: the symbol's facts, or the refusal's code. */
typedef struct BatchEntry {
  int32_t code, width, height, number, rows, cols;
} BatchEntry;

#define BATCH_CHUNK 128
#define MAX_GRID (MAX_SIDE * ((MAX_SIDE + 3) / 4))

/*
 * encode_many(state, tuple of bytes, encodation, size, shape, flags, gs1_options) -> list of
 * encode()'s tuples; when a message is refused, the list ends with that refusal's code (int).
 * The GIL is released once for each chunk of up to BATCH_CHUNK messages rather than once for
 * each message.
 */
static PyObject *fast_encode_many(PyObject *self, PyObject *const *args, Py_ssize_t nargs) {
  DMEncoderState *state;
  DMEncoderOptions options;
  PyObject *messages, *results;
  BatchEntry *entries;
  unsigned char *arena;
  Py_ssize_t count, start, i, chunk;
  PyThreadState *saved;
  int refused = 0;
  (void)self;
  if (nargs != 7 || !PyTuple_Check(args[1])) {
    PyErr_SetString(PyExc_TypeError, "encode_many(state, tuple of bytes, 5 options)");
    return NULL;
  }
  state = (DMEncoderState *)PyCapsule_GetPointer(args[0], STATE_CAPSULE);
  if (state == NULL) return NULL;
  messages = args[1];
  count = PyTuple_GET_SIZE(messages);
  for (i = 0; i < count; ++i) {
    if (!PyBytes_Check(PyTuple_GET_ITEM(messages, i))) {
      PyErr_SetString(PyExc_TypeError, "messages must be bytes");
      return NULL;
    }
  }
  DMEncoderDefaultOptions(&options);
  if (read_int32(args[2], &options.encodation) || read_int32(args[3], &options.size) ||
      read_int32(args[4], &options.shape) || read_int32(args[5], &options.flags) ||
      read_int32(args[6], &options.gs1Options))
    return NULL;
  chunk = count < BATCH_CHUNK ? (count > 0 ? count : 1) : BATCH_CHUNK;
  entries = (BatchEntry *)malloc(sizeof(BatchEntry) * (size_t)chunk);
  arena = (unsigned char *)malloc((size_t)chunk * MAX_GRID);
  results = PyList_New(0);
  if (entries == NULL || arena == NULL || results == NULL) {
    free(entries);
    free(arena);
    Py_XDECREF(results);
    return PyErr_NoMemory();
  }
  for (start = 0; start < count && !refused; start += chunk) {
    Py_ssize_t end = start + chunk < count ? start + chunk : count, done = 0;
    /* The tuple holds its bytes objects while the GIL is released. */
    saved = PyEval_SaveThread();
    for (i = start; i < end; ++i) {
      PyObject *item = PyTuple_GET_ITEM(messages, i);
      BatchEntry *entry = &entries[i - start];
      unsigned char *grid = arena + (size_t)(i - start) * MAX_GRID;
      entry->code =
          DMEncoderEncode(state, PyBytes_AS_STRING(item), (size_t)PyBytes_GET_SIZE(item), &options);
      ++done;
      if (entry->code != DM_OK) break;
      entry->width = DMEncoderWidth(state);
      entry->height = DMEncoderHeight(state);
      entry->number = DMEncoderSizeNumber(state);
      entry->rows = DMEncoderFontRows(state);
      entry->cols = DMEncoderFontCols(state);
      DMEncoderGetGrid(state, (char *)grid, MAX_GRID);
    }
    PyEval_RestoreThread(saved);
    for (i = 0; i < done; ++i) {
      const BatchEntry *entry = &entries[i];
      const unsigned char *grid = arena + (size_t)i * MAX_GRID;
      PyObject *item;
      if (entry->code != DM_OK) {
        item = PyLong_FromLong(entry->code);
        refused = 1;
      } else {
        item =
            Py_BuildValue("(iiiy#i)", entry->width, entry->height, entry->number,
                          (const char *)grid, (Py_ssize_t)entry->rows * entry->cols, entry->cols);
      }
      if (item == NULL || PyList_Append(results, item) < 0) {
        Py_XDECREF(item);
        Py_DECREF(results);
        free(entries);
        free(arena);
        return NULL;
      }
      Py_DECREF(item);
    }
  }
  free(entries);
  free(arena);
  return results;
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
     "encode(state, data, encodation, size, shape, flags, gs1_options)"},
    {"encode_many", (PyCFunction)(void (*)(void))fast_encode_many, METH_FASTCALL,
     "encode_many(state, messages, encodation, size, shape, flags, gs1_options)"},
    {"modules", (PyCFunction)(void (*)(void))fast_modules, METH_FASTCALL,
     "modules(grid, cols, height): the modules by the glyph rule."},
    {"error_message", fast_error_message, METH_O, "The last refusal's text on a state."},
    {"scanlines", (PyCFunction)(void (*)(void))fast_scanlines, METH_FASTCALL,
     "scanlines(modules, width, height, scale, quiet): one-bit PNG image data."},
    {NULL, NULL, 0, NULL}};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "dmfont._fast",
                                    "The encoder called directly from CPython.", -1, methods};

PyMODINIT_FUNC PyInit__fast(void) { return PyModule_Create(&module); }
