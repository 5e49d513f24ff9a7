#pragma once
// The XML-like export of a form (".QXML"): an element tree rooted at
// "QUOLL_C_V1" with the children FORMSETUP, WORKFLOW, FONTCLASS, LAYOUT (one
// element per object) and NEUTRALDATA (the values of the input objects),
// built in memory and written in one pass. Nothing reads it back.
//
// Output format, byte for byte: no declaration line; every element but the
// root starts on a new line (CR LF) indented by one tab per depth; attributes
// as  name="value"  (only those that have a value); text directly after the
// start tag; an element with children ends on a new line indented to its own
// depth (the root: CR LF alone); an element without children has its end tag
// right after its text; no self-closing form; nothing after the root's end
// tag. Values and texts are escaped by XmlWriteEscaped.
//
// Allocation failures are reported with the silent ERQ_XML_* codes and the
// export goes on with what could be built.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "records/record_format.h"
#include "records/record_handles.h"
#include "records/xml_sink.h"

class QKernelC;

inline constexpr std::size_t XML_NAME_SIZE = 64;  // names keep at most 63 characters

class XmlAttributeC {
 public:
  XmlAttributeC() = default;
  ~XmlAttributeC();  // deletes the attributes after this one
  XmlAttributeC(const XmlAttributeC&) = delete;
  XmlAttributeC& operator=(const XmlAttributeC&) = delete;

  // Name and value; 1, or 0 with ERQ_XML_VALUE_ALLOC when the value cannot be kept.
  int Set(const char* name, const char* text);
  // The same with the value formatted "%d".
  int SetInt(const char* name, int value);

  char name[XML_NAME_SIZE] = {};
  std::optional<std::string> value;  // text without its terminator; none: not written
  XmlAttributeC* next = nullptr;
  XmlAttributeC* previous = nullptr;
};

class XmlElementC {
 public:
  // An element with no text, attributes, siblings, children or parent.
  XmlElementC(const char* name, int depth);
  // Deletes the first child, the next sibling and the attribute list.
  ~XmlElementC();
  XmlElementC(const XmlElementC&) = delete;
  XmlElementC& operator=(const XmlElementC&) = delete;

  // Appends a child (depth + 1) as the last child; nullptr with
  // ERQ_XML_CHILD_FIRST (no child yet) or ERQ_XML_CHILD_NEXT on failure.
  XmlElementC* AddChild(const char* childName);
  // Gives the attribute of this exact name the new value, or appends a new
  // attribute at the end (ERQ_XML_ATTR_FIRST / ERQ_XML_ATTR_NEXT on failure).
  XmlAttributeC* SetAttr(const char* attrName, const char* text);
  // The same with the value formatted "%d".
  XmlAttributeC* SetAttrInt(const char* attrName, int value);
  // Replaces the text; 1, or 0 with ERQ_XML_TEXT_ALLOC.
  int SetText(const char* newText);

  // Writes this element, its children and its following siblings (see above).
  void Write(std::FILE* file) const;
  // Opens path "wb" (ERQ_XML_OPEN and 0 when it cannot), writes, closes: 1,
  // or 0 also when a write failed.
  int WriteFile(const char* path) const;

  char name[XML_NAME_SIZE] = {};
  std::optional<std::string> text;  // without its terminator; none: no text
  int depth = 0;
  XmlAttributeC* firstAttribute = nullptr;
  XmlElementC* next = nullptr;
  XmlElementC* previous = nullptr;
  XmlElementC* firstChild = nullptr;
  XmlElementC* parent = nullptr;
};

// Writes text byte by byte with the export's escaping: Ä ä Ö ö Ü ü ß ©
// (Windows-1252) as &Auml; &auml; &Ouml; &ouml; &Uuml; &uuml; &szlig; &copy;,
// & " ' < > as &amp; &quot; &apos; &lt; &gt;, line feed as &linefeed;,
// carriage return dropped, every other byte as it is.
void XmlWriteEscaped(std::FILE* file, const char* text, std::size_t length);

// Element name of an object kind in LAYOUT: 0 "TEXT", 1 "LINE", 2
// "RECTANGLE", 3 "CHECKBOX", 4 "FIELD", 5 "ALTTEXT", 6 "INFO", 7
// "CALCULATOR", 26 "MLFIELD", any other "ANYOBJECT".
const char* XmlLayoutElementName(int kind);
// DATASET type of an input kind: "checkbox", "field", "alttext", "mlfield";
// nullptr for kinds without neutral data.
const char* XmlDatasetType(int kind);

// Builds the tree from the kernel's form-wide records and objects (ids 0 to
// the highest id), writes it to path and deletes it. 1 when the file was
// written, 0 when it could not be opened or written (silent, ERQ_XML_OPEN).
int WriteXmlExport(const char* path, QKernelC& kernel);

// ---- the sink the owners' XmlExchange write into --------------------------------

// An XmlSink over one export element: children, attributes and text go to
// it. The element must outlive the sink; a null element takes nothing.
class XmlElementSink : public XmlSink {
 public:
  explicit XmlElementSink(XmlElementC* element) : element_(element) {}
  void AddChild(const char* name, const char* text) override;
  void SetAttr(const char* name, const char* value) override;
  void SetText(const char* text) override;

 private:
  XmlElementC* element_;
};
