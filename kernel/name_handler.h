#pragma once
// H_NMO: resolves names of objects and agents.
//
//   CM_RESET                           RC_DONE
//   CM_FINDNAME  p2 name               id of the first object (by id) with that
//                                      name, else MAXOBJECTS-900+i of the first
//                                      agent i with it, else ID_NONE; ID_NONE
//                                      at once for null, empty or > 128 chars
//   CM_GETNAME   p1 id, p2 buffer 129  copies the name, 1; 0 for an id outside
//                                      0..highestId or an empty slot
//   CM_SETNAME   p1 id, p2 name        name := p2 (at most 128 characters);
//                                      RC_HANDLED, also for a bad id
// Other numbers: RC_UNKNOWN. Names compare exactly; every page is searched.
#include <memory>

class SystemHandler;

// The kernel's name handler (installed at construction).
std::unique_ptr<SystemHandler> MakeNameHandler();
