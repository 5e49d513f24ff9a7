#pragma once
// FIELD (kind 4): a one-line text input on a form page. It draws its own
// frame, text, selection and caret, runs its own line editor on the keys,
// characters and mouse events the handlers forward to it, filters typed
// characters by its character class and checks its text when it is left
// (objects/char_class.h, objects/input_check.h), takes part in value groups
// and in the named-value store, and answers the clipboard commands.
//
// Text is measured only with the kernel's width tables of the field's font.
// Geometry (Init, CM_ZOOM, CM_SETPOS): view rect = the zoomed page rect with
// its bottom at top + font height + 2 x border; room for text
// visibleWidth = view width - 2 x border - 5; the text starts at
// (view left + border + 2, view bottom - font height - border).
//
// Types: 0 normal; 1 display field (no focus order, no frame, Tab does
// nothing, Delete removes the object); 2 right-aligned while not focused.
//
// While the form is outside its validity window the field refuses every
// edit that reaches it (paste, cut, Delete); the keyboard handler already
// drops typed characters and editing keys then.
#include <cstdint>
#include <span>

#include "kernel/object_properties.h"
#include "objects/object_common.h"

inline constexpr std::size_t FIELD_TEXT_SIZE = 200;    // 199 characters
inline constexpr std::size_t FIELD_FORMAT_SIZE = 256;  // 255 characters
inline constexpr std::int32_t FIELD_MAXLEN_MAX = 199;
inline constexpr std::int32_t FIELD_LINEW_MAX = 5;
inline constexpr std::uint32_t FIELD_MOUSE_WORD = 0x1007C;  // I-beam; down, up, move, double click, leave
inline constexpr int FIELD_PASTE_MAX = 200;                 // clipboard characters taken at most
// CM_ACTION codes that set the command posted on Enter.
inline constexpr Word FIELD_ACTION_NOTIFY = 1;       // p2 target, p3 its p1
inline constexpr Word FIELD_ACTION_NOTIFY_3000 = 5001;  // p2 target, p3 its p3 (p1 3000)

class FieldObjectC : public TableObjectC<FieldObjectC> {
 public:
  FieldObjectC() = default;
  ~FieldObjectC() override;

  static std::span<const PropertyDesc<FieldObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;

  // The check on leaving (input check, date rules or the script's event):
  // true when the text is accepted and the focus may go. A text the check
  // rewrote is cut to the visible width and repainted. Scripts run it too.
  bool ValidateOnLeave();

  // The command posted on Enter; target -1 = none.
  struct Notify {
    Word target = -1, cmd = 0, p1 = 0, p2 = 0, p3 = 0;
  };

  char text[FIELD_TEXT_SIZE] = {};      // property 102
  char varimp[FIELD_FORMAT_SIZE] = {};  // property 130
  char format[FIELD_FORMAT_SIZE] = {};  // property 105
  std::int32_t instval = 0;             // property 143
  std::int32_t postval = 0;             // property 144
  std::int32_t mustfill = 0;            // property 145
  std::int32_t design = 0;              // property 124
  std::int32_t font = 0;                // property 7, 0..49
  std::int32_t linew = 0;               // property 103, 0..5
  std::int32_t maxlen = FIELD_MAXLEN_MAX;  // property 104, 0..199
  std::int32_t group = 0;               // property 101
  std::int32_t helpid = 0;              // property 138
  std::int32_t caret = 0;               // caret as a character index
  std::int32_t caretX = 0;              // width of the characters before it
  std::int32_t focused = 0;
  std::int32_t border = 0;
  std::int32_t visibleWidth = 0;
  Notify notify;
  Word repaintMode = REPAINT_PAINT;
  std::int32_t selStart = -1, selEnd = -1;  // inclusive; -1 none
  std::int32_t dragging = 0;

 private:
  int Length() const;
  std::int32_t W(int index) const;  // width of text[index]
  bool HasSelection() const { return selStart >= 0 && selEnd >= 0; }
  void Geometry();
  void FitToWidth();
  void CaretToEnd();
  void PlaceCaret();
  void ShowPoint();
  void Repaint();
  void MakeCaret();
  void SetData(Word handle, Word textPointer);
  void DeleteSelection();
  void LeaveByKey(bool backwards);
  void LoseFocus();
  void Paint(int mode, Dc& dc);
  void PaintText(Dc& dc, std::int32_t x, std::int32_t y, ColorRef colour);
  void LeftDown(std::int32_t x, bool realClick);
  void DragTo(std::int32_t x);
  void DoubleClick();
  void Mouse(Word event, Word point);
  void Char(Word code, Word modifiers);
  void Key(Word key, Word modifiers);
  void Copy();
  void Cut();
  void Paste();
  void GlobVarReplace();
  std::int32_t LocalX(Word point) const;

  Word id_ = -1;
};
