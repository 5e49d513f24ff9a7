#include "handlers/kernel_handlers.h"

#include <memory>

#include "handlers/command_handler.h"
#include "handlers/graphics_handler.h"
#include "kernel/kernel.h"

void InstallKernelHandlers(QKernelC& kernel) {
  kernel.InstallHandler(SLOT_CMO, std::make_unique<CommandHandler>(kernel));
  kernel.InstallHandler(SLOT_GMO, std::make_unique<GraphicsHandler>(kernel));
}
