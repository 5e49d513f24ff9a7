#pragma once
// Small helpers the command and graphics handlers share.
#include "foundation/trace.h"
#include "foundation/words.h"
#include "handlers/command_handler.h"

class QKernelC;
class ViewWindow;

// The kernel's view window, or nullptr while there is none (a kernel without
// a view: tests, benchmarks). Every view call of the handlers goes through it.
ViewWindow* KernelView(const QKernelC& kernel);

// Sends a view command when there is a view; answers its answer, else 0.
Word SendToView(const QKernelC& kernel, int id, Word param);
// Posts a view command when there is a view; false when none took it.
bool PostToView(const QKernelC& kernel, int id, Word param);

// The automatic focus of a load or page switch: the first object, by id, of
// the current page that answers CM_CANFOCUS (sent by `sender`) with non-zero
// gets CM_TAKEFOCUS posted and the view VCMD_FOCUSCHANGED with its id.
// Answers the id, or ID_NONE when no object of the page takes the focus.
Word FocusFirstOnPage(QKernelC& kernel, Word sender);

// Empties the object's slot and deletes the object (nothing for an empty
// slot) through the factory's ReleaseObjectSlot: the slot is emptied first,
// so commands sent while the object is being deleted find no receiver.
void RemoveObject(QKernelC& kernel, Word id);
// CM_DESTRUCT (sent by `sender`) to the object, then RemoveObject.
void DestroyObject(QKernelC& kernel, Word sender, Word id);

// The picture-cache reset installed with SetPictureCacheReset, or nullptr.
PictureCacheReset InstalledPictureCacheReset();

// A trace point of the command handler: its lines name the source unit H_CMO.
#define CMO_TRACE(message) TracePoint((message), "H_CMO", __LINE__)
