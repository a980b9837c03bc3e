#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""dmfont.oxt installed the way the Extension Manager dialog does it, in a running office.

The office's ExtensionManager adds the extension to the user repository (the dialog's Add
button; it asks for approval, which the test gives), and then, without a restart:
- the extension is listed with its identifier, version and display name;
- Calc's function list (what the Function Wizard shows) has DATAMATRIX with the optional
  arguments encodation, size and tilde and DATAMATRIXGS1, in the category Add-In, with
  the descriptions of Addins.xcu;
- a cell computes DATAMATRIX; removing the extension takes it off the list.

  extension_manager_test.py --work DIR --extension OXT --fonts DIR --library SO --version V
"""

import sys

import uno
import unohelper
from com.sun.star.task import XInteractionHandler
from com.sun.star.ucb import XCommandEnvironment, XProgressHandler

import office_test_support as support

ADD_IN_CATEGORY = 11  # com.sun.star.sheet.FunctionCategory.ADDIN


class ApprovingEnvironment(unohelper.Base, XCommandEnvironment, XInteractionHandler, XProgressHandler):
    """Says yes where the Extension Manager asks the user, and shows no progress."""

    def __init__(self):
        self.requests = 0

    def getInteractionHandler(self):
        return self

    def getProgressHandler(self):
        return self

    def handle(self, request):
        self.requests += 1
        approve = uno.getTypeByName("com.sun.star.task.XInteractionApprove")
        for continuation in request.getContinuations():
            if continuation.queryInterface(approve):
                continuation.select()
                return

    def push(self, status):
        pass

    def update(self, status):
        pass

    def pop(self):
        pass


def functions(office):
    descriptions = office.create("com.sun.star.sheet.FunctionDescriptions")
    found = {}
    for i in range(descriptions.Count):
        entry = {p.Name: p.Value for p in descriptions.getByIndex(i)}
        if entry["Name"].startswith("DATAMATRIX"):
            found[entry["Name"]] = entry
    return found


def main():
    args = support.arguments([("--version", {"required": True})])
    extension = args.extension
    args.extension = None  # a bare profile: the office itself installs the extension
    checks = support.Checks()
    session = support.session(args)
    with session.start() as office:
        manager = office.ctx.getValueByName("/singletons/com.sun.star.deployment.ExtensionManager")
        environment = ApprovingEnvironment()
        package = manager.addExtension(extension.resolve().as_uri(), (), "user",
                                       manager.createAbortChannel(), environment)
        checks.check(package.getIdentifier().Value == "org.dmfont.calc"
                     and package.getVersion() == args.version
                     and package.getDisplayName() == "dmfont Data Matrix for Calc",
                     "added to the user's extensions: %s %s, %r" % (
                         package.getIdentifier().Value, package.getVersion(), package.getDisplayName()))
        deployed = [p.getIdentifier().Value for p in manager.getDeployedExtensions("user", manager.createAbortChannel(),
                                                                                  environment)]
        checks.check("org.dmfont.calc" in deployed, "listed among the user's extensions")

        found = functions(office)
        grid = found.get("DATAMATRIX", {})
        arguments = [(a.Name, a.IsOptional) for a in grid.get("Arguments", ())]
        checks.check(arguments == [("text", False), ("encodation", True), ("size", True), ("tilde", True)],
                     "DATAMATRIX(text; [encodation]; [size]; [tilde]) in the function list: %s" % arguments)
        gs1 = found.get("DATAMATRIXGS1", {})
        checks.check([a.Name for a in gs1.get("Arguments", ())] == ["elementstring"],
                     "DATAMATRIXGS1(elementstring) in the function list")
        width = found.get("DATAMATRIXWIDTH", {})
        checks.check([(a.Name, a.IsOptional) for a in width.get("Arguments", ())]
                     == [("symbol", False), ("fontsize", True), ("unit", True)],
                     "DATAMATRIXWIDTH(symbol; [fontsize]; [unit]) in the function list")
        checks.check(grid.get("Category") == ADD_IN_CATEGORY and gs1.get("Category") == ADD_IN_CATEGORY
                     and "dmfont Data Matrix font" in grid.get("Description", ""),
                     "both in the category Add-In, with their descriptions")

        doc = office.load("private:factory/scalc")
        try:
            cell = doc.Sheets.getByIndex(0).getCellByPosition(0, 0)
            cell.setFormula('=DATAMATRIX("123456")')
            doc.calculateAll()
            checks.check(cell.getString() == "PHIAMBNHIF\nPLDBCDNEEF\nMEEMMMEMEE",
                         "a cell computes DATAMATRIX without a restart")
        finally:
            doc.close(True)

        manager.removeExtension("org.dmfont.calc", "", "user", manager.createAbortChannel(), environment)
        deployed = [p.getIdentifier().Value for p in manager.getDeployedExtensions("user", manager.createAbortChannel(),
                                                                                  environment)]
        checks.check("org.dmfont.calc" not in deployed, "removed again")
        checks.check(office.alive(), "LibreOffice still runs")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
