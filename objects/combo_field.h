#pragma once
// ComboFieldObjectC, the kind COMBOFIELD (9): a one-line field whose text is
// chosen from a list. It draws the text as a single-line field does, with a
// drop-down button at its right end; a left click (the button's release)
// asks the view for the list choice, and the chosen entry becomes the text
// through the set-data steps, which run the combo field's check
// (objects/input_check.h: "SysOnChanged", the date rule, the format).
// Scripts replace the list with CM_ACTION 2.
//
// The list travels to the view as an owned copy: the field posts
// VCMD_CHOOSELIST with a new text handle that the view's handling
// (RunComboListChoice below) frees, so a list replaced or a field deleted
// meanwhile cannot leave the view with a freed handle. The field remembers
// the copy it posted; the choice is delivered only to the field that is
// still the kernel's list-choice object and still waits for that copy.
//
// The field takes the keyboard focus when the focus order gives it
// (CM_TAKEFOCUS), with its caret at the start, so that Tab from another
// field moves the typing here instead of leaving it with the field behind.
// A click does not take the focus; it only opens the list.
#include <cstdint>
#include <span>

#include "foundation/words.h"
#include "kernel/object_properties.h"
#include "objects/object_common.h"
#include "platform/draw_types.h"
#include "records/record_handles.h"

class Dc;
class ViewWindow;

// Property tags of the combo field besides the five common ones and those
// it shares with the single-line field (objects/object_common.h).
inline constexpr std::uint16_t TAG_COMBO_LIST = 6;        // PROP_BLOB text, "@"-separated entries
inline constexpr std::uint16_t TAG_COMBO_ONCHANGED = 156;  // non-zero: raise "SysOnChanged"

inline constexpr int COMBO_TEXT_SIZE = 200;    // 199 characters
inline constexpr int COMBO_MAXLEN = 199;       // default and upper bound of maxlen
inline constexpr int COMBO_LINEW_MAX = 5;      // widest printed underline
inline constexpr std::uint32_t COMBO_MOUSE_WORD = 0xC;  // arrow; left down, left up

// CM_ACTION codes of the combo field.
inline constexpr Word COMBO_ACTION_CHOOSE = 1;   // p2 the chosen text: set as data
inline constexpr Word COMBO_ACTION_SETLIST = 2;  // p2 the new list text ("" or null: " ")

class ComboFieldObjectC : public TableObjectC<ComboFieldObjectC> {
 public:
  ComboFieldObjectC() = default;
  ~ComboFieldObjectC() override;

  static std::span<const PropertyDesc<ComboFieldObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  void Init(Word id, const InputRecord& record) override;
  Word Receive(Word self, Word cmd, Word p1, Word p2, Word p3) override;

  // The copy of the list this field posted with its latest VCMD_CHOOSELIST
  // and still waits for (0 when none). Compared as a number only.
  TextHandle PendingList() const { return pendingList_; }
  // Forgets the pending copy when it is `list`; answers whether it was.
  bool TakePendingList(TextHandle list);

 private:
  // Geometry from the page rect: view rect, border, view bottom, button
  // width and the visible width of the text.
  void ComputeGeometry();
  void Repaint(Word self);
  void SetData(Word self, Word handle, const char* text);
  void CutToVisibleWidth();
  void PlaceCaret();
  void PlaceCaretAndShow(Word self);
  void CaretToEnd();
  void MakeCaret();
  void ClampCaret();
  void TakeFocus(Word self);
  void LeaveByKey(Word self, bool backwards);
  bool RunCheck();
  void ClearSelection();
  void DeleteSelection();
  bool HasSelection() const { return selStart >= 0 && selEnd >= 0; }
  void Copy();
  void Paste(Word self);
  void Paint(int mode, Dc& dc);
  void PaintText(Dc& dc, std::int32_t x, std::int32_t y, ColorRef colour);
  Word Char(Word self, Word code, Word modifiers);
  Word KeyDown(Word self, Word key, Word modifiers);
  void OpenList(Word self);
  void ReplaceList(const char* text);
  void GlobVarReplace(Word self);
  void SetFont(Word self, Word font);

  char text[COMBO_TEXT_SIZE] = {};
  char varimp[256] = {};
  char format[256] = {};
  std::int32_t instval = 0;
  std::int32_t postval = 0;
  std::int32_t mustfill = 0;
  std::int32_t design = 0;
  std::int32_t font = 0;
  std::int32_t linew = 0;
  std::int32_t maxlen = COMBO_MAXLEN;
  std::int32_t caret = 0;
  std::int32_t caretX = 0;
  std::int32_t focused = 0;
  std::int32_t border = 0;
  std::int32_t visibleWidth = 0;
  std::int32_t buttonWidth = 0;
  Word notifyTarget = -1;  // kept for Enter; always -1, so Enter acts as Tab
  std::int32_t repaintMode = 1;
  std::int32_t selStart = -1, selEnd = -1;
  std::int32_t dragging = 0;
  std::int32_t group = 0;
  std::int32_t helpid = 0;
  TextHandle list = 0;
  std::int32_t onchanged = 0;

  Word id_ = -1;
  TextHandle pendingList_ = 0;
};

// The view's handling of VCMD_CHOOSELIST (param = the list copy a combo
// field posted; the call frees it): when the kernel's list-choice object is
// still the combo field waiting for that copy, the list's entries are shown
// with the current list choice (platform/choice_popup.h) below the field,
// and a chosen entry's value reaches the field as CM_ACTION 1 from
// SENDER_SHELL, after checking once more that the field is still the one
// that asked. Answers 1 (the view command's answer).
Word RunComboListChoice(ViewWindow* view, Word listCopy);
