#pragma once
// Property tables: an owner's record described once, as a constant table of
// its properties in file order, that drives measuring, writing, reading and
// the XML-like export.
//
//   using P = Prop<WORKFLOW>;
//   constexpr PropertyDesc<WORKFLOW> kProperties[] = {
//       P::U4<&WORKFLOW::useemail>(TAG_USEEMAIL, 0).Child("useemail"),
//       P::String<&WORKFLOW::emailaddr>(TAG_EMAILADDR).Child("emailaddr"),
//       P::Block<&WORKFLOW::encryptioncert>(TAG_CERT),            // not exported
//       P::Strings<&WORKFLOW::customfield>(TAG_CUSTOM1),          // 600..619
//   };
//   int WORKFLOW::Serialize(RecordCodec& c) { SerializeProperties<WORKFLOW>(kProperties, *this, c); return 1; }
//
// Each entry has the tag (a named constant), the stored type (from the
// factory: U2, U4, S4, Rect, String, Bytes, Text, Block), the field (a
// pointer to member, checked against the type at compile time), the default
// a reader takes when the tag is absent and, for texts, the capacity (the
// size of the char array, taken from its type). Options:
//   .Child("name")   exported as a child element with that name and the value;
//   .Attr()          exported as an attribute (or the text) named by the tag,
//                    as the object kinds export (XmlSink's encoders);
//   .Range(lo, hi)   numbers held within lo..hi before writing and after reading
//                    (each coordinate of a rectangle after reading).
// Lists: Strings<&C::texts>(first) stores every text of a char[N][M] array
// under the tags first, first + 1, ...; Strings<&C::texts, &C::count>(first)
// only the first `count` of them (count held within 0..N), so the count's own
// entry must come before the list. A property that needs code is a Hook: a
// member function `void (Owner::*)(RecordCodec&)` called at its place in the
// table in every mode, optionally with an export function
// `void (Owner::*)(int mode, XmlSink&)` (HookWithExport).
//
// The export follows the table's order, or an explicit list of tags when the
// export order differs from the file order (XmlExchangeProperties' order).
// TagsAreUnique(table) checks at compile time that no two entries (lists
// with the whole range of their tags) share a tag.
//
// Tables of an owner's private fields are defined where the owner's members
// are accessible (a static member function returning the table).
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "records/record_format.h"
#include "records/record_handles.h"
#include "records/record_io.h"
#include "records/xml_sink.h"

// How an entry goes to the export.
enum class XmlAs : std::uint8_t {
  None,   // not exported
  Child,  // child element named xmlName
  Attr,   // attribute (or element text) named by the tag (XmlSink's encoders)
};

template <typename Owner>
struct PropertyDesc {
  using ExchangeFn = void (*)(const PropertyDesc& property, Owner& owner, RecordCodec& codec);
  using ExportFn = void (*)(const PropertyDesc& property, Owner& owner, int mode, XmlSink& sink);

  std::uint16_t tag = 0;
  std::uint8_t type = 0;          // PROP_* as stored; 0 for a hook
  std::uint16_t tagCount = 1;     // tags taken: a list takes one per element
  std::uint8_t fixedSize = 0;     // whole size of a fixed-size property (measured without the field)
  ExchangeFn exchange = nullptr;  // measure, write or read the field
  ExportFn xmlExport = nullptr;   // put the field into the export (as `xml` says)
  std::int64_t defaultNumber = 0;
  const char* defaultText = nullptr;          // String: absent gives this text
  const std::uint8_t* defaultBytes = nullptr; // Bytes: absent gives these bytes (none: unchanged)
  std::size_t byteCount = 0;                  // Bytes: bytes stored
  bool ranged = false;
  std::int64_t minimum = 0;
  std::int64_t maximum = 0;
  XmlAs xml = XmlAs::None;
  const char* xmlName = nullptr;

  constexpr PropertyDesc Child(const char* name) const {
    PropertyDesc p = *this;
    p.xml = XmlAs::Child;
    p.xmlName = name;
    return p;
  }
  constexpr PropertyDesc Attr() const {
    PropertyDesc p = *this;
    p.xml = XmlAs::Attr;
    return p;
  }
  constexpr PropertyDesc Range(std::int64_t lo, std::int64_t hi) const {
    PropertyDesc p = *this;
    p.ranged = true;
    p.minimum = lo;
    p.maximum = hi;
    return p;
  }

  // A number held within the entry's range (unchanged without one).
  template <typename T>
  constexpr T Clamp(T value) const {
    if (!ranged) return value;
    const auto v = static_cast<std::int64_t>(value);
    return static_cast<T>(v < minimum ? minimum : v > maximum ? maximum : v);
  }
};

