#pragma once
// How an object kind describes its record: a constant table of its
// properties (records/property_table.h) that gives it Serialize and
// XmlExchange, with the five common properties every kind stores.
//
//   class FieldObjectC : public TableObjectC<FieldObjectC> {
//    public:
//     static std::span<const PropertyDesc<FieldObjectC>> PropertyTable();
//     static std::span<const std::uint16_t> XmlOrder();   // optional
//     void Init(Word id, const InputRecord& record) override;
//    private:
//     std::int32_t font = 0;
//     char format[64] = {};
//   };
//
//   std::span<const PropertyDesc<FieldObjectC>> FieldObjectC::PropertyTable() {
//     using P = Prop<FieldObjectC>;
//     using C = ObjectProps<FieldObjectC>;
//     static constexpr PropertyDesc<FieldObjectC> kTable[] = {
//         C::PageRect(), C::Pane(), C::Name(), C::Type(), C::Flags(),
//         P::S4<&FieldObjectC::font>(TAG_FONT, 0).Attr(),
//         P::String<&FieldObjectC::format>(TAG_FORMAT).Attr(),
//     };
//     return kTable;
//   }
//
// The table lists the properties in file order; the export takes the
// entries marked Attr() (or Child()) in that order, unless the kind gives
// XmlOrder() (every kind that exports writes pane, name, rect, type, flags
// first). A property that needs code is a Hook in the table. Init stays the
// kind's own; ReadProperties(record) is its first step.
#include <cstdint>
#include <span>

#include "records/property_table.h"
#include "records/record_io.h"
#include "records/xml_sink.h"
#include "kernel/commands.h"
#include "kernel/form_object.h"

// The common tags of every kind.
inline constexpr std::uint16_t TAG_OBJECT_RECT = 1;   // page rectangle
inline constexpr std::uint16_t TAG_OBJECT_PANE = 2;   // page
inline constexpr std::uint16_t TAG_OBJECT_NAME = TAG_NAME;  // 3
inline constexpr std::uint16_t TAG_OBJECT_TYPE = 4;
inline constexpr std::uint16_t TAG_OBJECT_FLAGS = 5;

// The entries of the common properties, for the table of Kind: rect
// (PROP_RECT, absent: unchanged), pane (PROP_U4, 0), name (PROP_S1, at most
// 128 characters, empty), type (PROP_U4, 0), flags (PROP_U4, 0), each
// exported as its attribute ("rect", "pane", "name", "type", "flags").
template <typename Kind>
struct ObjectProps {
  using P = Prop<Kind>;
  // Positions come from form data: each coordinate is held within
  // +-PAGE_COORD_MAX page units (200 m), so that zoomed sizes, widths and
  // their sums stay within 32 bits at every zoom.
  static constexpr PropertyDesc<Kind> PageRect() {
    return P::template Rect<&FormObjectC::pageRect>(TAG_OBJECT_RECT).Attr().Range(-PAGE_COORD_MAX, PAGE_COORD_MAX);
  }
  static constexpr PropertyDesc<Kind> Pane() { return P::template U4<&FormObjectC::page>(TAG_OBJECT_PANE, 0).Attr(); }
  static constexpr PropertyDesc<Kind> Name() { return P::template String<&FormObjectC::name>(TAG_OBJECT_NAME).Attr(); }
  static constexpr PropertyDesc<Kind> Type() { return P::template U4<&FormObjectC::type>(TAG_OBJECT_TYPE, 0).Attr(); }
  static constexpr PropertyDesc<Kind> Flags(std::uint32_t defaultFlags = 0) {
    return P::template U4<&FormObjectC::flags>(TAG_OBJECT_FLAGS, defaultFlags).Attr();
  }
};

// The base of a kind whose record is its property table: Kind provides
// `static std::span<const PropertyDesc<Kind>> PropertyTable()` and may
// provide `static std::span<const std::uint16_t> XmlOrder()`.
template <typename Kind, typename Base = FormObjectC>
class TableObjectC : public Base {
 public:
  // Every entry of the table in order. Answers 1.
  Word Serialize(RecordCodec& codec) override {
    SerializeProperties<Kind>(Kind::PropertyTable(), static_cast<Kind&>(*this), codec);
    return 1;
  }
  // Mode 0: the exported entries, in XmlOrder() when the kind gives one,
  // else in table order. Answers 1.
  Word XmlExchange(int mode, XmlSink& sink) override {
    XmlExchangeProperties<Kind>(Kind::PropertyTable(), static_cast<Kind&>(*this), mode, sink, Kind::XmlOrder());
    return 1;
  }
  // No export order of its own: the table's.
  static std::span<const std::uint16_t> XmlOrder() { return {}; }

 protected:
  // Reads every property from record (the first step of a kind's Init).
  void ReadProperties(const InputRecord& record) {
    RecordCodec codec = RecordCodec::Read(record);
    this->Serialize(codec);
  }
};
