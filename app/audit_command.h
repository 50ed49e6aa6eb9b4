// `morvek audit FILE.dxf...`: what opening a drawing would repair, and what would stop it from
// opening, without changing anything.
#pragma once

namespace mvk {

// argv[0] is "audit". The exit status: 0 every drawing is clean, 1 a drawing has problems or
// cannot be read, 2 a wrong command line.
int runAuditCommand(int argc, char** argv);

}  // namespace mvk
