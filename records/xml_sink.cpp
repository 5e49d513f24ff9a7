/*
 * Turns typed record properties into the attributes, child elements and text of one XML element.
 * The tag encoders print a value into a local buffer, look up the attribute name by tag and hand
 * both to SetAttr; the child encoders go to AddChild, and text goes to SetText. The encoders keep
 * nothing between calls, so call order matters only to the sink behind the three primitives.
 */
#include "records/xml_sink.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/global_memory.h"

namespace {

// Room for an attribute name made from a tag ("s4_65535").
constexpr std::size_t kNameSize = 16;

struct TagName {
  std::uint16_t tag;
  const char* name;
};

// The same tag can be named for one encoder and not for another: 100 is "current" for S4 but
// becomes "u4_100" for U4.
constexpr TagName kU4Names[] = {{2, "pane"}, {4, "type"}, {5, "flags"}, {7, "font"}};

constexpr TagName kS4Names[] = {
    {7, "font"},       {100, "current"},  {101, "group"},    {103, "linew"},
    {104, "maxlen"},   {106, "onoff"},    {115, "font1"},    {124, "design"},
    {125, "minlines"}, {126, "maxlines"}, {138, "helpid"},   {139, "red"},
    {140, "green"},    {141, "blue"},     {143, "instval"},  {144, "postval"},
    {145, "mustfill"}, {147, "exclusive"}};

constexpr TagName kStringNames[] = {{3, "name"},    {105, "format"}, {130, "varimp"},
                                    {150, "password"}, {200, "cmds1"}, {201, "cmds2"},
                                    {202, "cmds3"}, {203, "cmds4"}};

// The tag whose text property is the element's text.
constexpr std::uint16_t kTextTag = 102;

// The attribute name of a tag: from the table, else prefix + "_" + the tag.
template <std::size_t N>
const char* NameOf(const TagName (&table)[N], std::uint16_t tag, const char* prefix, char (&scratch)[kNameSize]) {
  for (const TagName& entry : table)
    if (entry.tag == tag) return entry.name;
  // scratch belongs to the caller, so the returned pointer stays valid through its SetAttr call; a
  // buffer local to this function would be gone by then.
  std::snprintf(scratch, sizeof scratch, "%s_%d", prefix, tag);
  return scratch;
}

// The longest result, "-2147483648", takes 11 characters and a zero, so it fits the 16 bytes.
void FormatInt(char (&digits)[16], std::int32_t value) { std::snprintf(digits, sizeof digits, "%d", value); }

}  // namespace

void XmlSink::XmlExchangeU4(int mode, std::uint16_t tag, std::uint32_t value) {
  if (mode != 0) return;
  char scratch[kNameSize];
  char digits[16];
  // Values above 2147483647 come out negative: 4294967295 is written as "-1".
  FormatInt(digits, static_cast<std::int32_t>(value));
  SetAttr(NameOf(kU4Names, tag, "u4", scratch), digits);
}

void XmlSink::XmlExchangeS4(int mode, std::uint16_t tag, std::int32_t value) {
  if (mode != 0) return;
  char scratch[kNameSize];
  char digits[16];
  FormatInt(digits, value);
  SetAttr(NameOf(kS4Names, tag, "s4", scratch), digits);
}

void XmlSink::XmlExchangeRect(int mode, std::uint16_t, const RecordRect& rect) {
  if (mode != 0) return;
  // Four numbers of up to 11 characters, three commas and the zero need at most 48 bytes.
  char value[64];
  std::snprintf(value, sizeof value, "%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
  SetAttr("rect", value);
}

void XmlSink::XmlExchangeText(int mode, std::uint16_t, TextHandle handle) {
  if (mode != 0 || handle == 0) return;
  const char* text = static_cast<const char*>(GmLock(handle, HandleKind::Text));
  if (!text) return;
  // The handle's text ends at its terminator, or at the end of the block.
  const std::string copy(text, strnlen(text, GmSize(handle, HandleKind::Text)));
  // SetText works on the copy, so the block need not stay locked while the sink runs.
  GmUnlock(handle, HandleKind::Text);
  SetText(copy.c_str());
}

void XmlSink::XmlExchangeString(int mode, std::uint16_t tag, const char* text) {
  if (mode != 0) return;
  // A null text still writes an empty attribute or element text instead of leaving it out.
  if (text == nullptr) text = "";
  if (tag == kTextTag) {
    SetText(text);
    return;
  }
  char scratch[kNameSize];
  SetAttr(NameOf(kStringNames, tag, "s1", scratch), text);
}

void XmlSink::XmlExchangeChildString(const char* elementName, int mode, const char* text) {
  if (mode != 0) return;
  AddChild(elementName, text != nullptr ? text : "");
}

void XmlSink::XmlExchangeChildU4(const char* elementName, int mode, std::uint32_t value) {
  // "%d" of the value, as the export has always printed its numbers.
  XmlExchangeChildS4(elementName, mode, static_cast<std::int32_t>(value));
}

void XmlSink::XmlExchangeChildS4(const char* elementName, int mode, std::int32_t value) {
  if (mode != 0) return;
  char digits[16];
  FormatInt(digits, value);
  AddChild(elementName, digits);
}
