#pragma once
// TEXT (kind 0): a static text on the page in one of eight renderers. It
// takes no input; commands show, hide or toggle it and fit its height to its
// text, and it can take its text from the named-value store (OBJF_VARIMPORT,
// CM_GLOBVARREPLACE) and keep it there (OBJF_STOREVAR).
//
// Types (the renderer; a type above 7 is drawn as 0):
//   0, 1, 2  word-wrapped, left / centred / right aligned, in the view rect
//            (DrawTextWithSlot, the width tables of the kernel's font slot);
//   3, 4     upwards from (left + 2, bottom - 2), view height - 4 long;
//   5, 6     downwards from (left + font height + 2, top + 2), the same length;
//   7        justified (DrawTextJustified).
// The vertical types run along the escapement of the selected font (a font
// of the form's list made with escapement 900 or 2700), and their view width
// is the font height + 4.
//
// Geometry (Init, CM_ZOOM, CM_SETPOS): view rect = the zoomed page rect, the
// vertical width for types 3 to 6. A page rect of height 0 gets the font's
// height, converted from the zoomed font table back to page units.
#include <cstdint>
#include <span>
#include <string>

#include "kernel/object_properties.h"
#include "objects/object_common.h"
#include "records/record_handles.h"

inline constexpr std::size_t TEXT_VARIMP_SIZE = 256;  // 255 characters
inline constexpr std::int32_t TEXT_TYPE_MAX = 7;
// Renderers.
inline constexpr std::int32_t TEXT_LEFT = 0;
inline constexpr std::int32_t TEXT_CENTRED = 1;
inline constexpr std::int32_t TEXT_RIGHT = 2;
inline constexpr std::int32_t TEXT_UP = 3;        // and 4
inline constexpr std::int32_t TEXT_DOWN = 5;      // and 6
inline constexpr std::int32_t TEXT_JUSTIFIED = 7;
// Repaint words: paint on the form's background (0x10 | 0x1), or 3 with OBJF_ERASE.
inline constexpr Word TEXT_REPAINT = 17;
// CM_ACTION codes.
inline constexpr Word TEXT_ACTION_HIDE = 0;
inline constexpr Word TEXT_ACTION_SHOW = 1;
inline constexpr Word TEXT_ACTION_TOGGLE = 2;
inline constexpr Word TEXT_ACTION_PAINT = 3;
inline constexpr Word TEXT_ACTION_FIT = 4;  // answers the new page height

class TextObjectC : public TableObjectC<TextObjectC> {
 public:
  TextObjectC() = default;
  ~TextObjectC() override;

  static std::span<const PropertyDesc<TextObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;

  // The text of data ("" without one).
  std::string Text() const;

  std::int32_t font = 0;                // property 7, 0..49
  std::int32_t shown = 0;               // 1 visible (from OBJF_ENABLED in Init)
  TextHandle data = 0;                  // property 6
  Word repaintMode = TEXT_REPAINT;      // 17, or 3 with OBJF_ERASE
  char varimp[TEXT_VARIMP_SIZE] = {};   // property 130

 private:
  std::int32_t Renderer() const;
  void Geometry();
  void Repaint();
  void ReplaceData(TextHandle handle);
  void SetData(Word handle, Word textPointer);
  Word FitHeight();
  void GlobVarReplace();
  void Paint(int mode, Dc& dc);

  Word id_ = -1;
};
