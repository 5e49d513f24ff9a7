// The encoders the owners' XmlExchange operations call: each writes one
// attribute, the text or a child element of the current export element.
#include <cstdio>
#include <cstring>
#include <string>

#include "files/xml_export.h"
#include "platform/global_memory.h"

namespace {

XmlElementC* g_current = nullptr;

struct TagName {
  std::uint16_t tag;
  const char* name;
};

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

// The attribute name of a tag: from the table, else prefix + "_" + the tag.
template <std::size_t N>
const char* NameOf(const TagName (&table)[N], std::uint16_t tag, const char* prefix,
                   char (&scratch)[XML_NAME_SIZE]) {
  for (const TagName& entry : table)
    if (entry.tag == tag) return entry.name;
  std::snprintf(scratch, sizeof scratch, "%s_%d", prefix, tag);
  return scratch;
}

bool Active(int mode) { return mode == 0 && g_current != nullptr; }

}  // namespace

XmlElementC* XmlCurrentElement() { return g_current; }
void SetXmlCurrentElement(XmlElementC* element) { g_current = element; }

void XmlExchangeU4(int mode, std::uint16_t tag, std::uint32_t value) {
  if (!Active(mode)) return;
  char scratch[XML_NAME_SIZE];
  g_current->SetAttrInt(NameOf(kU4Names, tag, "u4", scratch), static_cast<int>(value));
}

void XmlExchangeS4(int mode, std::uint16_t tag, std::int32_t value) {
  if (!Active(mode)) return;
  char scratch[XML_NAME_SIZE];
  g_current->SetAttrInt(NameOf(kS4Names, tag, "s4", scratch), value);
}

void XmlExchangeRect(int mode, std::uint16_t tag, const RecordRect& rect) {
  if (!Active(mode)) return;
  char value[64];
  std::snprintf(value, sizeof value, "%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
  g_current->SetAttr("rect", value);
}

void XmlExchangeText(int mode, std::uint16_t tag, TextHandle handle) {
  if (!Active(mode) || handle == 0) return;
  const char* text = static_cast<const char*>(GmLock(handle, HandleKind::Text));
  if (!text) return;
  // The handle's text ends at its terminator, or at the end of the block.
  std::string copy(text, strnlen(text, GmSize(handle, HandleKind::Text)));
  GmUnlock(handle, HandleKind::Text);
  g_current->SetText(copy.c_str());
}

void XmlExchangeString(int mode, std::uint16_t tag, const char* text) {
  if (!Active(mode)) return;
  if (tag == 102) {
    g_current->SetText(text);
    return;
  }
  char scratch[XML_NAME_SIZE];
  g_current->SetAttr(NameOf(kStringNames, tag, "s1", scratch), text);
}

void XmlExchangeChildString(const char* elementName, int mode, const char* text) {
  if (!Active(mode)) return;
  if (XmlElementC* child = g_current->AddChild(elementName)) child->SetText(text);
}

void XmlExchangeChildU4(const char* elementName, int mode, std::uint32_t value) {
  XmlExchangeChildS4(elementName, mode, static_cast<std::int32_t>(value));
}

void XmlExchangeChildS4(const char* elementName, int mode, std::int32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  XmlExchangeChildString(elementName, mode, digits);
}
