// The element tree of the XML-like export: nodes, their attributes and text,
// and the writer that turns the tree into the export's bytes.
#include <cstdio>
#include <cstring>
#include <new>

#include "files/xml_export.h"
#include "foundation/error_report.h"
#include "foundation/replace_file.h"

namespace {

// Cuts at 63 characters and always terminates. The "%s" format keeps percent signs in a name
// literal, and a null name becomes an empty one.
void CopyName(char (&dst)[XML_NAME_SIZE], const char* src) {
  std::snprintf(dst, sizeof dst, "%s", src ? src : "");
}

// Keeps text as an owned value; false when the memory ran out.
bool AssignText(std::optional<std::string>& slot, const char* text) {
  try {
    // A null text becomes an empty value, which differs from no value: an empty attribute is
    // written with empty quotes, one without a value is left out.
    slot.emplace(text ? text : "");
    return true;
  } catch (const std::bad_alloc&) {
    // The earlier value is lost on failure too, so the slot ends up with none rather than an
    // outdated text.
    slot.reset();
    return false;
  }
}

// Does no escaping, so it suits markup and names; values and texts go through XmlWriteEscaped.
void WriteRaw(std::FILE* file, const char* text) { std::fputs(text, file); }

void WriteLineStart(std::FILE* file, int depth) {
  WriteRaw(file, "\r\n");
  for (int i = 0; i < depth; ++i) std::fputc('\t', file);
}

}  // namespace

// ---- attributes -------------------------------------------------------------

XmlAttributeC::~XmlAttributeC() {
  // The list is deleted in a loop so that a long list never deepens the stack.
  XmlAttributeC* rest = next;
  next = nullptr;
  while (rest) {
    XmlAttributeC* following = rest->next;
    // Cut off before the delete, otherwise the destructor of this attribute would free the rest of
    // the list that the loop still has to walk.
    rest->next = nullptr;
    delete rest;
    rest = following;
  }
}

// The name is stored even when the value cannot be, so the attribute can still be found and set
// again later.
int XmlAttributeC::Set(const char* attrName, const char* text) {
  CopyName(name, attrName);
  if (!AssignText(value, text)) {
    ReportError(ERQ_XML_VALUE_ALLOC, 0, 0);
    return 0;
  }
  return 1;
}

int XmlAttributeC::SetInt(const char* attrName, int number) {
  // Room for the longest int, -2147483648, which needs 12 bytes with its terminator.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", number);
  return Set(attrName, digits);
}

// ---- elements -----------------------------------------------------------------

XmlElementC::XmlElementC(const char* elementName, int elementDepth) : depth(elementDepth) {
  CopyName(name, elementName);
}

// An element owns its children, its following siblings and its attributes, while parent and
// previous are only back references that are not updated here. A linked element must therefore not
// be deleted on its own, or the neighbour or parent pointing at it would delete it again.
XmlElementC::~XmlElementC() {
  // Siblings are deleted in a loop; children recurse only as deep as the tree.
  delete firstChild;
  XmlElementC* rest = next;
  next = nullptr;
  while (rest) {
    XmlElementC* following = rest->next;
    // Unlinked first for the same reason as in the attribute list; the sibling's own children
    // still go with it.
    rest->next = nullptr;
    delete rest;
    rest = following;
  }
  delete firstAttribute;
}

// The new child belongs to this element and the returned pointer is valid as long as the element
// lives. The sibling list is walked to its end on each call, so the cost of adding grows with the
// number of children.
XmlElementC* XmlElementC::AddChild(const char* childName) {
  XmlElementC* child = new (std::nothrow) XmlElementC(childName, depth + 1);
  if (!child) {
    ReportError(firstChild ? ERQ_XML_CHILD_NEXT : ERQ_XML_CHILD_FIRST, 0, 0);
    return nullptr;
  }
  child->parent = this;
  if (!firstChild) {
    firstChild = child;
    return child;
  }
  XmlElementC* last = firstChild;
  while (last->next) last = last->next;
  last->next = child;
  child->previous = last;
  return child;
}

