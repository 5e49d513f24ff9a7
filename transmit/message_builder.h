#pragma once
// MessageBuilderC: the send dialog's three building steps over the open
// form (transmit/send_steps.h).
//
// BuildContainer freezes the form into the message container: the twenty
// custom texts of the workflow record, the data of every named input object
// (TEXT, CHECKBOX, FIELD, ALTTEXT, COMBOFIELD, MLFIELD, in id order, names
// beginning with '_' left out, dotted names nested below HBZTEU.DATA), the
// form file as saved by the document into a snapshot file (twice: the second
// snapshot carries the first one's SHA-1 text in the form object
// "SYS_SHA1"), and, when the form asks for a signature, the signed copy made
// with a signature card, the health-insurance card or a key file.
// EncryptContainer encrypts it under the receiver's key that the form
// carries; BuildCarrier wraps it into the carrier with the routing data.
//
// Questions and messages go through the platform's Ui(); the card dialogs
// through the windows handed in. Everything runs on the user-interface
// thread.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/log.h"
#include "foundation/memblock.h"
#include "transmit/card_pin_dialog.h"
#include "transmit/card_procedure_dialog.h"
#include "transmit/send_steps.h"

class ContainerC;
class HbzIccC;

// Texts of the building steps, byte for byte as the user sees them.
inline constexpr char MSG_SIGN_CAPTION[] = "Digitale Signatur";
inline constexpr char MSG_SIGN_QUESTION[] = "Wollen Sie das Dokument digital unterschreiben ?";
inline constexpr char MSG_SEND_IMPOSSIBLE[] = "Der Sendevorgang kann nicht durchgeführt werden.";
inline constexpr char MSG_PROBLEM_CAPTION[] = "Ein Problem";
inline constexpr char MSG_UNKNOWN_PROCEDURE[] =
    "Die Signaturmethode kann mit diesem Produkt nicht durchgeführt werden";
inline constexpr char MSG_READER_NOT_OPENED[] = "Der Kartenleser konnte nicht geöffnet werden";
inline constexpr char MSG_SIGNATURE_FAILED[] = "Signatur fehlgeschlagen";
inline constexpr char MSG_CARD_SIGNATURE_FAILED[] = "Die Signatur ist fehlgeschlagen. ";
inline constexpr char MSG_CONFIRM_CAPTION[] = "Bestätigungsanfrage";
inline constexpr char MSG_KVK_QUESTION[] =
    "Haben Sie eine Krankenversicherungskarte und einen angeschlossenen Kartenleser ?";
inline constexpr char MSG_KVK_INSERT[] =
    "Bitte legen Sie Ihre Krankenversicherungskarte in den Kartenleser ein";
inline constexpr char MSG_KVK_INSERT_CAPTION[] = "Start der Signatur";
inline constexpr char MSG_UTIMACO_QUESTION[] =
    "Haben Sie eine Utimaco Chipkarte und einen angeschlossenen Kartenleser ?";
inline constexpr char MSG_SIGNTRUST_QUESTION[] =
    "Haben Sie eine Signtrust Signaturkarte und einen angeschlossenen Kartenleser ?";
inline constexpr char MSG_TELESEC_QUESTION[] =
    "Haben Sie eine Telesec Signaturkarte und einen angeschlossenen Kartenleser ?";
inline constexpr char MSG_KEYDISK_QUESTION[] = "Sind Sie im Besitz einer gültigen HBZ Schlüsseldiskette ?";
inline constexpr char MSG_KEYDISK_INSERT[] = "Bitte legen Sie die Schlüsseldiskette ein";
inline constexpr char MSG_KEYDISK_NO_CERTIFICATE[] = "Auf der Diskette wurde kein Zertifikat gefunden";
inline constexpr char MSG_KEYDISK_UNREADABLE[] = "Der Schlüssel konnte nicht von der Diskette gelesen werden";
inline constexpr char MSG_SERIOUS_CAPTION[] = "Ein ernstes Problem";

// The procedure ids a form may name, and the receiver key's procedure.
inline constexpr char PROC_KVK[] = "KVKARTE1";
inline constexpr char PROC_UTIMACO[] = "UTIMACO1";
inline constexpr char PROC_SIGNTRUST[] = "SIGNTRUST1";
inline constexpr char PROC_KEYFILE[] = "HBZRSA1";
inline constexpr char PROC_TELESEC[] = "TELESEC1";

