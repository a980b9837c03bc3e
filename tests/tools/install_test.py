# SPDX-License-Identifier: MIT
"""Installs the build into a fresh prefix and uses it the ways a host does: the installed
tool, a CMake project with find_package(dmfont) and each library's target, and a compile
through pkg-config against each library.

Arguments: the build directory, the directory of the consumer project, the C compiler and
the compiler flags that a host needs to link the library (the sanitizers' in such a build).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR, CONSUMER_DIR, C_COMPILER = sys.argv[1:4]
HOST_FLAGS = sys.argv[4].split() if len(sys.argv) > 4 else []
GRID_123456 = "PHIAMBNHIF\nPLDBCDNEEF\nMEEMMMEMEE\n"
GS1_INPUT = "(01)09501101530003(17)250101(10)ABC123"
GS1_MESSAGE = "~101095011015300031725010110ABC123\n"
# Each library's consumer: its source, its pkg-config name, its arguments and its output.
CONSUMERS = [
    ("consumer", "dmfont", ["123456"], GRID_123456),
    ("encoder_consumer", "dmfont-encoder", ["123456"], GRID_123456),
    ("gs1_consumer", "dmfont-gs1", [GS1_INPUT], GS1_MESSAGE),
]


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, timeout=240, **kwargs)
    assert result.returncode == 0, f"{args} failed:\n{result.stdout}\n{result.stderr}"
    return result.stdout


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="dmfont-install-")
        cls.prefix = os.path.join(cls.tmp, "prefix")
        run(["cmake", "--install", BUILD_DIR, "--prefix", cls.prefix])
        # Only the installed library may be found, never the one in the build tree.
        cls.env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def find(self, *names):
        for root, _, files in os.walk(self.prefix):
            for name in names:
                if name in files:
                    return os.path.join(root, name)
        self.fail(f"none of {names} installed")

    def test_installed_files(self):
        for header in ["dmfont.h", "dmfont_encoder.h", "dmfont_encoder.hpp", "dmfont_gs1.h"]:
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, "include", header)), header)
        for library in ["libdmfont.so", "libdmfont-encoder.so", "libdmfont-gs1.so"]:
            self.assertTrue(os.path.islink(self.find(library)), library)
        for pc in ["dmfont.pc", "dmfont-encoder.pc", "dmfont-gs1.pc"]:
            self.find(pc)
        for name in ["dmfont.ttf", "dmfont.woff2"]:
            path = os.path.join(self.prefix, "share", "fonts", "dmfont", name)
            with open(path, "rb") as installed, \
                    open(os.path.join(BUILD_DIR, "fonts", name), "rb") as built:
                self.assertEqual(installed.read(), built.read())

    def test_installed_tool_runs_against_the_installed_library(self):
        tool = os.path.join(self.prefix, "bin", "dmfont")
        self.assertEqual(run([tool, "123456"], env=self.env), GRID_123456)
        resolved = [line.split()[2] for line in run(["ldd", tool], env=self.env).splitlines()
                    if "libdmfont" in line]
        self.assertEqual(len(resolved), 1)
        self.assertTrue(os.path.realpath(resolved[0]).startswith(os.path.realpath(self.prefix)))

    def test_find_package_consumer(self):
        build = os.path.join(self.tmp, "consumer-build")
        run(["cmake", "-S", CONSUMER_DIR, "-B", build, f"-DCMAKE_PREFIX_PATH={self.prefix}",
             f"-DCMAKE_C_COMPILER={C_COMPILER}", f"-DCMAKE_C_FLAGS={' '.join(HOST_FLAGS)}"],
            env=self.env)
        run(["cmake", "--build", build], env=self.env)
        for name, _, args, expected in CONSUMERS:
            with self.subTest(name):
                self.assertEqual(run([os.path.join(build, name)] + args, env=self.env), expected)
        # The re-entrant encoder reads GS1 input through the installed converter.
        self.assertEqual(
            run([os.path.join(build, "encoder_consumer"), GS1_INPUT, "gs1"], env=self.env)
            .splitlines()[0], "PEJBOEPFIEJFICICJGMF")

    def test_pkg_config_consumer(self):
        pc_dir = os.path.dirname(self.find("dmfont.pc"))
        env = dict(self.env, PKG_CONFIG_PATH=pc_dir)
        versions = {"dmfont": os.environ["DMFONT_VERSION"],
                    "dmfont-gs1": os.environ["DMFONT_VERSION"],
                    "dmfont-encoder": os.environ["DMFONT_ENCODER_VERSION"]}
        for name, package, args, expected in CONSUMERS:
            with self.subTest(package):
                self.assertEqual(run(["pkg-config", "--modversion", package], env=env).strip(),
                                 versions[package])
                flags = run(["pkg-config", "--cflags", "--libs", package], env=env).split()
                libdir = run(["pkg-config", "--variable=libdir", package], env=env).strip()
                self.assertEqual(os.path.realpath(libdir), os.path.realpath(pc_dir + "/.."))
                exe = os.path.join(self.tmp, f"pc-{name}")
                run([C_COMPILER, os.path.join(CONSUMER_DIR, f"{name}.c"), "-o", exe] +
                    HOST_FLAGS + flags + [f"-Wl,-rpath,{libdir}"], env=env)
                self.assertEqual(run([exe] + args, env=self.env), expected)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
