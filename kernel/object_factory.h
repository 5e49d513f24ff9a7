#pragma once
// The object factory: makes an object of a kind in the first free slot of
// the kernel's object table.
//
// The kinds' classes live in the libraries above the kernel; each registers a
// maker for its kind number with RegisterObjectKind (normally once at start).
// A kind number without a maker makes the default kind AnyObjectC, which keeps
// the record it was read from (kernel/default_object.h).
#include "foundation/words.h"

class FormObjectC;

// Makes a new object of one kind; nullptr (or std::bad_alloc) when the
// memory runs out. The factory owns the result (the object table does).
using ObjectMaker = FormObjectC* (*)();

// Registers the maker of `kind`, replacing an earlier one; nullptr removes it.
void RegisterObjectKind(int kind, ObjectMaker maker);

// Makes an object of `kind` in the first free slot among the form-object ids
// 0 .. MAXOBJECTS-1001 and calls its Init(id). page >= 0 is set before Init
// and again after it (the caller's page wins over the record's); page < 0
// leaves the page Init set. Answers the id, or -1 after
// Panic("Maximale Objektanzahl erreicht") when no slot is free or
// Panic("Objekt konte nicht angelegt werden. Speicher voll !") when the
// memory runs out. Raises highestId to the id.
Word CreateObject(int kind, int page);
