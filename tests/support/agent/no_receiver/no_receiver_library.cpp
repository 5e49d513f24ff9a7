// A library that loads but exports no command receiver (no ordinal 1), for
// the agent slot that must report it.
extern "C" __attribute__((visibility("default"))) int NoReceiverLibraryVersion(void) { return 1; }
