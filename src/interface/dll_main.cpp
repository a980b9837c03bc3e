// SPDX-License-Identifier: MIT
// The DLL's load and unload entry point. The encoder state is static storage that is
// zero at load, so there is nothing to set up or tear down for any notification.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
