#pragma once
// Small types shared by the kernel's headers.
#include <cstdint>

#include "records/record_format.h"

// A rectangle as the form objects and the bus carry it: four i32 in the
// order left, top, right, bottom (CM_GETPOS, CM_SETPOS, CM_GETRECT, view and
// page rectangles). The record layer's rectangle, so that the objects'
// rectangles serialise as they are.
using Rect32 = RecordRect;

// The form view as the kernel reaches it (platform/view_window.h).
class ViewWindow;