namespace property_detail {

template <typename M>
struct MemberOf;
template <typename C, typename F>
struct MemberOf<F C::*> {
  using Field = F;
};
template <auto M>
using FieldOf = typename MemberOf<decltype(M)>::Field;

template <typename F>
inline constexpr bool kWord32 = std::is_integral_v<F> && sizeof(F) == 4;

}  // namespace property_detail

// The entry factories of one owner (see the top of the file).
template <typename Owner>
struct Prop {
  using Desc = PropertyDesc<Owner>;

  template <auto M>
  static constexpr Desc U2(std::uint16_t tag, std::uint16_t defaultValue) {
    static_assert(std::is_same_v<property_detail::FieldOf<M>, std::uint16_t>, "U2 needs a std::uint16_t field");
    Desc p = Base(tag, PROP_U2, &ExchangeU2<M>, &ExportU4<M>);
    p.defaultNumber = defaultValue;
    return p;
  }
  // A 32-bit field stored as PROP_U4 (a signed field keeps its bits).
  template <auto M>
  static constexpr Desc U4(std::uint16_t tag, std::uint32_t defaultValue) {
    static_assert(property_detail::kWord32<property_detail::FieldOf<M>>, "U4 needs a 32-bit integer field");
    Desc p = Base(tag, PROP_U4, &ExchangeU4<M>, &ExportU4<M>);
    p.defaultNumber = defaultValue;
    return p;
  }
  // A 32-bit field stored as PROP_S4.
  template <auto M>
  static constexpr Desc S4(std::uint16_t tag, std::int32_t defaultValue) {
    static_assert(property_detail::kWord32<property_detail::FieldOf<M>>, "S4 needs a 32-bit integer field");
    Desc p = Base(tag, PROP_S4, &ExchangeS4<M>, &ExportS4<M>);
    p.defaultNumber = defaultValue;
    return p;
  }
  // A RecordRect; absent leaves it unchanged.
  template <auto M>
  static constexpr Desc Rect(std::uint16_t tag) {
    static_assert(std::is_same_v<property_detail::FieldOf<M>, RecordRect>, "Rect needs a RecordRect field");
    return Base(tag, PROP_RECT, &ExchangeRect<M>, &ExportRect<M>);
  }
  // A char[N] text as PROP_S1 (at most N - 1 characters read).
  template <auto M>
  static constexpr Desc String(std::uint16_t tag, const char* defaultText = "") {
    using F = property_detail::FieldOf<M>;
    static_assert(std::is_array_v<F> && std::rank_v<F> == 1 && std::is_same_v<std::remove_extent_t<F>, char>,
                  "String needs a char[N] field");
    Desc p = Base(tag, PROP_S1, &ExchangeString<M>, &ExportString<M>);
    p.defaultText = defaultText;
    return p;
  }
  // Exactly n bytes of a std::uint8_t[> n] field as PROP_S1.
  template <auto M>
  static constexpr Desc Bytes(std::uint16_t tag, std::size_t n, const std::uint8_t* defaultBytes = nullptr) {
    using F = property_detail::FieldOf<M>;
    static_assert(std::is_array_v<F> && std::is_same_v<std::remove_extent_t<F>, std::uint8_t>,
                  "Bytes needs a std::uint8_t[N] field");
    assert(n < std::extent_v<F>);  // room for the terminator the reader adds
    Desc p = Base(tag, PROP_S1, &ExchangeBytes<M>, nullptr);
    p.byteCount = n;
    p.defaultBytes = defaultBytes;
    return p;
  }
  // A global text handle as PROP_BLOB.
  template <auto M>
  static constexpr Desc Text(std::uint16_t tag) {
    static_assert(std::is_same_v<property_detail::FieldOf<M>, TextHandle>, "Text needs a TextHandle field");
    return Base(tag, PROP_BLOB, &ExchangeText<M>, &ExportText<M>);
  }
  // A MemBlock's bytes as PROP_BLOB (not exported).
  template <auto M>
  static constexpr Desc Block(std::uint16_t tag) {
    static_assert(std::is_same_v<property_detail::FieldOf<M>, MemBlock>, "Block needs a MemBlock field");
    return Base(tag, PROP_BLOB, &ExchangeBlock<M>, nullptr);
  }
  // Every text of a char[N][M] array under tags first .. first + N - 1.
  template <auto M>
  static constexpr Desc Strings(std::uint16_t firstTag) {
    using F = property_detail::FieldOf<M>;
    static_assert(std::rank_v<F> == 2 && std::is_same_v<std::remove_all_extents_t<F>, char>,
                  "Strings needs a char[N][M] field");
    Desc p = Base(firstTag, PROP_S1, &ExchangeStrings<M, nullptr>, &ExportStrings<M, nullptr>);
    p.tagCount = static_cast<std::uint16_t>(std::extent_v<F>);
    return p;
  }
  // The first `count` texts (count held within 0..N) of a char[N][M] array.
  template <auto M, auto CountM>
  static constexpr Desc Strings(std::uint16_t firstTag) {
    using F = property_detail::FieldOf<M>;
    static_assert(std::rank_v<F> == 2 && std::is_same_v<std::remove_all_extents_t<F>, char>,
                  "Strings needs a char[N][M] field");
    static_assert(property_detail::kWord32<property_detail::FieldOf<CountM>>, "the count must be a 32-bit integer");
    Desc p = Base(firstTag, PROP_S1, &ExchangeStrings<M, CountM>, &ExportStrings<M, CountM>);
    p.tagCount = static_cast<std::uint16_t>(std::extent_v<F>);
    return p;
  }
  // Code of the owner's at this place in the table, in every mode.
  template <auto Method>
  static constexpr Desc Hook() {
    Desc p;
    p.exchange = &CallHook<Method>;
    p.tagCount = 0;
    return p;
  }
  // The same with its own export (called where the hook stands in the export order).
  template <auto Method, auto ExportMethod>
  static constexpr Desc HookWithExport(std::uint16_t exportTag) {
    Desc p = Hook<Method>();
    p.tag = exportTag;
    p.xmlExport = &CallExportHook<ExportMethod>;
    p.xml = XmlAs::Attr;
    return p;
  }

