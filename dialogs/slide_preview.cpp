#include "dialogs/slide_preview.h"

// Placeholder until the slide reader lands: the preview shows the button's background.
void DrawCouplingPreview(CDC*, const RECT&, int, int, int, double) {}
