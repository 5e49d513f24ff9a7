#pragma once
// The three steps of the send dialog that turn the open form into what is
// sent: the message container, its encryption under the receiver's key, and
// the carrier around it. The dialog calls them through this interface;
// MessageBuilderC (transmit/message_builder.h) is the real one, the dialog's
// own tests put in theirs.
#include <cstddef>

#include "foundation/memblock.h"

inline constexpr std::size_t SEND_FACT_SIZE = 32;

// The form object that carries the send stamp: the SHA-1 text of the form
// as it was last sent (emptied while a send builds, or after a refusal).
inline constexpr char SEND_STAMP_OBJECT[] = "SYS_SHA1";
// The encryption's failure, shown by the step and again by the dialog.
inline constexpr char SEND_MSG_ENCRYPTION_FAILED[] = "Verschlüsselung fehlgeschlagen";

// What the encryption leaves for the carrier and for the dialog: all three
// empty when the container goes plainly.
struct SendEncryptionFacts {
  char procedure[SEND_FACT_SIZE] = {};      // "HBZRSA1" after an encryption
  char keyIdText[SEND_FACT_SIZE] = {};      // the receiver key's id, decimal
  char plainSizeText[SEND_FACT_SIZE] = {};  // the plain container's size in bytes, decimal

  void Clear() { procedure[0] = keyIdText[0] = plainSizeText[0] = '\0'; }
};

// What building the container needs of the open document: its save to a
// snapshot file, through the document's own save (with the mandatory-field
// check and the script event "SysOnFormSave").
class SendDocument {
 public:
  virtual ~SendDocument() = default;
  // Writes the form to path; false when nothing was written (a script's
  // veto, missing mandatory fields, a write error).
  virtual bool SaveSnapshot(const char* path) = 0;
  // Called once after the snapshots, on every path that made one: the
  // kernel's form name and the document's modified flag become again what
  // they were before the first snapshot.
  virtual void EndSnapshots() = 0;
};

class SendSteps {
 public:
  virtual ~SendSteps() = default;
  // The frozen message container as a new block the caller owns, or 0 (the
  // step has shown its own questions and messages by then).
  virtual MemBlock BuildContainer() = 0;
  // Takes the plain container over (frees it); answers the encrypted
  // container as a new block and fills facts, or 0 after its own message.
  virtual MemBlock EncryptContainer(MemBlock plain, SendEncryptionFacts& facts) = 0;
  // Takes the container over (frees it once copied in); answers the frozen
  // carrier as a new block, or 0. The encryption keys go in only where
  // facts holds a text.
  virtual MemBlock BuildCarrier(MemBlock container, const char* hopDescription, const char* sha1Text,
                                const SendEncryptionFacts& facts) = 0;
};
