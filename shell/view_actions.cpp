/*
 * Turns view commands, kernel ticks and page or activation changes into kernel commands, message
 * boxes and values in g_uiFlags. Data mostly flows one way: the kernel's page, modified and
 * clipboard state is read, and the enable flags are set from it. ComputeRmouseState later combines
 * the page flags with fresh answers from the object under the mouse, so its page items are only as
 * current as the last ViewPageChanged or ApplyViewActivation. Work that needs the kernel is
 * skipped while g_kernel is null.
 */
#include "shell/view_actions.h"

#include <cstdio>
#include <string>
#include <utility>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/form_object.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "objects/object_common.h"
#include "platform/desktop.h"
#include "platform/password_prompt.h"
#include "platform/user_interface.h"
#include "platform/view_window.h"
#include "shell/command_ids.h"
#include "shell/document.h"
#include "shell/shell_services.h"
#include "shell/shell_texts.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"

namespace {

// The function-local static is built at first use, so a repaint can be installed at any time;
// until then the function is empty.
std::function<void()>& PageListRefresh() {
  static std::function<void()> refresh;
  return refresh;
}

// Pages outside 0 to 3 are ignored, which keeps the write inside the four-element pageItemEnabled.
void SetPageItem(std::int32_t page, std::int32_t enabled) {
  if (page >= 0 && page < 4) g_uiFlags.pageItemEnabled[page] = enabled;
}

// Next and previous as the current page and the highest page give them.
void PageNeighbourFlags() {
  // Pages count from 0: with pages 0 to 2 and page 2 current, 2 > 2 is false, so next is off and
  // previous is on.
  g_uiFlags.hasNextPage = HighestPage() > g_kernel->currentPage;
  g_uiFlags.hasPrevPage = g_kernel->currentPage != 0;
}

// A help topic as an object answers it; the shared answers of an object
// that keeps no topic are none.
std::int32_t HelpTopic(Word answer) {
  // These codes share the return channel with real topic numbers, so they are mapped to 0 before
  // the cast; otherwise one could pass for a topic.
  if (answer == RC_DONE || answer == RC_UNKNOWN || answer == ID_NONE) return 0;
  return static_cast<std::int32_t>(answer);
}

}  // namespace

void OpenHelp(const ViewWindow* owner, const char* file) {
  std::string path;
  // Only a missing file is handled here; every other outcome goes on to OpenDocument, which deals
  // with it.
  if (CheckDocument(file, &path) == OpenCheck::Missing) {
    if (ShellServices* services = Services()) {
      char text[128];
      std::snprintf(text, sizeof text, STATUS_HELP_MISSING, file);
      services->SetStatusPane(0, text);
    }
    return;
  }
  OpenDocument(owner, file);
}

Word ViewOpenUrl(const ViewWindow* owner, const OpenUrlRequest* request) {
  if (request == nullptr || request->address == nullptr || request->address[0] == '\0') return 0;
  const std::string address = request->address;
  // An address the opener would refuse is refused before the user is asked
  // to agree to it.
  std::string url;
  const OpenCheck check = CheckWebAddress(address, &url);
  if (check != OpenCheck::Ok) {
    Ui().MessageBox(owner, OpenRefusalText(check, address), OPEN_WEB_CAPTION, MB_OK | MB_ICONSTOP);
    return 1;
  }
  // The user decides knowing where the form wants to go.
  std::string shown = address;
  // Trims blanks and tabs for display only. The check above has to come first: for blanks alone,
  // first would be npos and substr would throw.
  const std::size_t first = shown.find_first_not_of(" \t");
  const std::size_t last = shown.find_last_not_of(" \t");
  shown = shown.substr(first, last - first + 1);
  // An address of 600 characters is shown as its first 500 plus three dots.
  if (shown.size() > URL_SHOWN_MAX) shown = shown.substr(0, URL_SHOWN_MAX) + "...";
  const std::string question = std::string(MSG_ASK_OPEN_URL) + "\n\n" + shown;
  // The opener gets the full address, not the trimmed or shortened text of the question.
  if (Ui().MessageBox(owner, question, CAPTION_OPEN_URL, MB_YESNO) == IDYES) OpenWebAddress(owner, address);
  return 1;
}

void ViewAskPassword(const ViewWindow* owner) {
  if (g_kernel == nullptr) return;
  AskPassword(owner, g_kernel->password, sizeof g_kernel->password);
}

Word ViewActivateObject(Word id) {
  // Only a form object: the id comes from form data, and handler ids are no
  // objects to activate.
  if (g_kernel != nullptr && id >= 0 && id <= g_kernel->highestId && g_kernel->Object(id) != nullptr) {
    SendCommand(SENDER_SHELL, id, CM_ACTION, 1, 0, 0);
  }
  return 1;
}

void ViewPageChanged() {
  if (g_kernel == nullptr) return;
  PageNeighbourFlags();
  const std::int32_t highest = HighestPage();
  for (std::int32_t page = 0; page < 4; ++page) {
    // With highest page 2 and page 1 current, the four items become 1, 0, 1, 0.
    SetPageItem(page, page <= highest && page != g_kernel->currentPage ? 1 : 0);
  }
  if (ShellServices* services = Services()) {
    char text[32];
    std::snprintf(text, sizeof text, STATUS_PAGE_FORMAT, g_kernel->currentPage + 1);
    services->SetStatusPane(2, text);
  }
  RefreshPageList();
}