 private:
  static constexpr Desc Base(std::uint16_t tag, std::uint8_t type, typename Desc::ExchangeFn exchange,
                             typename Desc::ExportFn xmlExport) {
    Desc p;
    p.tag = tag;
    p.type = type;
    p.exchange = exchange;
    p.xmlExport = xmlExport;
    p.fixedSize = type == PROP_U2 ? 5 : type == PROP_U4 || type == PROP_S4 ? 7 : type == PROP_RECT ? 19 : 0;
    return p;
  }

  template <auto M>
  static void ExchangeU2(const Desc& p, Owner& o, RecordCodec& c) {
    c.U2(p.tag, o.*M, static_cast<std::uint16_t>(p.defaultNumber));
  }
  template <auto M>
  static void ExchangeU4(const Desc& p, Owner& o, RecordCodec& c) {
    auto& field = o.*M;
    field = p.Clamp(field);
    auto value = static_cast<std::uint32_t>(field);
    c.U4(p.tag, value, static_cast<std::uint32_t>(p.defaultNumber));
    field = p.Clamp(static_cast<std::remove_reference_t<decltype(field)>>(value));
  }
  template <auto M>
  static void ExchangeS4(const Desc& p, Owner& o, RecordCodec& c) {
    auto& field = o.*M;
    field = p.Clamp(field);
    auto value = static_cast<std::int32_t>(field);
    c.S4(p.tag, value, static_cast<std::int32_t>(p.defaultNumber));
    field = p.Clamp(static_cast<std::remove_reference_t<decltype(field)>>(value));
  }
  template <auto M>
  static void ExchangeRect(const Desc& p, Owner& o, RecordCodec& c) {
    RecordRect& r = o.*M;
    c.Rect(p.tag, r);
    for (std::int32_t* v : {&r.left, &r.top, &r.right, &r.bottom}) *v = p.Clamp(*v);
  }
  template <auto M>
  static void ExchangeString(const Desc& p, Owner& o, RecordCodec& c) { c.String(p.tag, o.*M, p.defaultText); }
  template <auto M>
  static void ExchangeBytes(const Desc& p, Owner& o, RecordCodec& c) {
    c.Bytes(p.tag, o.*M, p.byteCount, p.defaultBytes);
  }
  template <auto M>
  static void ExchangeText(const Desc& p, Owner& o, RecordCodec& c) { c.Text(p.tag, o.*M); }
  template <auto M>
  static void ExchangeBlock(const Desc& p, Owner& o, RecordCodec& c) { c.Block(p.tag, o.*M); }

  template <auto M, auto CountM>
  static int ListLength(Owner& o) {
    constexpr int n = static_cast<int>(std::extent_v<property_detail::FieldOf<M>>);
    if constexpr (CountM == nullptr) {
      return n;
    } else {
      const auto count = static_cast<std::int64_t>(o.*CountM);
      return count < 0 ? 0 : count > n ? n : static_cast<int>(count);
    }
  }
  template <auto M, auto CountM>
  static void ExchangeStrings(const Desc& p, Owner& o, RecordCodec& c) {
    const int n = ListLength<M, CountM>(o);
    for (int i = 0; i < n; ++i) c.String(static_cast<std::uint16_t>(p.tag + i), (o.*M)[i], "");
  }

