// The MORVEK command's run.
#pragma once

// The MORVEK command: draw the current coupling (after the selection dialog when the last run
// asked for it), hide it, and place it with the jig; again while the placement asks for another
// run or continuous drawing is on.
void ZTMorvekCommand();
