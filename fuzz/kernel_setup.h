#pragma once
// The kernel the fuzz targets read forms into: made once (in the current
// folder, which the targets never write to), with a silent user interface (no message box is
// kept) and a command handler that reads the form-wide records as the real
// one does.

// The kernel, made on first use; every object of the last input deleted.
void FuzzKernelReset();
