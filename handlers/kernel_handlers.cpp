/*
 * Fills four of the kernel's handler slots with new handlers that all refer back to that kernel.
 * The print handler wraps the graphics handler and takes its slot, so it sees H_GMO's commands
 * first.
 */
#include "handlers/kernel_handlers.h"

#include <memory>

#include "handlers/command_handler.h"
#include "handlers/graphics_handler.h"
#include "handlers/keyboard_handler.h"
#include "handlers/mouse_handler.h"
#include "handlers/print_handler.h"
#include "kernel/kernel.h"

void InstallKernelHandlers(QKernelC& kernel) {
  kernel.InstallHandler(SLOT_CMO, std::make_unique<CommandHandler>(kernel));
  kernel.InstallHandler(SLOT_GMO, std::make_unique<PrintHandler>(kernel, std::make_unique<GraphicsHandler>(kernel)));
  kernel.InstallHandler(SLOT_HMO, std::make_unique<MouseHandler>(kernel));
  kernel.InstallHandler(SLOT_KMO, std::make_unique<KeyboardHandler>(kernel));
}
