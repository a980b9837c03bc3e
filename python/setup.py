# SPDX-License-Identifier: MIT
"""Builds the dmfont package: the re-entrant encoder compiled from the repository's C++ sources
(../src, ../gs1/src) into dmfont/libdmfont-encoder.so, the CPython extension dmfont._fast
linked with the same objects, and the barcode font (../fonts/build_font.py, when fontTools is
installed).

Outside the repository (no ../src), the package uses an installed libdmfont-encoder: the
extension links it when pkg-config knows dmfont-encoder, and the ctypes binding loads it.
"""

import concurrent.futures
import glob
import os
import re
import shlex
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
HAVE_SOURCES = os.path.isfile(os.path.join(ROOT, "include", "dmfont_encoder.h")) and \
    os.path.isdir(os.path.join(ROOT, "src"))
# Windows' DllMain belongs to the DLL build only; libdmfont's stand-in for the extended
# encodations to libdmfont only.
EXCLUDED = {"dll_main.cpp", "extended_encodations_absent.cpp"}
CXXFLAGS = ["-std=c++17", "-O3", "-DNDEBUG", "-fPIC", "-fno-exceptions", "-fno-rtti", "-fvisibility=hidden",
            "-fvisibility-inlines-hidden", "-DDMFONT_BUILDING_DLL", "-DDMGS1_BUILDING_DLL",
            "-DDMENC_BUILDING_DLL", "-DDMFONT_ENCODER_GS1=1"]
JOBS = int(os.environ.get("DMFONT_BUILD_JOBS", "4"))


def project_version():
    try:
        with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as file:
            match = re.search(r"project\(dmfont VERSION ([0-9.]+)", file.read())
            if match:
                return match.group(1)
    except OSError:
        pass
    return "1.0.0"


def library_sources():
    sources = sorted(glob.glob(os.path.join(ROOT, "src", "**", "*.cpp"), recursive=True))
    sources += sorted(glob.glob(os.path.join(ROOT, "gs1", "src", "*.cpp")))
    return [s for s in sources if os.path.basename(s) not in EXCLUDED]


def pkg_config(*args):
    try:
        return subprocess.run(["pkg-config", *args], check=True, capture_output=True,
                              text=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        return None


class BuildWithLibrary(build_ext):
    """Compiles the encoder's sources once (in parallel), links them into the shared library
    the ctypes binding loads and into the extension, and generates the font."""

    def run(self):
        if HAVE_SOURCES:
            objects = self.compile_library()
            self.link_library(objects)
            for extension in self.extensions:
                extension.extra_objects = objects
                extension.depends = list(objects)  # relinked when an object changes
                extension.include_dirs.append(os.path.join(ROOT, "include"))
        self.build_font()
        super().run()

    def compiler_command(self):
        cxx = os.environ.get("CXX") or sysconfig.get_config_var("CXX") or "c++"
        return shlex.split(cxx)

    def compile_library(self):
        cxx = self.compiler_command()
        constexpr = "-fconstexpr-steps=1000000000" if "clang" in cxx[0] else \
            "-fconstexpr-ops-limit=1000000000"
        includes = ["-I" + os.path.join(ROOT, d) for d in ("include", "src", "gs1/include")]
        out_dir = os.path.join(self.build_temp, "dmfont-encoder")
        os.makedirs(out_dir, exist_ok=True)

        def compile_one(source):
            relative = os.path.relpath(source, ROOT)
            target = os.path.join(out_dir, relative.replace(os.sep, "_") + ".o")
            if not self.force and os.path.exists(target) and \
                    os.path.getmtime(target) >= os.path.getmtime(source) and \
                    os.path.getmtime(target) >= newest_header:
                return target
            command = [*cxx, *CXXFLAGS, constexpr, *includes, "-c", source, "-o", target]
            print(" ".join(command[:1] + ["...", "-c", relative]))
            subprocess.run(command, check=True)
            return target

        headers = glob.glob(os.path.join(ROOT, "src", "**", "*.h"), recursive=True) + \
            glob.glob(os.path.join(ROOT, "include", "*.h")) + \
            glob.glob(os.path.join(ROOT, "gs1", "**", "*.h"), recursive=True)
        newest_header = max(os.path.getmtime(h) for h in headers)
        with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
            return list(pool.map(compile_one, library_sources()))

    def package_dir(self):
        if self.inplace:
            return os.path.join(HERE, "dmfont")
        return os.path.join(self.build_lib, "dmfont")

    def link_library(self, objects):
        target = os.path.join(self.package_dir(), "libdmfont-encoder.so")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        command = [*self.compiler_command(), "-shared", "-o", target, *objects,
                   "-static-libstdc++", "-static-libgcc", "-Wl,--exclude-libs,ALL",
                   "-Wl,-soname,libdmfont-encoder.so"]
        print("linking", os.path.relpath(target, HERE))
        subprocess.run(command, check=True)

    def build_font(self):
        script = os.path.join(ROOT, "fonts", "build_font.py")
        if not os.path.isfile(script):
            return
        target = os.path.join(self.package_dir(), "dmfont.ttf")
        woff2 = os.path.join(self.build_temp, "dmfont.woff2")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        os.makedirs(self.build_temp, exist_ok=True)
        result = subprocess.run([sys.executable, script, "--version", project_version(),
                                 "--ttf", target, "--woff2", woff2], capture_output=True,
                                text=True)
        if result.returncode != 0:
            # fontTools is optional: the ReportLab flowable then draws rectangles only.
            print("dmfont.ttf not built (needs fontTools and brotli):",
                  result.stderr.strip().splitlines()[-1:] or "")


def extensions():
    extension = Extension("dmfont._fast", sources=["dmfont/_fast.c"], include_dirs=[],
                          extra_compile_args=["-O2"], libraries=[])
    if HAVE_SOURCES:
        # linked by the C++ driver, its runtime linked in as in the shared library
        extension.language = "c++"
        extension.extra_link_args = ["-static-libstdc++", "-static-libgcc",
                                     "-Wl,--exclude-libs,ALL"]
        return [extension]
    cflags, libs = pkg_config("--cflags", "dmfont-encoder"), pkg_config("--libs", "dmfont-encoder")
    if cflags is None or libs is None:
        return []  # the ctypes binding alone, on the installed library
    extension.extra_compile_args += cflags
    extension.extra_link_args = libs
    return [extension]


setup(
    version=project_version(),
    ext_modules=extensions(),
    cmdclass={"build_ext": BuildWithLibrary},
)
