#pragma once
// The kernel the fuzz targets read forms into: made once in a temporary
// program folder of its own (the current directory from then on, removed at
// exit), with a silent user interface (no message box is kept), a headless
// view and the real command and graphics handlers, so that a form-wide
// record is read as loading reads it (the font list builds its fonts at the
// zoom).

// The kernel, made on first use; every object of the last input deleted and
// the zoom back at 100.
void FuzzKernelReset();

// The zoom (percent) at which the next font list is built.
void FuzzSetZoom(float zoom);
