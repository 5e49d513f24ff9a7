#pragma once
// The kernel's command handler (H_CMO) and graphics handler (H_GMO).
//
// They sit above the form files (they load and save forms), so the kernel
// library cannot create them itself: the application and the tests call
// InstallKernelHandlers once after constructing the kernel and before
// QKernelC::ConstructHandlers. From then on the kernel owns both handlers.
class QKernelC;

// Installs the command handler into the H_CMO slot and the graphics handler
// into the H_GMO slot of kernel, replacing whatever handler the slot held.
void InstallKernelHandlers(QKernelC& kernel);
