/*
 * Neutral defaults for kinds that override nothing: answers are 0, fields stay untouched.
 */
#include "kernel/form_object.h"

Word FormObjectC::Receive(Word, Word, Word, Word, Word) { return 0; }

Word FormObjectC::Serialize(RecordCodec&) { return 0; }

Word FormObjectC::XmlExchange(int, XmlSink&) { return 0; }

void FormObjectC::Init(Word, const InputRecord&) {}
