#pragma once
// The kernel's command handler (H_CMO), graphics handler (H_GMO), mouse
// handler (H_HMO) and keyboard handler (H_KMO).
//
// The command and graphics handlers sit above the form files (they load and
// save forms), so the kernel library cannot create them itself: the
// application and the tests call InstallKernelHandlers once after
// constructing the kernel and before QKernelC::ConstructHandlers. From then
// on the kernel owns the handlers.
class QKernelC;

// Installs the command, graphics, mouse and keyboard handlers into the
// H_CMO, H_GMO, H_HMO and H_KMO slots of kernel, replacing whatever handler
// each slot held. H_GMO is the graphics handler inside the printing
// (handlers/print_handler.h), which takes the three print commands.
void InstallKernelHandlers(QKernelC& kernel);
