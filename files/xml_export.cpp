// Builds the export tree from the kernel's form-wide records and objects and
// writes it.
#include <cstdio>
#include <cstring>
#include <string>

#include "records/font_list.h"
#include "records/form_setup.h"
#include "records/workflow.h"
#include "files/workpage.h"
#include "files/xml_export.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/form_object.h"
#include "kernel/kernel.h"
#include "platform/global_memory.h"
#include "platform/paths.h"

namespace {

// The data an input object answers to CM_GETDATA as the DATASET's text; the
// handle is the caller's and freed here.
void TakeObjectData(XmlElementC& dataset, Word id) {
  // The id travels as the command's second argument, and the answer comes back as a plain word
  // that is read as a global memory handle.
  const auto handle = static_cast<GlobalHandle>(SendCommand(0, id, CM_GETDATA, 0, 0, 0));
  // Without an answer the DATASET keeps no text and is written as an empty element.
  if (handle == 0) return;
  if (const char* text = static_cast<const char*>(GmLock(handle, HandleKind::Text))) {
    // The scan stops at the block's size, so a text that fills its block without a terminator is
    // not read past the end. The string copy then supplies the terminator SetText needs.
    dataset.SetText(std::string(text, strnlen(text, GmSize(handle, HandleKind::Text))).c_str());
    GmUnlock(handle, HandleKind::Text);
  }
  // Stands outside the lock test, so the handle is also released when locking failed.
  GlobFreeCounted(handle, HandleKind::Text);
}

}  // namespace

const char* XmlLayoutElementName(int kind) {
  switch (kind) {
    case TEXT: return "TEXT";
    case LINE: return "LINE";
    case RECTANGLE: return "RECTANGLE";
    case CHECKBOX: return "CHECKBOX";
    case FIELD: return "FIELD";
    case ALTTEXT: return "ALTTEXT";
    case INFO: return "INFO";
    case CALCULATOR: return "CALCULATOR";
    case MLFIELD: return "MLFIELD";
    default: return "ANYOBJECT";
  }
}

const char* XmlDatasetType(int kind) {
  switch (kind) {
    case CHECKBOX: return "checkbox";
    case FIELD: return "field";
    case ALTTEXT: return "alttext";
    case MLFIELD: return "mlfield";
    // The null also serves as the filter in WriteXmlExport: a LINE gets its element in LAYOUT but
    // no DATASET.
    default: return nullptr;
  }
}

// Sections appear in the file in the order they are added here. A section or object whose element
// cannot be allocated is skipped and the rest still goes out. The tree hangs on a local root, so
// each return deletes it.
int WriteXmlExport(const char* path, QKernelC& kernel) {
  XmlElementC root("QUOLL_C_V1", 0);

  if (XmlElementC* setup = root.AddChild("FORMSETUP")) {
    XmlElementSink sink(setup);
    kernel.formSetup.XmlExchange(0, sink);
  }
  if (XmlElementC* workflow = root.AddChild("WORKFLOW")) {
    XmlElementSink sink(workflow);
    kernel.workflow.XmlExchange(0, sink);
  }
  if (XmlElementC* fonts = root.AddChild("FONTCLASS")) {
    XmlElementSink sink(fonts);
    kernel.fontList.XmlExchange(0, sink);
  }

  if (XmlElementC* layout = root.AddChild("LAYOUT")) {
    for (int id = 0; id <= kernel.highestId; ++id) {
      FormObjectC* object = kernel.objects[id];
      if (!object) continue;
      XmlElementC* element = layout->AddChild(XmlLayoutElementName(object->kind));
      if (!element) continue;
      XmlElementSink sink(element);
      object->XmlExchange(0, sink);
    }
  }

  if (XmlElementC* neutral = root.AddChild("NEUTRALDATA")) {
    for (int id = 0; id <= kernel.highestId; ++id) {
      FormObjectC* object = kernel.objects[id];
      const char* type = object ? XmlDatasetType(object->kind) : nullptr;
      if (!type) continue;
      XmlElementC* dataset = neutral->AddChild("DATASET");
      if (!dataset) continue;
      // An int takes at most 11 characters, so with the prefix and terminator 15 bytes are enough;
      // id 7 gives "obj7".
      char logname[24];
      std::snprintf(logname, sizeof logname, "obj%d", id);
      dataset->SetAttr("name", object->name);
      dataset->SetAttr("logname", logname);
      TakeObjectData(*dataset, id);
      // Attributes are written in the order they were first set: name, logname, type. Text is
      // stored apart from them, so fetching it in between does not alter the start tag.
      dataset->SetAttr("type", type);
    }
  }

  char name[1024];
  // A path that does not resolve ends the export with 0 before a file is opened.
  if (!ResolveFormPath(path, name, sizeof name)) return 0;
  return root.WriteFile(TranslatePath(name).c_str());
}
