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
 *   -> (width, height, size number, grid bytes, font columns, modules bytes) on success,
 *      or the negative result code (int) when no symbol was built.
 */
static PyObject *fast_encode(PyObject *self, PyObject *const *args, Py_ssize_t nargs) {
  DMEncoderState *state;
  DMEncoderOptions options;
  const char *data;
  Py_ssize_t length;
  int32_t code, width, height, cols, rows;
  PyObject *grid, *modules, *result;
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
  /* The bytes object stays alive (the caller holds it) while the GIL is released. */
  Py_BEGIN_ALLOW_THREADS code = DMEncoderEncode(state, data, (size_t)length, &options);
  Py_END_ALLOW_THREADS if (code != DM_OK) return PyLong_FromLong(code);

  width = DMEncoderWidth(state);
  height = DMEncoderHeight(state);
  cols = DMEncoderFontCols(state);
  rows = DMEncoderFontRows(state);
  grid = PyBytes_FromStringAndSize(NULL, (Py_ssize_t)rows * cols);
  if (grid == NULL) return NULL;
  code = DMEncoderGetGrid(state, PyBytes_AS_STRING(grid), (size_t)rows * cols);
  if (code < 0) {
    Py_DECREF(grid);
    return PyLong_FromLong(code);
  }
  modules = PyBytes_FromStringAndSize(NULL, (Py_ssize_t)width * height);
  if (modules == NULL) {
    Py_DECREF(grid);
    return NULL;
  }
  code = DMEncoderGetModules(state, (unsigned char *)PyBytes_AS_STRING(modules),
                             (size_t)width * height);
  if (code < 0) {
    Py_DECREF(grid);
    Py_DECREF(modules);
    return PyLong_FromLong(code);
  }
  result = PyTuple_New(6);
  if (result == NULL) {
    Py_DECREF(grid);
    Py_DECREF(modules);
    return NULL;
  }
  PyTuple_SET_ITEM(result, 0, PyLong_FromLong(width));
  PyTuple_SET_ITEM(result, 1, PyLong_FromLong(height));
  PyTuple_SET_ITEM(result, 2, PyLong_FromLong(DMEncoderSizeNumber(state)));
  PyTuple_SET_ITEM(result, 3, grid);
  PyTuple_SET_ITEM(result, 4, PyLong_FromLong(cols));
  PyTuple_SET_ITEM(result, 5, modules);
  return result;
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

/*
 * scanlines(modules, width, height, scale, quiet) -> bytes: the raw image data of a one-bit
 * PNG (filter byte 0, then the row's bits, most significant first, 1 = white), each module
 * scale x scale pixels, with `quiet` light modules around.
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
  /* Light everywhere (bits 1), then each module row written once and copied scale times. */
  memset(out, 0xff, (size_t)(stride * pixels_y));
  for (y = 0; y < pixels_y; ++y) out[y * stride] = 0;
  for (y = 0; y < height; ++y) {
    unsigned char *line = out + (quiet + y) * scale * stride;
    const unsigned char *row = modules + y * width;
    long s;
    for (x = 0; x < width; ++x) {
      if (row[x]) {
        long p = (quiet + x) * scale, end = p + scale;
        for (; p < end; ++p) line[1 + (p >> 3)] &= (unsigned char)~(0x80u >> (p & 7));
      }
    }
    /* padding bits past the image's width stay 1: PNG ignores them */
    for (s = 1; s < scale; ++s) memcpy(line + s * stride, line, (size_t)stride);
  }
  return result;
}

static PyMethodDef methods[] = {
    {"new_state", fast_new_state, METH_NOARGS, "A new initialised encoder state."},
    {"encode", (PyCFunction)(void (*)(void))fast_encode, METH_FASTCALL,
     "encode(state, data, encodation, size, shape, flags, gs1_options)"},
    {"error_message", fast_error_message, METH_O, "The last refusal's text on a state."},
    {"scanlines", (PyCFunction)(void (*)(void))fast_scanlines, METH_FASTCALL,
     "scanlines(modules, width, height, scale, quiet): one-bit PNG image data."},
    {NULL, NULL, 0, NULL}};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "dmfont._fast",
                                    "The encoder called directly from CPython.", -1, methods};

PyMODINIT_FUNC PyInit__fast(void) { return PyModule_Create(&module); }
