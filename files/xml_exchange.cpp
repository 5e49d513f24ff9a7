// The sink the owners' XmlExchange operations write into: the export
// element made for the record or object.
#include "files/xml_export.h"

void XmlElementSink::AddChild(const char* name, const char* text) {
  if (element_ == nullptr) return;
  if (XmlElementC* child = element_->AddChild(name)) child->SetText(text);
}

void XmlElementSink::SetAttr(const char* name, const char* value) {
  if (element_ != nullptr) element_->SetAttr(name, value);
}

void XmlElementSink::SetText(const char* text) {
  if (element_ != nullptr) element_->SetText(text);
}
