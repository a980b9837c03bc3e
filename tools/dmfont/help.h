// SPDX-License-Identifier: MIT
// The text of dmfont --help.
#ifndef DMFONT_TOOLS_HELP_H
#define DMFONT_TOOLS_HELP_H

#include <string>

namespace dmfont_cli {

std::string HelpText();

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_HELP_H
