#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Installs the package as a user does and runs its tests on the installed copy.

A fresh virtual environment (with the system's site packages: Debian's setuptools, pytest,
Pillow, ReportLab and zxing-cpp), `pip install --no-build-isolation ./python` with no package
index, a wheel built the same way (checked for the library, the extension, the font and the
type information) and installed into an environment without the system's packages, then
pytest on python/tests from outside the source tree, with the extension and on the ctypes
path.

usage: venv_install.py --work DIR [--classic LIBDMFONT] [pytest arguments...]
"""

import argparse
import os
import shutil
import subprocess
import sys
import venv
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SMOKE = """
import dmfont
symbol = dmfont.encode("123456")
assert symbol.rows == ["PHIAMBNHIF", "PLDBCDNEEF", "MEEMMMEMEE"], symbol.rows
assert dmfont.BACKEND == "extension" and symbol.to_png().startswith(b"\\x89PNG")
assert dmfont.gs1("(01)09501101530003") == "~10109501101530003"
"""


def run(*command, **kwargs):
    print("+", " ".join(command), flush=True)
    subprocess.run(command, check=True, **kwargs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", required=True, help="folder for the environment and wheel")
    parser.add_argument("--classic", help="the classic libdmfont, for the agreement tests")
    args, pytest_args = parser.parse_known_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    environment = os.path.join(work, "venv")
    venv.EnvBuilder(system_site_packages=True, with_pip=True, clear=True).create(environment)
    python = os.path.join(environment, "bin", "python")
    env = dict(os.environ, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1",
               PYTHONDONTWRITEBYTECODE="1")
    env.pop("PYTHONPATH", None)
    # --isolated: no pip configuration of the machine (find-links and the like) takes part
    run(python, "-m", "pip", "--isolated", "install", "--no-index", "--no-build-isolation", SOURCE,
        env=env)

    wheels = os.path.join(work, "wheel")
    run(python, "-m", "pip", "--isolated", "wheel", "--no-index", "--no-build-isolation",
        "--no-deps", "-w", wheels, SOURCE, env=env)
    [wheel] = [w for w in os.listdir(wheels) if w.endswith(".whl")]
    names = zipfile.ZipFile(os.path.join(wheels, wheel)).namelist()
    for wanted in ("dmfont/libdmfont-encoder.so", "dmfont/py.typed", "dmfont/dmfont.ttf",
                   "dmfont/ctypes_binding.pyi", "dmfont/_fast.pyi",
                   "dmfont/ctypes_binding.py", "dmfont/reportlab.py"):
        if wanted not in names:
            sys.exit("the wheel lacks %s: %s" % (wanted, names))
    if not any(n.startswith("dmfont/_fast.") and n.endswith(".so") for n in names):
        sys.exit("the wheel lacks the extension dmfont._fast: %s" % names)
    if "linux_x86_64" not in wheel and "-none-any" in wheel:
        sys.exit("the wheel %s is not platform-specific" % wheel)

    # The wheel in an environment of its own, without the system's packages: it needs nothing
    # beyond the standard library.
    plain = os.path.join(work, "plain")
    venv.EnvBuilder(with_pip=True, clear=True).create(plain)
    plain_python = os.path.join(plain, "bin", "python")
    run(plain_python, "-m", "pip", "--isolated", "install", "--no-index",
        os.path.join(wheels, wheel), env=env)
    run(plain_python, "-c", SMOKE, cwd=work, env=env)

    # The installed copy, not the source tree: run from the work folder.
    env.update(DMFONT_EXPECT_INSTALLED=environment)
    if args.classic:
        env["DMFONT_CLASSIC_LIBRARY"] = os.path.abspath(args.classic)
    run(python, "-m", "pytest", "-p", "no:cacheprovider", "-q", os.path.join(SOURCE, "tests"),
        *pytest_args, cwd=work, env=env)
    # The same tests on the package's ctypes path (the binding module on its own library).
    run(python, "-m", "pytest", "-p", "no:cacheprovider", "-q", os.path.join(SOURCE, "tests"),
        *pytest_args, cwd=work, env=dict(env, DMFONT_BACKEND="ctypes"))


if __name__ == "__main__":
    main()
