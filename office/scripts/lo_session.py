# SPDX-License-Identifier: MIT
"""A headless LibreOffice of its own for the build and the tests.

It runs soffice with a private user profile, sees the fonts of one folder through a
private fontconfig file, and has the dmfont extension installed with unopkg:

- as an ordinary user, per user (`unopkg add`), into the private profile;
- as root, where unopkg refuses a per-user install, with `unopkg add --shared` into a
  private shared-extension folder (the bootstrap variable UNO_SHARED_PACKAGES_CACHE points
  it into the work folder), so nothing of the system installation changes.

Run with /usr/bin/python3 (Debian's python3-uno).
"""

import os
import shutil
import subprocess
import sys
import time
import uuid
from pathlib import Path

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

# Calc recalculates every formula when it loads a file (0 = always), so what a test
# sees comes from the installed add-in and not from values stored in the file.
PROFILE_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
"""


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def props(**kwargs):
    return tuple(prop(k, v) for k, v in kwargs.items())


class Session:
    """soffice --headless with its own profile, fonts and the extension installed."""

    def __init__(self, work_dir, font_dir=None, extension=None, soffice="soffice", unopkg="unopkg"):
        self.work = Path(work_dir).resolve()
        self.font_dir = Path(font_dir).resolve() if font_dir else None
        self.extension = Path(extension).resolve() if extension else None
        self.soffice = soffice
        self.unopkg = unopkg
        self.process = None
        self.ctx = None
        self.desktop = None
        self.pipe = "dmfont-" + uuid.uuid4().hex[:12]

    # Environment and bootstrap variables shared by unopkg and soffice.
    def _env(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["SAL_USE_VCLPLUGIN"] = "svp"
        env["HOME"] = str(self.work / "home")
        if self.font_dir:
            env["FONTCONFIG_FILE"] = str(self.work / "fonts.conf")
        return env

    def _bootstrap(self):
        args = ["-env:UserInstallation=" + (self.work / "profile").as_uri()]
        if os.geteuid() == 0:
            args.append("-env:UNO_SHARED_PACKAGES_CACHE=" + (self.work / "shared-extensions").as_uri())
        return args

    def prepare(self):
        """A fresh profile and fontconfig file; the extension installed."""
        for name in ("profile", "shared-extensions", "home", "fontconfig-cache"):
            shutil.rmtree(self.work / name, ignore_errors=True)
        (self.work / "home").mkdir(parents=True)
        user = self.work / "profile" / "user"
        user.mkdir(parents=True)
        (user / "registrymodifications.xcu").write_text(PROFILE_SETTINGS)
        if self.font_dir:
            (self.work / "fonts.conf").write_text(
                '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
                "  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n</fontconfig>\n"
                % (self.font_dir, self.work / "fontconfig-cache"))
        if self.extension:
            command = [self.unopkg, "add", "--suppress-license"]
            if os.geteuid() == 0:
                command.append("--shared")
            command += self._bootstrap() + [str(self.extension)]
            result = subprocess.run(command, env=self._env(), capture_output=True, text=True, timeout=300)
            if result.returncode != 0:
                raise RuntimeError("unopkg add failed (%d): %s%s" % (result.returncode, result.stdout, result.stderr))
        return self

    def installed_extensions(self):
        command = [self.unopkg, "list"] + (["--shared"] if os.geteuid() == 0 else []) + self._bootstrap()
        return subprocess.run(command, env=self._env(), capture_output=True, text=True, timeout=300).stdout

    def start(self, timeout=120):
        command = [self.soffice, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                   "--nolockcheck"] + self._bootstrap() + [
                   "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe]
        log = open(self.work / "soffice.log", "ab")
        self.process = subprocess.Popen(command, env=self._env(), stdout=log, stderr=subprocess.STDOUT)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except NoConnectException:
                if self.process.poll() is not None:
                    raise RuntimeError("soffice exited with %d before accepting" % self.process.returncode)
                if time.monotonic() > deadline:
                    raise RuntimeError("soffice did not accept a connection")
                time.sleep(0.3)
        self.desktop = self.create("com.sun.star.frame.Desktop")
        return self

    def create(self, service):
        return self.ctx.ServiceManager.createInstanceWithContext(service, self.ctx)

    def setting(self, path, name):
        """A configuration value of the running office, e.g. ("/org.openoffice.Office.Calc/Formula/Load", "ODFRecalcMode")."""
        provider = self.create("com.sun.star.configuration.ConfigurationProvider")
        node = provider.createInstanceWithArguments("com.sun.star.configuration.ConfigurationAccess",
                                                    (prop("nodepath", path),))
        return node.getPropertyValue(name)

    def alive(self):
        """soffice still runs and answers a call."""
        if self.process is None or self.process.poll() is not None:
            return False
        try:
            self.desktop.getComponents()
            return True
        except Exception:
            return False

    def load(self, path, **kwargs):
        kwargs.setdefault("Hidden", True)
        url = path if "://" in str(path) or str(path).startswith("private:") else Path(path).resolve().as_uri()
        doc = self.desktop.loadComponentFromURL(url, "_blank", 0, props(**kwargs))
        if doc is None:
            raise RuntimeError("LibreOffice could not open %s" % path)
        return doc

    def stop(self):
        if self.process is None:
            return
        try:
            if self.desktop is not None:
                self.desktop.terminate()
        except Exception:
            pass  # the bridge goes down with the office
        try:
            self.process.wait(60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(30)
        self.process = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False


def file_url(path):
    return Path(path).resolve().as_uri()


if __name__ == "__main__":
    sys.exit("a module for the office scripts and tests")
