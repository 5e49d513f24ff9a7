/*
 * Keeps the one process-wide services pointer; SetServices returns the previous one for restoring
 * and deletes nothing.
 */
#include "shell/shell_services.h"

namespace {
ShellServices* g_services = nullptr;
}

ShellServices* Services() { return g_services; }

ShellServices* SetServices(ShellServices* services) {
  ShellServices* previous = g_services;
  g_services = services;
  return previous;
}
