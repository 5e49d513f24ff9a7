// Commands of the command handler about single objects and the object
// table: delete, positions, flags, searches, value relays, activation, and
// window commands to the view.
#include <cstdint>

#include "foundation/text_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "handlers/command_handler.h"
#include "handlers/handler_support.h"
#include "kernel/kernel.h"
#include "platform/view_window.h"

namespace {

// The object of an id from 0 to highestId, or nullptr.
FormObjectC* ObjectUpToHighest(const QKernelC& k, Word id) {
  return (id >= 0 && id <= k.highestId) ? k.Object(id) : nullptr;
}

bool InRange(const QKernelC& k, Word id) { return id >= 0 && id <= k.highestId; }

}  // namespace

Word CommandHandler::DeleteObject(Word id, Word p2) {
  if (k_.Object(id) == nullptr) return -1;
  SendCommand(H_CMO(), id, CM_DESTRUCT, 0, 0, 0);
  SendCommand(H_CMO(), H_HMO(), CM_RESET, 0, 0, 0);
  RemoveObject(k_, id);
  if (ViewWindow* view = KernelView(k_)) view->Invalidate(true);
  if (p2 == 0) SendCommand(H_CMO(), H_GMO(), CM_UPDATE, 0, 0, 0);
  return RC_DONE;
}

Word CommandHandler::GetPos(Word id, Word p2) {
  const FormObjectC* object = ObjectUpToHighest(k_, id);
  if (object == nullptr || p2 == 0) return -1;
  *reinterpret_cast<Rect32*>(p2) = object->viewRect;
  return 1;
}

Word CommandHandler::ValueChanged(Word kind, Word linkId, Word text) {
  const Word sender = k_.lastSender;
  k_.relaying = 1;
  for (Word id = 0; id <= k_.highestId; ++id) {
    const FormObjectC* object = k_.Object(id);
    if (object == nullptr || id == sender || object->kind != kind) continue;
    SendCommand(H_CMO(), id, CM_VALUECHANGED, linkId, text, 0);
  }
  k_.relaying = 0;
  return RC_DONE;
}

Word CommandHandler::Activate(Word on) {
  for (Word id = 0; id <= k_.highestId; ++id) {
    if (k_.Object(id) != nullptr) SendCommand(H_CMO(), id, CM_ACTIVATE, on, 0, 0);
  }
  if (k_.designMode) SendCommand(H_CMO(), H_EMO(), CM_ACTIVATE, on, 0, 0);
  return RC_DONE;
}

Word CommandHandler::GetCurDir(Word p2) {
  if (p2 == 0) return 0;
  StrCopyBounded(reinterpret_cast<char*>(p2), g_shared.formsFolder, FOLDER_SIZE);
  return RC_DONE;
}

Word CommandHandler::PostViewCommand(Word id, Word param) {
  PostToView(k_, static_cast<int>(id), param);
  return RC_DONE;
}

Word CommandHandler::GetKind(Word id) {
  const FormObjectC* object = k_.Object(id);
  return object != nullptr ? object->kind : ID_NONE;
}

Word CommandHandler::InsertSpace(Word distance, Word y) {
  for (Word id = 0; id <= k_.highestId; ++id) {
    const FormObjectC* object = k_.Object(id);
    if (object == nullptr || object->page != k_.currentPage || (object->flags & OBJF_HIDDEN)) continue;
    Rect32 rect{};
    SendCommand(H_EMO(), id, CM_GETPOS, 0, reinterpret_cast<Word>(&rect), 0);
    if (static_cast<std::uint32_t>(rect.top) < static_cast<std::uint32_t>(y)) continue;
    rect.top += static_cast<std::int32_t>(distance);
    rect.bottom += static_cast<std::int32_t>(distance);
    SendCommand(H_EMO(), id, CM_SETPOS, 0, reinterpret_cast<Word>(&rect), 0);
  }
  return RC_DONE;
}

Word CommandHandler::FindByKind(Word first, Word kind, Word anyPage) {
  if (first < 0) return ID_NONE;
  for (Word id = first; id <= k_.highestId; ++id) {
    const FormObjectC* object = k_.Object(id);
    if (object == nullptr || object->kind != kind) continue;
    if (anyPage != 0 || object->page == k_.currentPage) return id;
  }
  return ID_NONE;
}

// View rectangles are positions on the page shown, so the search keeps to
// the current page.
Word CommandHandler::FindByY(Word first, Word yFrom, Word yTo) {
  if (first < 0) return ID_NONE;
  const auto from = static_cast<std::uint32_t>(yFrom);
  const auto to = static_cast<std::uint32_t>(yTo);
  for (Word id = first; id <= k_.highestId; ++id) {
    const FormObjectC* object = k_.Object(id);
    if (object == nullptr || (object->flags & OBJF_HIDDEN) || object->page != k_.currentPage) continue;
    const auto top = static_cast<std::uint32_t>(object->viewRect.top);
    if (top >= from && top < to) return id;
  }
  return ID_NONE;
}

Word CommandHandler::SetHidden(Word id, Word on) {
  if (!InRange(k_, id)) return -1;
  if (FormObjectC* object = k_.Object(id)) {
    if (on != 0) {
      object->flags |= OBJF_HIDDEN;
    } else {
      object->flags &= ~OBJF_HIDDEN;
    }
  }
  return RC_DONE;
}

Word CommandHandler::OffsetObject(Word id, Word dy) {
  if (!InRange(k_, id)) return -1;
  if (FormObjectC* object = k_.Object(id)) {
    // A distance from form data may be any word: the sum is held in range.
    auto shifted = [dy](std::int32_t v) {
      const std::int64_t sum = std::int64_t{v} + static_cast<std::int64_t>(static_cast<std::int32_t>(dy));
      return static_cast<std::int32_t>(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum);
    };
    object->viewRect.top = shifted(object->viewRect.top);
    object->viewRect.bottom = shifted(object->viewRect.bottom);
  }
  return RC_DONE;
}

Word CommandHandler::ClearMarks() {
  for (Word id = 0; id <= k_.highestId; ++id) {
    if (FormObjectC* object = k_.Object(id)) object->flags &= ~OBJF_MARK;
  }
  return RC_DONE;
}