  template <auto M>
  static void ExportU4(const Desc& p, Owner& o, int mode, XmlSink& s) {
    const auto value = static_cast<std::uint32_t>(p.Clamp(o.*M));
    if (p.xml == XmlAs::Child) s.XmlExchangeChildU4(p.xmlName, mode, value);
    else s.XmlExchangeU4(mode, p.tag, value);
  }
  template <auto M>
  static void ExportS4(const Desc& p, Owner& o, int mode, XmlSink& s) {
    const auto value = static_cast<std::int32_t>(p.Clamp(o.*M));
    if (p.xml == XmlAs::Child) s.XmlExchangeChildS4(p.xmlName, mode, value);
    else s.XmlExchangeS4(mode, p.tag, value);
  }
  template <auto M>
  static void ExportRect(const Desc& p, Owner& o, int mode, XmlSink& s) { s.XmlExchangeRect(mode, p.tag, o.*M); }
  template <auto M>
  static void ExportString(const Desc& p, Owner& o, int mode, XmlSink& s) {
    if (p.xml == XmlAs::Child) s.XmlExchangeChildString(p.xmlName, mode, o.*M);
    else s.XmlExchangeString(mode, p.tag, o.*M);
  }
  template <auto M>
  static void ExportText(const Desc& p, Owner& o, int mode, XmlSink& s) { s.XmlExchangeText(mode, p.tag, o.*M); }
  template <auto M, auto CountM>
  static void ExportStrings(const Desc& p, Owner& o, int mode, XmlSink& s) {
    const int n = ListLength<M, CountM>(o);
    for (int i = 0; i < n; ++i) {
      if (p.xml == XmlAs::Child) s.XmlExchangeChildString(p.xmlName, mode, (o.*M)[i]);
      else s.XmlExchangeString(mode, static_cast<std::uint16_t>(p.tag + i), (o.*M)[i]);
    }
  }

  template <auto Method>
  static void CallHook(const Desc&, Owner& o, RecordCodec& c) { (o.*Method)(c); }
  template <auto Method>
  static void CallExportHook(const Desc&, Owner& o, int mode, XmlSink& s) { (o.*Method)(mode, s); }
};

// Measures, writes or reads every entry in table order.
template <typename Owner>
void SerializeProperties(std::type_identity_t<std::span<const PropertyDesc<Owner>>> table, Owner& owner,
                         RecordCodec& codec) {
  if (codec.Measuring()) {
    // A fixed-size property measures the same whatever its field holds.
    for (const PropertyDesc<Owner>& p : table) {
      if (p.fixedSize != 0) codec.MeasureRaw(p.fixedSize, 1);
      else if (p.exchange != nullptr) p.exchange(p, owner, codec);
    }
    return;
  }
  for (const PropertyDesc<Owner>& p : table)
    if (p.exchange != nullptr) p.exchange(p, owner, codec);
}

// Mode 0: the exported entries into sink, in table order, or in the order of
// the tags in `order` when it is given (each tag names the entry that starts
// with it; a tag without an exported entry is skipped). Other modes: nothing.
template <typename Owner>
void XmlExchangeProperties(std::type_identity_t<std::span<const PropertyDesc<Owner>>> table, Owner& owner,
                           int mode, XmlSink& sink, std::span<const std::uint16_t> order = {}) {
  if (mode != 0) return;
  const auto exported = [](const PropertyDesc<Owner>& p) { return p.xml != XmlAs::None && p.xmlExport != nullptr; };
  if (order.empty()) {
    for (const PropertyDesc<Owner>& p : table)
      if (exported(p)) p.xmlExport(p, owner, mode, sink);
    return;
  }
  for (const std::uint16_t tag : order) {
    for (const PropertyDesc<Owner>& p : table) {
      if (p.tag == tag && exported(p)) {
        p.xmlExport(p, owner, mode, sink);
        break;
      }
    }
  }
}

// True when no two entries share a tag (a list takes all its tags; hooks none).
template <typename Owner, std::size_t N>
constexpr bool TagsAreUnique(const PropertyDesc<Owner> (&table)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      const auto& a = table[i];
      const auto& b = table[j];
      if (a.tagCount == 0 || b.tagCount == 0) continue;
      const unsigned aEnd = a.tag + a.tagCount, bEnd = b.tag + b.tagCount;
      if (a.tag < bEnd && b.tag < aEnd) return false;
    }
  }
  return true;
}