// Names are unique within an element: setting "name" twice leaves one attribute, at its first
// position, with the second value.
XmlAttributeC* XmlElementC::SetAttr(const char* attrName, const char* value) {
  XmlAttributeC* last = nullptr;
  for (XmlAttributeC* a = firstAttribute; a; a = a->next) {
    if (std::strcmp(a->name, attrName) == 0) {
      a->Set(attrName, value);
      return a;
    }
    last = a;
  }
  XmlAttributeC* attr = new (std::nothrow) XmlAttributeC;
  if (!attr) {
    ReportError(last ? ERQ_XML_ATTR_NEXT : ERQ_XML_ATTR_FIRST, 0, 0);
    return nullptr;
  }
  // The attribute is linked below even if its value could not be kept; Write then passes over it.
  attr->Set(attrName, value);
  if (last) {
    last->next = attr;
    attr->previous = last;
  } else {
    firstAttribute = attr;
  }
  return attr;
}

XmlAttributeC* XmlElementC::SetAttrInt(const char* attrName, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  return SetAttr(attrName, digits);
}

int XmlElementC::SetText(const char* newText) {
  if (!AssignText(text, newText)) {
    ReportError(ERQ_XML_TEXT_ALLOC, 0, 0);
    return 0;
  }
  return 1;
}

// Siblings are handled by the loop and children by recursion, so the stack grows with the depth of
// the tree, not with the number of objects. Results of the single writes are not looked at here;
// WriteFile takes its answer from Commit.
void XmlElementC::Write(std::FILE* file) const {
  for (const XmlElementC* e = this; e; e = e->next) {
    if (e->depth != 0) WriteLineStart(file, e->depth);
    std::fputc('<', file);
    WriteRaw(file, e->name);
    for (const XmlAttributeC* a = e->firstAttribute; a; a = a->next) {
      // No value means that Set ran out of memory for it.
      if (!a->value) continue;
      std::fputc(' ', file);
      WriteRaw(file, a->name);
      WriteRaw(file, "=\"");
      XmlWriteEscaped(file, a->value->data(), a->value->size());
      std::fputc('"', file);
    }
    std::fputc('>', file);
    if (e->text) XmlWriteEscaped(file, e->text->data(), e->text->size());
    if (e->firstChild) {
      e->firstChild->Write(file);
      // The root's end tag needs only the line break, since there is no depth to indent by.
      if (e->depth == 0)
        WriteRaw(file, "\r\n");
      else
        WriteLineStart(file, e->depth);
    }
    WriteRaw(file, "</");
    WriteRaw(file, e->name);
    std::fputc('>', file);
  }
}

int XmlElementC::WriteFile(const char* path) const {
  // Written through a temporary file: a failed export leaves an older
  // export of the same name as it was.
  ReplaceFile file;
  if (!path || !file.Open(path)) {
    ReportError(ERQ_XML_OPEN, 0, 0);
    return 0;
  }
  // Commit comes after the whole tree is written, so a partly written file does not take the
  // target's place.
  Write(file.Stream());
  return file.Commit() ? 1 : 0;
}

// ---- escaping -----------------------------------------------------------------------

void XmlWriteEscaped(std::FILE* file, const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    // Plain char may be signed; without the cast a byte such as 0xC4 would be negative and miss
    // its case.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const char* entity = nullptr;
    switch (c) {
      case 0xC4: entity = "&Auml;"; break;
      case 0xE4: entity = "&auml;"; break;
      case 0xD6: entity = "&Ouml;"; break;
      case 0xF6: entity = "&ouml;"; break;
      case 0xDC: entity = "&Uuml;"; break;
      case 0xFC: entity = "&uuml;"; break;
      case 0xDF: entity = "&szlig;"; break;
      case 0xA9: entity = "&copy;"; break;
      case '&': entity = "&amp;"; break;
      case '"': entity = "&quot;"; break;
      case '\'': entity = "&apos;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case 0x0A: entity = "&linefeed;"; break;
      // The continue belongs to the for loop and skips the output below, so a CR LF pair in a text
      // ends up as the single line feed entity.
      case 0x0D: continue;  // carriage returns are dropped
      default: break;
    }
    if (entity)
      WriteRaw(file, entity);
    else
      std::fputc(c, file);
  }
}
