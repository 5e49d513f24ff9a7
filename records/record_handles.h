#pragma once
// The handle types the record layer carries, both 32-bit ids: MemBlock
// (foundation) and the global text handle (a HandleKind::Text block of the
// platform's global-memory table holding a NUL-terminated text).
#include "foundation/memblock.h"
#include "platform/global_memory.h"

using TextHandle = GlobalHandle;  // 0 = no text
