#pragma once
// The two invisible data holders: HIDDENDATA (kind 18) and DATAOBJECT (kind
// 17). Each holds one text (a global text handle, property 6) and nothing
// else; scripts and agents read and write it with CM_GETDATA and CM_SETDATA.
// On the screen and on paper they show nothing; in design mode their outline
// (the kernel's red pen) and their name ("<name>" when unnamed) at the top
// left corner, in blue (HIDDENDATA) or red (DATAOBJECT), so that the form
// designer finds them. The form's script is the text of the DATAOBJECT named
// "SYS_SCRIPT"; nothing else sets it apart. A HIDDENDATA also acts as a
// frame for the script functions that move and copy objects.
//
// They receive no mouse events (mouse word 0) and never take the focus.
#include <cstdint>
#include <span>

#include "kernel/object_properties.h"
#include "objects/object_common.h"
#include "platform/draw_objects.h"

inline constexpr std::uint16_t TAG_DATA = 6;  // the held text (PROP_BLOB)

template <int KIND>
class DataHolderObjectC : public TableObjectC<DataHolderObjectC<KIND>> {
 public:
  DataHolderObjectC() = default;
  ~DataHolderObjectC() override;

  static std::span<const PropertyDesc<DataHolderObjectC>> PropertyTable();
  static std::span<const std::uint16_t> XmlOrder();

  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  void Init(Word id, const InputRecord& record) override;

  // The colour of the name in design mode.
  static ColorRef NameColour() { return KIND == HIDDENDATA ? Rgb(0, 0, 255) : Rgb(255, 0, 0); }

  TextHandle data = 0;  // owned; 0 without text

 private:
  void SetData(Word handle, Word text);
  void Geometry();
  void Paint(int mode, Dc& dc);

  Word id_ = -1;
};

using DataObjectC = DataHolderObjectC<DATAOBJECT>;
using HiddenDataObjectC = DataHolderObjectC<HIDDENDATA>;

extern template class DataHolderObjectC<DATAOBJECT>;
extern template class DataHolderObjectC<HIDDENDATA>;
