/*
 * Keeps one static text: its handle, its place on the page and its visibility. Init reads the
 * record and settles font, type and size; Geometry then derives viewRect from pageRect and Repaint
 * asks for a redraw, the same pair that runs after a zoom or a move. Receive is the entry for
 * commands and leads to Paint, SetData, FitHeight and GlobVarReplace, which share data, pageRect
 * and viewRect. The object owns the handle in data, so the old one is freed whenever another takes
 * its place. Commands take effect on state that Init has prepared.
 */
#include "objects/text_object.h"

#include <cstdint>
#include <cstring>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/draw_text_wrap.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/draw_dc.h"
#include "platform/global_memory.h"

namespace {

constexpr std::uint16_t kTagData = 6;

}  // namespace

std::span<const PropertyDesc<TextObjectC>> TextObjectC::PropertyTable() {
  using P = Prop<TextObjectC>;
  using C = ObjectProps<TextObjectC>;
  static constexpr PropertyDesc<TextObjectC> kTable[] = {
      C::PageRect(),
      C::Type(),
      C::Pane(),
      C::Name(),
      C::Flags(),
      P::Text<&TextObjectC::data>(kTagData).Attr(),
      P::S4<&TextObjectC::font>(TAG_FONT, 0).Range(0, FONT_LIST_MAX - 1).Attr(),
      P::String<&TextObjectC::varimp>(TAG_VARIMP).Attr(),
  };
  // A tag used twice in the table stops the build here.
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

std::span<const std::uint16_t> TextObjectC::XmlOrder() {
  // This order is separate from the table's: pane and name lead here, while the table starts with
  // the page rect.
  static constexpr std::uint16_t kOrder[] = {
      TAG_OBJECT_PANE, TAG_OBJECT_NAME, TAG_OBJECT_RECT, TAG_OBJECT_TYPE,
      TAG_OBJECT_FLAGS, kTagData,       TAG_FONT,        TAG_VARIMP,
  };
  return kOrder;
}

TextObjectC::~TextObjectC() {
  if (data != 0) GlobFreeCounted(data);
}

std::string TextObjectC::Text() const { return HandleText(data); }

// Types are compared as the unsigned words the record stores: a negative
// number is a large one and draws as type 0.
std::int32_t TextObjectC::Renderer() const {
  // Type 9 or -1 (4294967295 as unsigned) exceeds 7 and draws as 0; 7 itself passes.
  return static_cast<std::uint32_t>(type) > static_cast<std::uint32_t>(TEXT_TYPE_MAX) ? TEXT_LEFT : type;
}

void TextObjectC::Init(Word id, const InputRecord& record) {
  id_ = id;
  // Init can run again on an object that already holds a text. The handle is freed and zeroed
  // before the record is read, so a record without a text can't leave a freed handle for the
  // destructor to free again.
  if (data != 0) {
    GlobFreeCounted(data);
    data = 0;
  }
  ReadProperties(record);
  font = ClampedFont(font);
  CutText(varimp, sizeof varimp, sizeof varimp - 1);
  // An example at double zoom: top and bottom are both 100 and the font table says 32, which is 16
  // in page units, so bottom becomes 116. The font must be clamped before this lookup.
  if (pageRect.top == pageRect.bottom) {
    // The font table holds zoomed heights; the page rect wants page units.
    Rect32 height{0, 0, 0, FontHeight(font)};
    UnzoomRect(&height, &height);
    pageRect.bottom = AddHeld(pageRect.top, height.bottom);
  }
  shown = (flags & OBJF_ENABLED) != 0 ? 1 : 0;
  repaintFlags = 0;
  // The repaint word is chosen once from the flags. With OBJF_ERASE, Paint draws no background
  // rectangle of its own.
  repaintMode = (flags & OBJF_ERASE) != 0 ? REPAINT_PAINT_ERASE : TEXT_REPAINT;
  if (static_cast<std::uint32_t>(type) > static_cast<std::uint32_t>(TEXT_TYPE_MAX)) type = TEXT_LEFT;
  mouseWord = 0;
  // Needs the final type, font and page rect, so it follows all the corrections above; the repaint
  // then works with the new view rect.
  Geometry();
  Repaint();
}

void TextObjectC::Geometry() {
  ZoomRect(&viewRect, &pageRect);
  const std::int32_t r = Renderer();
  // Vertical types drop the zoomed width for one line of text: with a font height of 20, right is
  // left + 24, which leaves 2 units on each side of the glyphs. Top and bottom stay as zoomed.
  if (r >= TEXT_UP && r <= TEXT_DOWN + 1) viewRect.right = AddHeld(viewRect.left, FontHeight(font) + 4);
}

void TextObjectC::Repaint() { RequestRepaint(id_, *this, repaintMode); }

void TextObjectC::ReplaceData(TextHandle handle) {
  // Being handed the handle it already holds must not free it, since data would then name freed
  // memory.
  if (data != 0 && data != handle) GlobFreeCounted(data);
  data = handle;
}

void TextObjectC::SetData(Word handle, Word textPointer) {
  // The object takes the handle over and will free it later. If a text pointer comes too, the
  // pointer wins: the handle stored here is freed again by the second ReplaceData. With both 0 the
  // old text stays and is only repainted and stored.
  if (handle != 0) ReplaceData(static_cast<TextHandle>(handle));
  if (textPointer != 0) ReplaceData(StrToGlob(reinterpret_cast<const char*>(textPointer)));
  Repaint();
  if (!Relaying()) {
    const std::string text = Text();
    StoreValue(id_, flags, name, text.c_str());
  }
}

// CM_ACTION 4: the height the text takes when it is wrapped as types 0 to 2
// wrap it, whatever the type; the width stays.
Word TextObjectC::FitHeight() {
  // The old place is cleared first: a text that gets shorter leaves nothing behind.
  InvalidateOldPlace(*this);
  // Zooms the page rect afresh instead of calling Geometry, which would narrow types 3 to 6 to one
  // line; the wrap is thus measured over the full page width.
  ZoomRect(&viewRect, &pageRect);
  const std::string text = Text();
  Rect32 fit = viewRect;
  // Masking with 3 keeps only the alignment bits of the type, so 5 measures as 1 (centred) and 7
  // as 3. Alignment moves lines sideways and does not change the wrapped height.
  MeasureTextWithSlot(font, text.c_str(), -1, &fit,
                      (static_cast<unsigned>(type) & 3u) | DT_WORDBREAK | DT_NOPREFIX);
  // The difference is taken in 64 bits and made positive, so a measured rect whose bottom lies
  // above its top still gives a usable height.
  const std::int64_t height = static_cast<std::int64_t>(fit.bottom) - fit.top;
  viewRect.bottom = AddHeld(viewRect.top, height < 0 ? -height : height);
  UnzoomRect(&pageRect, &viewRect);
  Rect32 page = pageRect;
  // The new place goes through the object's own CM_SETPOS, which rebuilds viewRect with Geometry,
  // giving vertical types their narrow width back, and repaints. A local copy is passed because
  // the handler assigns to pageRect.
  SendCommand(id_, id_, CM_SETPOS, 0, reinterpret_cast<Word>(&page), 0);
  return static_cast<Word>(static_cast<std::int64_t>(pageRect.bottom) - pageRect.top);
}

void TextObjectC::GlobVarReplace() {
  if ((flags & OBJF_VARIMPORT) == 0 || g_kernel == nullptr) return;
  if (name[0] != '\0') {
    // First source: the stored value under the object's own name. Neither 0 nor RC_UNKNOWN is a
    // handle to copy, and in both cases the present text stays.
    const Word handle = SendCommand(id_, H_RMO(), CM_GETVAR, reinterpret_cast<Word>(name), 0, 0);
    if (handle != 0 && handle != RC_UNKNOWN) {
      // The store keeps its handle; the text gets a copy.
      const TextHandle copy = GlobDup(static_cast<GlobalHandle>(handle), GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
      if (copy != 0) {
        ReplaceData(copy);
        Repaint();
      }
    }
  }
  // Second source: the varimp text with its variables expanded. It runs after the lookup by name,
  // so it wins when both deliver a text. A handle of 0 keeps what is there.
  if (varimp[0] != '\0') {
    ObjectWorkText expanded;
    ExpandVariables(id_, varimp, expanded.text, sizeof expanded.text);
    const TextHandle handle = StrToGlob(expanded.text);
    if (handle != 0) {
      ReplaceData(handle);
      Repaint();
    }
  }
}

void TextObjectC::Paint(int mode, Dc& dc) {
  // The printer needs OBJF_PRINT, the screen is barred by OBJF_NOSCREEN, and a hidden text is
  // still drawn in design mode so that it can be seen there.
  if (mode == PAINT_PRINTER && (flags & OBJF_PRINT) == 0) return;
  if (mode == PAINT_SCREEN && (flags & OBJF_NOSCREEN) != 0) return;
  if (mode != PAINT_DESIGN && shown == 0) return;
  QKernelC* k = g_kernel;
  if (k == nullptr) return;
  // The old mode, font and colour are kept and put back at the end, because the device context
  // belongs to the caller. The early returns all come before this point.
  const BkMode oldMode = dc.SetBkMode(BkMode::Transparent);
  const FontHandle oldFont = dc.SelectFont(FontOf(font));
  const ColorRef oldColour = dc.SetTextColor(FontColour(font));
  // The form's background is painted on screen and in design only; a printout gets the bare text.
  const bool background = (flags & OBJF_ERASE) == 0 && (mode == PAINT_SCREEN || mode == PAINT_DESIGN);
  PenHandle oldPen;
  BrushHandle oldBrush;
  if (background) {
    oldBrush = dc.SelectBrush(k->formBrush);
    oldPen = dc.SelectPen(k->formPen);
    dc.Rectangle(viewRect.left, viewRect.top, viewRect.right, viewRect.bottom);
  }
  const std::string text = Text();
  // The run for vertical text leaves 2 units at each end: a view height of 100 gives 96.
  const std::int32_t length = AddHeld(static_cast<std::int64_t>(viewRect.bottom) - viewRect.top, -4);
  switch (Renderer()) {
    case TEXT_LEFT:
    case TEXT_CENTRED:
    case TEXT_RIGHT: {
      Rect32 box = viewRect;
      // Renderers 0, 1 and 2 equal DT_LEFT, DT_CENTER and DT_RIGHT, so the number itself serves as
      // the alignment flag.
      DrawTextWithSlot(dc, font, text.c_str(), -1, &box,
                       static_cast<unsigned>(Renderer()) | DT_WORDBREAK | DT_NOPREFIX);
      break;
    }
    case TEXT_UP:
    case TEXT_UP + 1:
      TextOutFittedBottomUp(dc, AddHeld(viewRect.left, 2), AddHeld(viewRect.bottom, -2), length, font, text.c_str(), 0);
      break;
    case TEXT_DOWN:
    case TEXT_DOWN + 1:
      TextOutFittedTopDown(dc, AddHeld(viewRect.left, FontHeight(font) + 2), AddHeld(viewRect.top, 2), length, font,
                           text.c_str(), 0);
      break;
    case TEXT_JUSTIFIED: DrawTextJustified(dc, viewRect, font, text.c_str()); break;
    default: break;
  }
  if (background) {
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
  }
  dc.SetTextColor(oldColour);
  dc.SelectFont(oldFont);
  dc.SetBkMode(oldMode);
  // The design extras are left to the default handler, after the context has its old state back.
  if (mode == PAINT_DESIGN) {
    DefaultCommandHandler(id_, CM_PAINT, mode, reinterpret_cast<Word>(&dc), &viewRect, &pageRect, &flags, 0, TEXT);
  }
}

Word TextObjectC::Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) {
  (void)p3;
  // Taken from each command, since Repaint, FitHeight and the store calls address the object by
  // id_.
  id_ = selfId;
  switch (cmd) {
    case CM_ACTION:
      switch (p1) {
        case TEXT_ACTION_HIDE: shown = 0; Repaint(); break;
        case TEXT_ACTION_SHOW: shown = 1; Repaint(); break;
        case TEXT_ACTION_TOGGLE: shown = shown != 0 ? 0 : 1; Repaint(); break;
        case TEXT_ACTION_PAINT: RequestRepaint(id_, *this, REPAINT_PAINT); break;
        // Leaves at once with the new page height; the other actions fall through to RC_DONE.
        case TEXT_ACTION_FIT: return FitHeight();
        default: break;
      }
      return RC_DONE;
    case CM_GETDATA:
      // The asker gets a duplicate, so freeing or changing it leaves this text alone; 0 means
      // there is no text.
      return data != 0 ? static_cast<Word>(GlobDup(data, GMEM_MOVEABLE | GMEM_ZEROINIT, 0)) : 0;
    case CM_SETDATA:
      SetData(p1, p2);
      return RC_DONE;
    case CM_CANFOCUS: return 0;
    case CM_PAINT:
      if (p2 != 0) Paint(static_cast<int>(p1), *reinterpret_cast<Dc*>(p2));
      return RC_DONE;
    case CM_ZOOM:
      Geometry();
      Repaint();
      return RC_DONE;
    case CM_GETPOS:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = pageRect;
      return RC_DONE;
    case CM_SETPOS:
      if (p2 == 0) return RC_DONE;
      // Must come before pageRect and viewRect change, while the old place is still known.
      InvalidateOldPlace(*this);
      pageRect = *reinterpret_cast<const Rect32*>(p2);
      Geometry();
      Repaint();
      return RC_DONE;
    case CM_GETRECT:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = viewRect;
      return RC_DONE;
    case CM_GETFLAGS: return static_cast<Word>(flags);
    case CM_SETFLAGS:
      // shown stays as it is too: changing OBJF_ENABLED here neither shows nor hides the text.
      flags = static_cast<std::uint32_t>(p1);  // the repaint word stays as Init made it
      return RC_DONE;
    case CM_GLOBVARREPLACE:
      GlobVarReplace();
      return RC_DONE;
    case CM_GETKIND: return TEXT;
    case CM_STOREVARS: {
      const std::string text = Text();
      StoreValue(id_, flags, name, text.c_str());
      return RC_DONE;
    }
    default: return RC_DONE;
  }
}
