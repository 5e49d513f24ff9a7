/*
 * Runs a small clickable icon as an object on the command bus. Init reads the record, corrects the
 * type and sets the geometry; Receive then answers commands one by one and hands mouse and paint
 * work to the private methods. pageRect is the source of the position and viewRect is derived from
 * it, so a change of place or zoom has to recompute the view. The object owns the text handle in
 * data and frees it when it is replaced, reloaded or destroyed.
 */
#include "objects/info_button.h"

#include <cstdint>
#include <cstring>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/draw_dc.h"
#include "platform/global_memory.h"
#include "platform/info_box.h"

namespace {

constexpr std::uint16_t kTagData = 6;
constexpr Word kFirstCommand = CM_GETDATA;  // commands outside these answer RC_DONE
constexpr Word kLastCommand = CM_GETKIND;

}  // namespace

std::span<const PropertyDesc<InfoObjectC>> InfoObjectC::PropertyTable() {
  using P = Prop<InfoObjectC>;
  using C = ObjectProps<InfoObjectC>;
  static constexpr PropertyDesc<InfoObjectC> kTable[] = {
      C::PageRect(), C::Type(), C::Pane(), C::Name(), C::Flags(),
      P::Text<&InfoObjectC::data>(kTagData).Attr(),
      P::Hook<&InfoObjectC::LowerOldType>(),
  };
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

std::span<const std::uint16_t> InfoObjectC::XmlOrder() {
  static constexpr std::uint16_t kOrder[] = {
      TAG_OBJECT_PANE, TAG_OBJECT_NAME, TAG_OBJECT_RECT, TAG_OBJECT_TYPE, TAG_OBJECT_FLAGS, kTagData,
  };
  return kOrder;
}

InfoObjectC::~InfoObjectC() {
  if (data != 0) GlobFreeCounted(data);
}

std::string InfoObjectC::Text() const { return HandleText(data); }

// Reading a record of the old format only: its types count from 1. The type
// is a 32-bit word, so an old type 0 becomes the largest word, which Init
// takes as 1.
void InfoObjectC::LowerOldType(RecordCodec& codec) {
  if (!codec.Reading() || !codec.Input().OldFormat()) return;
  // The unsigned subtraction wraps with a defined result: an old 1 becomes 0, an old 3 becomes 2,
  // and an old 0 becomes 0xFFFFFFFF, stored as -1.
  type = static_cast<std::int32_t>(static_cast<std::uint32_t>(type) - 1u);
}

// Keeps only the left and top of pageRect, so a record or caller cannot resize the icon: left 100
// gives right 114. Call it after each change of pageRect, otherwise viewRect is stale.
void InfoObjectC::MakeIconSize() {
  pageRect.right = AddHeld(pageRect.left, INFO_SIZE);
  pageRect.bottom = AddHeld(pageRect.top, INFO_SIZE);
  ZoomRect(&viewRect, &pageRect);
}

void InfoObjectC::Init(Word id, const InputRecord& record) {
  id_ = id;
  // The old text is freed before the record is read, because reading may overwrite the handle. The
  // zero keeps a record without a text from leaving a freed handle behind.
  if (data != 0) {
    GlobFreeCounted(data);
    data = 0;
  }
  ReadProperties(record);
  // The unsigned comparison also catches negative types: -1 reads as 4294967295, is above 2 and
  // becomes 1.
  if (static_cast<std::uint32_t>(type) > static_cast<std::uint32_t>(INFO_TYPE_MAX)) type = 1;
  MakeIconSize();
  pressed = 0;
  repaintFlags = 0;
  mouseWord = INFO_MOUSE_WORD;
  RequestRepaint(id_, *this, REPAINT_PAINT);
}

void InfoObjectC::Paint(int mode, Dc& dc) {
  // The icon is never printed.
  if (mode == PAINT_PRINTER || g_kernel == nullptr) return;
  const DiversCell cell = DiversInfoCell(type, pressed != 0);
  const BkMode oldMode = dc.SetBkMode(BkMode::Transparent);
  BlitBitmap(dc, g_kernel->diversBitmap, viewRect, cell.x, cell.y, cell.w, cell.h);
  dc.SetBkMode(oldMode);
}

void InfoObjectC::Mouse(Word event) {
  RequestRepaint(id_, *this, REPAINT_PAINT);
  if (event == MEV_LBUTTONDOWN) {
    pressed = 1;
  } else if (event == MEV_LBUTTONUP) {
    // Released before the box opens, so a paint that happens meanwhile finds the normal icon.
    pressed = 0;
    if (type < INFO_SILENT) {
      const ViewWindow* owner = ViewOf(*this);
      ShowInfoText(owner, Text());
    }
  }
}

Word InfoObjectC::Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) {
  (void)p3;
  id_ = selfId;
  if (cmd < kFirstCommand || cmd > kLastCommand) return RC_DONE;
  switch (cmd) {
    case CM_GETDATA:
      // The caller gets a duplicate, so freeing it leaves the object's own text intact.
      return data != 0 ? static_cast<Word>(GlobDup(data, GMEM_MOVEABLE | GMEM_ZEROINIT, 0)) : 0;
    case CM_SETDATA:
      // Ownership of p1 passes to the object. Setting the handle it already holds must not free
      // it, or data would name freed memory; p1 0 just clears the text.
      if (data != 0 && data != static_cast<TextHandle>(p1)) GlobFreeCounted(data);
      data = static_cast<TextHandle>(p1);
      return RC_DONE;
    case CM_CANFOCUS: return 0;
    case CM_MOUSE:
      Mouse(p1);
      return RC_DONE;
    case CM_PAINT:
      if (p2 != 0) Paint(static_cast<int>(p1), *reinterpret_cast<Dc*>(p2));
      return RC_DONE;
    case CM_ZOOM: ZoomRect(&viewRect, &pageRect); return RC_DONE;
    case CM_GETPOS:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = pageRect;
      return RC_DONE;
    case CM_SETPOS:
      if (p2 == 0) return RC_DONE;
      // Must run before pageRect changes, while the object still holds the old place.
      InvalidateOldPlace(*this);
      pageRect = *reinterpret_cast<const Rect32*>(p2);
      MakeIconSize();
      RequestRepaint(id_, *this, REPAINT_PAINT);
      return RC_DONE;
    case CM_GETRECT:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = viewRect;
      return RC_DONE;
    case CM_GETFLAGS: return static_cast<Word>(flags);
    case CM_SETFLAGS: flags = static_cast<std::uint32_t>(p1); return 0;
    case CM_GETKIND: return INFO;
    default: return RC_DONE;
  }
}
