#pragma once
// The base of every form object, its flag and mouse-event bits and the kind
// numbers. An object lives in a slot of the kernel's object table; its slot
// number is its id on the bus. Everything but the factory, the record reader
// and writer and the export reaches an object only through Receive.
#include <cstdint>
#include <cstdio>

#include "foundation/words.h"
#include "kernel/kernel_types.h"

class InputRecord;
class RecordCodec;
class XmlSink;

// Object flags (FormObjectC::flags, property 5).
inline constexpr std::uint32_t OBJF_PRINT = 0x1;       // painted on the printer only when set
inline constexpr std::uint32_t OBJF_MARK = 0x2;        // design-mode mark
inline constexpr std::uint32_t OBJF_NOFOCUS = 0x4;     // input kinds refuse the focus
inline constexpr std::uint32_t OBJF_TEMP = 0x10;       // deleted by CM_DELETETEMP
inline constexpr std::uint32_t OBJF_ERASE = 0x20;      // no background of its own
inline constexpr std::uint32_t OBJF_ENABLED = 0x40;    // tab stop; buttons react
inline constexpr std::uint32_t OBJF_HIDDEN = 0x100;    // out of hit test and focus order
inline constexpr std::uint32_t OBJF_VARIMPORT = 0x200; // takes its value from the store on CM_GLOBVARREPLACE
inline constexpr std::uint32_t OBJF_STOREVAR = 0x400;  // keeps its value in the store under its name
inline constexpr std::uint32_t OBJF_RAW = 0x1000;      // writes back its kept record itself
inline constexpr std::uint32_t OBJF_NOSCREEN = 0x2000; // a text object not painted on screen

// Mouse events (low half of mouseWord; p1 of CM_MOUSE).
inline constexpr std::uint32_t MEV_RBUTTONDOWN = 1;
inline constexpr std::uint32_t MEV_RBUTTONUP = 2;
inline constexpr std::uint32_t MEV_LBUTTONDOWN = 4;
inline constexpr std::uint32_t MEV_LBUTTONUP = 8;
inline constexpr std::uint32_t MEV_MOVE = 16;
inline constexpr std::uint32_t MEV_LBUTTONDBLCLK = 32;
inline constexpr std::uint32_t MEV_LEAVE = 64;   // wants CM_MOUSELEAVE
inline constexpr std::uint32_t MEV_ENTER = 128;  // wants CM_MOUSEENTER

// Kind numbers with a class of their own; every other number makes the
// default kind (AnyObjectC, kernel/default_object.h).
enum ObjectKind : int {
  TEXT = 0,
  LINE = 1,
  RECTANGLE = 2,
  CHECKBOX = 3,
  FIELD = 4,
  ALTTEXT = 5,
  INFO = 6,
  CALCULATOR = 7,
  BUTTON = 8,
  COMBOFIELD = 9,
  CHOICELIST = 10,
  DATAEXCHANGE = 11,
  IMAGE = 12,
  AUDIO = 13,
  VIDEO = 14,
  CLOCK = 15,
  HOTSPOT = 16,
  DATAOBJECT = 17,
  HIDDENDATA = 18,
  SCROLLBAR = 20,
  MLFIELD = 26,
  WORKFLOWDESC = 27,
};

// Capacity of an object name: 128 characters and the end mark.
inline constexpr int OBJECT_NAME_SIZE = 129;

class FormObjectC {
 public:
  FormObjectC() = default;
  FormObjectC(const FormObjectC&) = delete;
  FormObjectC& operator=(const FormObjectC&) = delete;
  virtual ~FormObjectC() = default;

  // A command from the bus; the base answers 0.
  virtual Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3);
  // Exchanges the properties with a record through codec (measure, write or
  // read; records/record_io.h). A writing codec made with WriteToStream
  // carries the open output file, for objects with OBJF_RAW that write their
  // kept record themselves. Kinds describe their properties in a table
  // (kernel/object_properties.h). Base: 0.
  virtual Word Serialize(RecordCodec& codec);
  // The object's part of the XML-like export, into the object's export
  // element; the base answers 0.
  virtual Word XmlExchange(int mode, XmlSink& sink);
  // Reads the object's properties from record (an empty InputRecord when
  // the object is made without one: every property takes its default) and
  // sets up what follows from them. Called by the factory right after
  // construction, and again on a live object by LoadObjectFromBlock, which
  // re-reads an object from a copy of its record. So every Init must leave
  // the object as a fresh one made from the same record would be, apart
  // from its id and page: whatever an earlier Init or the object's life
  // acquired (texts, blocks, timers, a kept record) is released or replaced,
  // and the geometry that follows from the page rectangle (viewRect) is
  // derived anew. The record is valid only during the call. Base: nothing.
  virtual void Init(Word id, const InputRecord& record);

  char name[OBJECT_NAME_SIZE] = {};  // property 3; key of CM_FINDNAME
  std::int32_t kind = 0;             // set by the factory
  Rect32 pageRect{};                 // property 1, page units
  Rect32 viewRect{};                 // pageRect at the current zoom
  ViewWindow* viewWnd = nullptr;     // the form view, set by the factory
  std::uint32_t flags = 0;           // OBJF_ bits, property 5
  std::int32_t type = 0;             // the kind's style or mode, property 4
  std::int32_t page = 0;             // 0-based, property 2
  std::uint16_t repaintFlags = 0;    // kept by the graphics handler
  std::uint32_t mouseWord = 0;       // low 16: MEV_ bits wanted; high 16: cursor index
  std::int32_t tabOrder = 0;         // number given in tab-order mode
  std::int32_t editorWord = 0;       // used by the layout editor while numbering
};
