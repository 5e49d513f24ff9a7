#pragma once
// What the form view does for the view commands, at its tick, on its
// activation and for its right-click menu, apart from the window itself:
// these steps act on the kernel, UiFlags, the document and the platform's
// message boxes, password prompt and desktop opener, so they run (and are
// tested) without a widget. The form view (form_view.h) calls them.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/bus_words.h"

class ViewWindow;
struct OpenUrlRequest;

// The help files in the program folder: the program's (F2, program help)
// and the forms' (F1 on a field, the help of the object under the mouse).
inline constexpr char PROGRAM_HELP_FILE[] = "quoll.hlp";
inline constexpr char FORM_HELP_FILE[] = "fachinfo.hlp";

// The question before a form opens a web address, and the warning after a
// change of a form that was sent in this run.
inline constexpr char MSG_ASK_OPEN_URL[] =
    "Von diesem Formular aus soll eine Webadresse aufgerufen werden. Darf QUOLL nun Ihren "
    "Internetbrowser öffnen um darin die vorgesehene Zielseite zu laden?";
inline constexpr char CAPTION_OPEN_URL[] = "Verbindung ins Web";
inline constexpr char MSG_SENT_FORM_CHANGED[] =
    "Sie haben das Formular geändert, der Ist-Zustand entspricht nicht mehr dem Abgesandten!";
inline constexpr char CAPTION_ATTENTION[] = "Achtung";
// The longest part of a web address the question shows.
inline constexpr std::size_t URL_SHOWN_MAX = 500;

// Opens a help file of the program folder through the desktop's opener when
// the file is there (a missing one is named in the status bar's message
// pane; one the opener refuses shows its message). Desktops have no help
// viewer that takes a topic number, so the file opens at its start.
void OpenHelp(const ViewWindow* owner, const char* file);
inline constexpr char STATUS_HELP_MISSING[] = "Die Hilfedatei %s ist nicht installiert.";

// VCMD_OPENURL: 0 without a request or address, else 1. An address that is
// not http or https is refused with the opener's message before anything is
// asked; otherwise the question shows the address below its text, and on
// Yes the desktop's browser opens it.
Word ViewOpenUrl(const ViewWindow* owner, const OpenUrlRequest* request);

// VCMD_PASSWORD: the password question; the answer (empty when cancelled,
// at most 127 characters) is left in the kernel's password text, which the
// asking object compares and wipes.
void ViewAskPassword(const ViewWindow* owner);

// VCMD_ACTIVATEOBJECT: CM_ACTION 1 to the form object id (an id that names
// no form object gets nothing). Answers 1.
Word ViewActivateObject(Word id);

// VCMD_PAGECHANGED: the page flags after the graphics handler switched
// pages (next, previous, the items of the first four pages: every existing
// page but the current one), "Seite %d" in status pane 2, the page list.
void ViewPageChanged();

// The view's steps after each kernel tick: while the form is modified,
// the clear-fields command and the document's modified flag, the once-only
// warning after a change of a form sent in this run, and the send stamp
// "SYS_SHA1" emptied; then the focused object's clipboard abilities into
// the Edit menu's state.
void ViewTickFollowUp(const ViewWindow* owner);

// The send procedure says that the form was sent successfully: the next
// change of the form shows the warning (once).
void NoteFormSent();

// The flags of the view's activation (true) or deactivation.
void ApplyViewActivation(bool active);

// The page list, when there is one (TREEMODE 2), repaints after a page
// change; the page list installs its repaint here (null: none).
void SetPageListRefresh(std::function<void()> refresh);
void RefreshPageList();

// What the right-click menu "Rmouse" offers at a click over the kernel's
// hover object: the clipboard items of a single-line field from its
// clipboard abilities, the page items from the page flags, and the help
// topic of a field, multi-line field or check box.
struct RmouseState {
  bool cut = false, copy = false, paste = false;
  bool nextPage = false, previousPage = false;
  std::int32_t helpId = 0;  // 0: none
  Word object = -1;         // the object under the mouse, -1 none
  bool Enabled(int commandId) const;
};
RmouseState ComputeRmouseState();

// ID_OBJECT_CUT, ID_OBJECT_COPY, ID_OBJECT_PASTE: CM_CLIPBOARD with mode
// (CLIP_CUT, CLIP_COPY, CLIP_PASTE) to the object of the last right click,
// when it still exists.
void ObjectClipboard(Word object, Word mode);