// Files of the building steps.
inline constexpr char DROP_CONTAINER_FILE[] = "container.hbzteu";
inline constexpr char DROP_CARRIER_FILE[] = "carrier.hbzteu";
inline constexpr char PUBLIC_CERT_FILE[] = "PubCert.hbzteu";
inline constexpr char PUBLIC_CERT_TEMPLATE[] = "HbzCertPublic101.hbzteu";
inline constexpr char KEY_FILE_PREFIX[] = "HbzCertPrivate";  // + number + ".hbzteu"
inline constexpr char KEY_FILE_SUFFIX[] = ".hbzteu";

inline constexpr char CARRIER_DESTINATION_PROCESSOR[] = "Quoll Transponder";
inline constexpr char CARRIER_DESTINATION_TRANSPORT[] = "TPIP";
inline constexpr std::size_t COMPUTER_NAME_MAX = 100;

// What the builder takes from its surroundings; empty texts take the
// program's own values, so the shell fills only what it knows better.
struct MessageBuilderOptions {
  std::string programFolder;  // where the snapshot file goes; "": ProgramFolder()
  std::string keyDiskFolder;  // the key diskette's folder; "": the setting KEYDISK
  std::string startStamp;     // eight lower-case hexadecimal digits of the start time; "": now
  std::string instanceId;     // "": FormatInstanceId
  std::string computerName;   // "": the host's name
  HbzIccC* icc = nullptr;     // the card object; null: TheIcc()
};

// The key file found in the key diskette's folder.
struct KeyFileChoice {
  std::string path;          // "": none
  std::int32_t number = 0;   // the decimal digits after "HbzCertPrivate"
};

// The first file (by name, compared byte for byte) of the folder whose name
// is "HbzCertPrivate" + anything + ".hbzteu" in any case of the letters.
// The key number is read from the decimal digits directly after the prefix
// only (none: 0; clamped to the 32-bit range).
KeyFileChoice FindKeyFile(const std::string& folder);

// The public-key file of a Signtrust card: a container of type "CONTAINER"
// melted from the template when there is one, with N the modulus (a leading
// 0x00 of its DER encoding dropped, nothing else) and E the exponent, both
// least significant byte first, frozen to path. 1/0.
int WriteCardPublicKeyFile(const char* path, const char* templatePath, const std::uint8_t* modulus,
                           std::size_t modulusLength, const std::uint8_t* exponent,
                           std::size_t exponentLength);

class MessageBuilderC : public SendSteps, public StrixClientC {
 public:
  MessageBuilderC(SendDocument& document, CardPinUi& pinUi, SignProcedureUi& procedureUi,
                  MessageBuilderOptions options = {});
  ~MessageBuilderC() override;

  MemBlock BuildContainer() override;
  MemBlock EncryptContainer(MemBlock plain, SendEncryptionFacts& facts) override;
  MemBlock BuildCarrier(MemBlock container, const char* hopDescription, const char* sha1Text,
                        const SendEncryptionFacts& facts) override;

  // The snapshot file's path: the program folder + "/" + start stamp + ".quoll".
  std::string SnapshotPath() const;
  const std::string& InstanceId() const { return instanceId_; }

 private:
  struct FormBytes;

  bool WriteCustomFields(ContainerC& container);
  bool WriteObjectData(ContainerC& container);
  // The two snapshots; the second one's bytes into form. False: no bytes.
  bool TakeSnapshots(FormBytes& form);
  bool Sign(ContainerC& container, const FormBytes& form);
  bool SignKvk(ContainerC& container, const FormBytes& form);
  bool SignWithCard(ContainerC& container, const FormBytes& form, const char* procedure);
  bool SignWithKeyFile(ContainerC& container, const FormBytes& form);
  void WriteDocumentKeys(ContainerC& container, const FormBytes& form, const char* procedure);
  // The question with Yes and No; true for Yes. A No to a procedure's first
  // question also shows that the send cannot go on.
  bool Ask(const char* text, const char* caption);
  bool AskProcedure(const char* question);
  void Problem(const char* text, const char* caption = MSG_PROBLEM_CAPTION);
  HbzIccC& Icc();

  SendDocument& document_;
  CardPinUi& pinUi_;
  SignProcedureUi& procedureUi_;
  MessageBuilderOptions options_;
  std::string instanceId_;
};
