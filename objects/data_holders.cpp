/*
 * Implements one class template for objects that hold a single text, compiled at the end for two
 * kinds. Init reads the record, and after that Receive dispatches each command to SetData,
 * Geometry or Paint. The text is a global handle owned by the object: SetData replaces it and the
 * destructor frees it. The view rectangle is derived from the page rectangle, so a zoom or a move
 * runs Geometry again.
 */
#include "objects/data_holders.h"

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "platform/draw_dc.h"
#include "platform/global_memory.h"

namespace {

// The label of an unnamed holder in design mode.
constexpr char kNoName[] = "<name>";
// Compared with p1 of CM_PAINT; in any other mode Paint returns before it draws.
constexpr Word kDesignMode = 2;

}  // namespace

template <int KIND>
std::span<const PropertyDesc<DataHolderObjectC<KIND>>> DataHolderObjectC<KIND>::PropertyTable() {
  using Self = DataHolderObjectC<KIND>;
  using P = Prop<Self>;
  using C = ObjectProps<Self>;
  static constexpr PropertyDesc<Self> kTable[] = {
      C::PageRect(), C::Type(), C::Pane(), C::Name(), C::Flags(), P::template Text<&Self::data>(TAG_DATA).Attr(),
  };
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

template <int KIND>
std::span<const std::uint16_t> DataHolderObjectC<KIND>::XmlOrder() {
  static constexpr std::uint16_t kOrder[] = {TAG_OBJECT_PANE, TAG_OBJECT_NAME, TAG_OBJECT_RECT,
                                             TAG_OBJECT_TYPE, TAG_OBJECT_FLAGS, TAG_DATA};
  return kOrder;
}

template <int KIND>
DataHolderObjectC<KIND>::~DataHolderObjectC() {
  if (data != 0) GmFree(data, HandleKind::Text);
}

template <int KIND>
void DataHolderObjectC<KIND>::Init(Word id, const InputRecord& record) {
  id_ = id;
  // The reader frees a text an earlier Init left before it takes the new one.
  this->ReadProperties(record);
  this->mouseWord = 0;
  Geometry();
}

// Needs id_ and pageRect to be set first: the view rectangle is computed from the one, and the
// repaint is requested under the other.
template <int KIND>
void DataHolderObjectC<KIND>::Geometry() {
  ZoomRect(&this->viewRect, &this->pageRect);
  RequestRepaint(id_, *this, REPAINT_PAINT);
}

// The two sources are tried in turn. When both are given, the handle is taken over first, then
// freed again in favour of the copy of the text.
template <int KIND>
void DataHolderObjectC<KIND>::SetData(Word handle, Word text) {
  // A handle is taken over only when it is a live text handle: anything else
  // (a number from form data, a stale id) leaves the held text as it is.
  if (handle != 0 && GmIsValid(static_cast<GlobalHandle>(handle), HandleKind::Text)) {
    // A caller may pass back the handle already held; without the comparison it would be freed and
    // then kept.
    if (data != 0 && data != static_cast<TextHandle>(handle)) GmFree(data, HandleKind::Text);
    data = static_cast<TextHandle>(handle);
  }
  if (text != 0) {
    // The copy is made before the old text is freed, so a pointer into the held text can still be
    // read.
    const TextHandle copy = StrToGlob(reinterpret_cast<const char*>(text));
    if (data != 0) GmFree(data, HandleKind::Text);
    data = copy;
  }
}

template <int KIND>
void DataHolderObjectC<KIND>::Paint(int mode, Dc& dc) {
  if (mode != kDesignMode || g_kernel == nullptr) return;
  const Rect32& r = this->viewRect;
  const PenHandle oldPen = dc.SelectPen(g_kernel->redPen);
  dc.MoveTo(r.left, r.top);
  dc.LineTo(r.right - 1, r.top);
  dc.LineTo(r.right - 1, r.bottom - 1);
  dc.LineTo(r.left, r.bottom - 1);
  dc.LineTo(r.left, r.top);
  dc.SelectPen(oldPen);
  const BkMode oldMode = dc.SetBkMode(BkMode::Transparent);
  const FontHandle oldFont = dc.SelectFont(g_kernel->labelFont);
  const ColorRef oldColour = dc.SetTextColor(NameColour());
  dc.TextOut(r.left, r.top, this->name[0] != '\0' ? this->name : kNoName);
  dc.SetTextColor(oldColour);
  dc.SelectFont(oldFont);
  dc.SetBkMode(oldMode);
}

template <int KIND>
Word DataHolderObjectC<KIND>::Receive(Word selfId, Word cmd, Word p1, Word p2, Word) {
  id_ = selfId;
  switch (cmd) {
    // The held handle stays owned here; the caller gets what GlobDup makes of it, or 0 without a
    // text.
    case CM_GETDATA: return data != 0 ? static_cast<Word>(GlobDup(data, 0, 0)) : 0;
    case CM_SETDATA:
      SetData(p1, p2);
      return RC_DONE;
    case CM_CANFOCUS: return 0;
    case CM_PAINT:
      if (p2 != 0) Paint(static_cast<int>(p1), *reinterpret_cast<Dc*>(p2));
      return RC_DONE;
    case CM_ZOOM:
      Geometry();
      return RC_DONE;
    case CM_GETPOS:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = this->pageRect;
      return RC_DONE;
    case CM_SETPOS:
      if (p2 == 0) return RC_DONE;
      // Has to run before pageRect changes, while the object still describes the place it is
      // leaving.
      InvalidateOldPlace(*this);
      this->pageRect = *reinterpret_cast<const Rect32*>(p2);
      Geometry();
      return RC_DONE;
    case CM_GETRECT:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = this->viewRect;
      return RC_DONE;
    case CM_GETFLAGS: return static_cast<Word>(this->flags);
    case CM_SETFLAGS:
      this->flags = static_cast<std::uint32_t>(p1);
      return RC_DONE;
    case CM_GETKIND: return KIND;
    default: return RC_DONE;
  }
}

// The member bodies exist only in this source file and the header declares these instances extern,
// so a further kind needs a line in both places.
template class DataHolderObjectC<DATAOBJECT>;
template class DataHolderObjectC<HIDDENDATA>;
