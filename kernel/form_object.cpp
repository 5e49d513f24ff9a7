#include "kernel/form_object.h"

Word FormObjectC::Receive(Word, Word, Word, Word, Word) { return 0; }

Word FormObjectC::Serialize(int, std::FILE*) { return 0; }

Word FormObjectC::XmlExchange(int) { return 0; }

void FormObjectC::Init(Word) {}
