#pragma once
// The object factory: makes an object of a kind in the first free slot of
// the kernel's object table.
//
// The kinds' classes live in the libraries above the kernel; each registers a
// maker for its kind number with RegisterObjectKind (normally once at start).
// A kind number without a maker makes the default kind AnyObjectC, which keeps
// the record it was read from (kernel/default_object.h).
#include <vector>

#include "foundation/words.h"

class FormObjectC;
class InputRecord;
class QKernelC;

// Makes a new object of one kind; nullptr (or std::bad_alloc) when the
// memory runs out. The factory owns the result (the object table does).
using ObjectMaker = FormObjectC* (*)();

// Registers the maker of `kind`, replacing an earlier one; nullptr removes it.
void RegisterObjectKind(int kind, ObjectMaker maker);

// The kind numbers that have a maker now, ascending (the sweeps of the tests
// reach every registered kind through it).
std::vector<int> RegisteredObjectKinds();

// Makes an object of `kind` in the first free slot among the form-object ids
// 0 .. MAXOBJECTS-1001 and calls its Init(id, record), which reads its
// properties from the record (without one: their defaults). page >= 0 is set before Init
// and again after it (the caller's page wins over the record's); page < 0
// leaves the page Init set. Answers the id, or -1 after
// Panic("Maximale Objektanzahl erreicht") when no slot is free or
// Panic("Objekt konte nicht angelegt werden. Speicher voll !") when the
// memory runs out. Raises highestId to the id.
Word CreateObject(int kind, int page);
Word CreateObject(int kind, int page, const InputRecord& record);

// ---- many creations in a row -----------------------------------------------
// Outside a run, CreateObject looks for the first free slot from id 0, so it
// finds it whoever emptied slots and how. A load of many records would make
// that quadratic; while an ObjectCreationRun is open, CreateObject starts at
// the kernel's freeSlotHint instead, a lower bound of the lowest free id:
// the outermost run starts it at 0, each creation raises it past its id, and
// ReleaseObjectSlot lowers it. Two cheap checks (the slot below the hint is
// still taken, the hint is not above highestId + 1) send it back to 0 after a
// clear. What the run relies on: code that runs inside it (the objects'
// Init, the reader) empties slots only through ReleaseObjectSlot.
class ObjectCreationRun {
 public:
  ObjectCreationRun();   // freeSlotHint := 0 when it is the outermost run
  ~ObjectCreationRun();  // the run ends with the outermost one
  ObjectCreationRun(const ObjectCreationRun&) = delete;
  ObjectCreationRun& operator=(const ObjectCreationRun&) = delete;

 private:
  QKernelC* kernel_;
};

// Empties slot id (0 .. MAXOBJECTS) and deletes its object (the slot is
// emptied first, so the object's destructor no longer finds itself), then
// lowers the kernel's freeSlotHint to id. An empty slot, an id outside the
// table or no kernel does nothing.
void ReleaseObjectSlot(Word id);