void ViewTickFollowUp(const ViewWindow* owner) {
  if (g_kernel == nullptr) return;
  if (g_kernel->modified) {
    g_uiFlags.canClearFields = 1;
    if (g_document != nullptr) g_document->SetModifiedFlag(true);
    // Both flags count: a form must have been sent, and formJustOpened must be 0, or the change
    // passes without a warning.
    if (g_uiFlags.sendStampPresent && !g_uiFlags.formJustOpened) {
      g_uiFlags.sendStampPresent = 0;  // before the box: a tick during it shows none
      Ui().MessageBox(owner, MSG_SENT_FORM_CHANGED, CAPTION_ATTENTION, MB_OK | MB_ICONEXCLAMATION);
    }
    // Emptying the stamp drops the stamp field's selection, and with it the
    // kernel's edit abilities, which belong to the focused object: they are
    // kept unless the stamp field is the focused one.
    const std::int32_t cut = g_kernel->canCut, copy = g_kernel->canCopy, paste = g_kernel->canPaste;
    SendNamedCommand(SENDER_SHELL, SEND_STAMP_OBJECT, CM_SETDATA, 0, reinterpret_cast<Word>(""), 0);
    const FormObjectC* focused = g_kernel->Object(g_kernel->focusId);
    if (focused == nullptr || std::string(focused->name) != SEND_STAMP_OBJECT) {
      g_kernel->canCut = cut;
      g_kernel->canCopy = copy;
      g_kernel->canPaste = paste;
    }
  }
  // Copied after the restore above, so the menu never takes over abilities lost by emptying the
  // stamp. This also runs on ticks where the form is unmodified.
  g_uiFlags.focusCanCut = g_kernel->canCut;
  g_uiFlags.focusCanPaste = g_kernel->canPaste;
  g_uiFlags.focusCanCopy = g_kernel->canCopy;
}

// Clearing formJustOpened matters as much as setting the stamp flag, because ViewTickFollowUp
// warns only while it is 0.
void NoteFormSent() {
  g_uiFlags.sendStampPresent = 1;
  g_uiFlags.formJustOpened = 0;
}

void ApplyViewActivation(bool active) {
  if (!active) {
    g_uiFlags.canZoomReset = g_uiFlags.canZoomIn = g_uiFlags.canZoomOut = 0;
    g_uiFlags.hasPrevPage = g_uiFlags.hasNextPage = g_uiFlags.notAtOrigin = 0;
    return;
  }
  // Reset is offered at any zoom other than exactly 100; zooming out is still offered at exactly
  // 50 but not below it.
  g_uiFlags.canZoomReset = g_shared.zoom != 100.0f;
  g_uiFlags.canZoomOut = g_shared.zoom >= 50.0f;
  g_uiFlags.canZoomIn = 1;
  if (g_kernel != nullptr) PageNeighbourFlags();
}

void SetPageListRefresh(std::function<void()> refresh) { PageListRefresh() = std::move(refresh); }

void RefreshPageList() {
  // The function is tested before the call because calling an empty std::function throws.
  if (g_start.treeMode == TREEMODE_PAGELIST && PageListRefresh()) PageListRefresh()();
}

bool RmouseState::Enabled(int commandId) const {
  switch (commandId) {
    case ID_OBJECT_CUT: return cut;
    case ID_OBJECT_COPY: return copy;
    case ID_OBJECT_PASTE: return paste;
    case ID_PAGE_NEXT: return nextPage;
    case ID_PAGE_PREVIOUS: return previousPage;
    default: return false;
  }
}

RmouseState ComputeRmouseState() {
  RmouseState state;
  // The page items are filled first so that they survive the early returns below, when there is no
  // kernel or no object under the mouse.
  state.nextPage = g_uiFlags.hasNextPage != 0;
  state.previousPage = g_uiFlags.hasPrevPage != 0;
  if (g_kernel == nullptr) return state;
  const Word hover = g_kernel->hoverId;
  const FormObjectC* object = g_kernel->Object(hover);
  if (object == nullptr) return state;
  state.object = hover;
  if (object->kind == CHECKBOX || object->kind == FIELD || object->kind == MLFIELD) {
    state.helpId = HelpTopic(SendCommand(SENDER_SHELL, hover, CM_GETPROPERTY, TAG_HELPID, 0, 0));
  }
  if (object->kind == FIELD) {
    const Word caps = SendCommand(SENDER_SHELL, hover, CM_GETCLIPCAPS, 0, 0, 0);
    // These two answers are codes, not capability masks, so they are sorted out before any bit is
    // tested; the clipboard items then stay off.
    if (caps != RC_UNKNOWN && caps != ID_NONE) {
      state.copy = (caps & CLIP_COPY) != 0;
      state.cut = (caps & CLIP_CUT) != 0;
      state.paste = (caps & CLIP_PASTE) != 0;
    }
  }
  return state;
}

void ObjectClipboard(Word object, Word mode) {
  if (g_kernel != nullptr && g_kernel->Object(object) != nullptr) {
    SendCommand(SENDER_SHELL, object, CM_CLIPBOARD, mode, 0, 0);
  }
}
