// The signature part of MessageBuilderC: the question of an optional
// signature, the choice of a procedure for a group code, the five
// procedures with their questions, card operations and confirmations, and
// the document keys of a signed container.
#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file_helpers.h"
#include "foundation/product.h"
#include "foundation/settings_keys.h"
#include "kernel/kernel.h"
#include "platform/user_interface.h"
#include "transmit/container.h"
#include "transmit/icc.h"
#include "transmit/message_builder.h"
#include "transmit/message_form_bytes.h"
#include "transmit/rsa.h"

namespace {

// Handed over as the prefix for the short keys below, such as SEAL or CRYPT. The signature's keys
// lie one level under the document they belong to.
constexpr char kDocument[] = "HBZTEU.DOCUMENTS.DOCUMENT1";
constexpr char kSignature[] = "HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE";
// These codes name a group and no procedure of their own, so Sign lets the user pick one before it
// branches.
constexpr const char* kGroupCodes[] = {"NAV", "NAVONLY", "MAV", "MAVONLY", "OMNI", "SAV"};
constexpr std::size_t kKvkTextSize = 1024;
constexpr std::size_t kCardIdSize = 256;

// The wait cursor for the length of a scope.
class WaitCursor {
 public:
  // The callers put this object in a block of its own, so that the normal cursor is back before
  // the next message box opens.
  WaitCursor() { Ui().SetWaitCursor(true); }
  ~WaitCursor() { Ui().SetWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Closes the card reader when the scope ends, on every path that opened it.
class OpenReader {
 public:
  // Remembers whether Open succeeded, because only a reader that was opened may be closed again.
  explicit OpenReader(HbzIccC& icc) : icc_(icc), open_(icc.Open() != 0) {}
  ~OpenReader() { Close(); }
  OpenReader(const OpenReader&) = delete;
  OpenReader& operator=(const OpenReader&) = delete;
  bool IsOpen() const { return open_; }
  // Can be called more than once: the flag makes the destructor's call do nothing after an earlier
  // close.
  void Close() {
    if (open_) icc_.Close();
    open_ = false;
  }

 private:
  HbzIccC& icc_;
  bool open_;
};

bool IsGroupCode(const char* id) {
  return std::any_of(std::begin(kGroupCodes), std::end(kGroupCodes),
                     [id](const char* code) { return std::strcmp(code, id) == 0; });
}

// Wraps plain bytes into a temporary block and frees it whether or not the container accepted it,
// so callers keep no handle. False means that either the block or the entry could not be made.
bool SetBytes(ContainerC& container, const char* key, const std::uint8_t* bytes, std::size_t n,
              const char* prefix) {
  const MemBlock block = BlockFromBuffer(bytes, static_cast<std::uint32_t>(n));
  if (block == 0) return false;
  const int ok = container.SetBlock(key, block, CONTAINER_KIND_BINARY, prefix);
  MemBlockFree(block);
  return ok != 0;
}

std::string Decimal(long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

// The decimal digits at text, at most to the 32-bit limit; 0 for none.
std::int32_t LeadingDigits(const char* text) {
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Tested after each digit, so value never grows beyond what one more digit can add to a 64-bit
    // number. "0042.x" gives 42, and "2147483648" gives 2147483647.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

// Picks one key file out of a folder: names are matched by prefix and suffix without regard to
// case, and the first in byte order wins. Names that differ only in the numbers 9 and 10 therefore
// yield the one with 10. An empty path in the answer means that the folder could not be read or
// holds no such file.
KeyFileChoice FindKeyFile(const std::string& folder) {
  KeyFileChoice choice;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return choice;
  const std::size_t prefix = std::strlen(KEY_FILE_PREFIX);
  const std::size_t suffix = std::strlen(KEY_FILE_SUFFIX);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::size_t n = std::strlen(entry->d_name);
    // Keeps n - suffix below from running under zero, and stops a short name from matching with
    // prefix and suffix overlapping.
    if (n < prefix + suffix) continue;
    if (strncasecmp(entry->d_name, KEY_FILE_PREFIX, prefix) != 0) continue;
    if (strcasecmp(entry->d_name + n - suffix, KEY_FILE_SUFFIX) != 0) continue;
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  if (names.empty()) return choice;
  // readdir promises no order; sorting makes the choice the same on each run.
  std::sort(names.begin(), names.end());
  std::string path = folder.empty() ? std::string(".") : folder;
  // back() is allowed because path holds at least "." here.
  if (path.back() != '/') path += '/';
  choice.path = path + names.front();
  choice.number = LeadingDigits(names.front().c_str() + prefix);
  return choice;
}

// Starts from the template's contents where that file exists and sets the modulus and exponent on
// top. Answers 0 when one of them could not be stored, otherwise the result of writing the file.
int WriteCardPublicKeyFile(const char* path, const char* templatePath, const std::uint8_t* modulus,
                           std::size_t modulusLength, const std::uint8_t* exponent,
                           std::size_t exponentLength) {
  ContainerC key("[unknown]", "CONTAINER");
  if (templatePath != nullptr && FileExists(templatePath)) key.MeltFromFile(templatePath);
  // The certificate keeps the modulus as a DER integer: a leading zero byte
  // stands there only to keep the number positive and is not part of it.
  if (modulusLength > 0 && modulus[0] == 0x00) {
    ++modulus;
    --modulusLength;
  }
  std::vector<std::uint8_t> n(modulusLength), e(exponentLength);
  // DER puts the highest byte first, while the key file gets the lowest first: 00 C3 5A ends up as
  // 5A C3.
  HbzIccC::ReverseBytes(n.data(), modulus, modulusLength);
  HbzIccC::ReverseBytes(e.data(), exponent, exponentLength);
  if (!SetBytes(key, "HBZTEU.CERTS.CERT1.N", n.data(), n.size(), nullptr) ||
      !SetBytes(key, "HBZTEU.CERTS.CERT1.E", e.data(), e.size(), nullptr)) {
    return 0;
  }
  return key.FreezeToFile(path);
}

// True means that the container may be used further, and that includes an optional signature the
// user declined, where nothing is added. False means that a signature was wanted or required but
// did not come about.
bool MessageBuilderC::Sign(ContainerC& container, const FormBytes& form) {
  const WORKFLOW& workflow = g_kernel->workflow;
  if (workflow.mustsign == 0 && !Ask(MSG_SIGN_QUESTION, MSG_SIGN_CAPTION)) return true;

  // A copy of the same size as the workflow's field, because the choice for a group code replaces
  // it and the form's own setting must stay as it is.
  char procedure[sizeof workflow.signatureproc];
  std::snprintf(procedure, sizeof procedure, "%s", workflow.signatureproc);
  if (IsGroupCode(procedure)) {
    DSignProcedureC dialog;
    dialog.SetCode(procedure);
    dialog.DoModal(procedureUi_);
    // From here on only the text of Code() counts; if it is none of the five procedure ids, it
    // ends at the unknown procedure message below.
    std::snprintf(procedure, sizeof procedure, "%s", dialog.Code());
  }
  LogString(procedure, "Signature procedure:", 1);

  if (std::strcmp(procedure, PROC_KVK) == 0) return SignKvk(container, form);
  // These three share one path because they differ only in their questions, the card call and the
  // details they store.
  if (std::strcmp(procedure, PROC_UTIMACO) == 0 || std::strcmp(procedure, PROC_SIGNTRUST) == 0 ||
      std::strcmp(procedure, PROC_TELESEC) == 0) {
    return SignWithCard(container, form, procedure);
  }
  if (std::strcmp(procedure, PROC_KEYFILE) == 0) return SignWithKeyFile(container, form);
  Problem(MSG_UNKNOWN_PROCEDURE);
  return false;
}

// Called by each procedure only after its last question and its last possible refusal, so a
// signature that was broken off leaves the container as it was. The digest is stored twice, as
// text and as raw bytes.
void MessageBuilderC::WriteDocumentKeys(ContainerC& container, const FormBytes& form,
                                        const char* procedure) {
  container.SetString("HBZTEU.DOCUMENTS.DOCSIGMA", "1");
  container.SetBlock("DATA", form.block, CONTAINER_KIND_FILE, kDocument);
  container.SetString("SHAASC", form.digestText, CONTAINER_KIND_TEXT, kDocument);
  SetBytes(container, "SHABIN", form.digest.data(), form.digest.size(), kDocument);
  container.SetString("CRYPT", procedure, CONTAINER_KIND_TEXT, kSignature);
}

// Computes no seal: the text read from the card and the user's confirmation are all that is
// recorded.
bool MessageBuilderC::SignKvk(ContainerC& container, const FormBytes& form) {
  if (!AskProcedure(MSG_KVK_QUESTION)) return false;
  Ui().MessageBox(nullptr, MSG_KVK_INSERT, MSG_KVK_INSERT_CAPTION, MB_OK | MB_ICONINFORMATION);
  char text[kKvkTextSize] = {};
  // Two flags, because a reader that did not open and a card that could not be read lead to
  // different messages, and both are shown only after the block has ended.
  bool opened = false, read = false;
  {
    WaitCursor wait;
    // Declared after the cursor object, so it is destroyed first: the reader is closed while the
    // wait cursor still shows.
    OpenReader reader(Icc());
    opened = reader.IsOpen();
    if (opened) read = Icc().ReadKvk(text) != 0;
  }
  if (!opened) {
    Problem(MSG_READER_NOT_OPENED);
    return false;
  }
  if (!read) {
    Problem(MSG_SIGNATURE_FAILED);
    return false;
  }
  const std::string confirmation =
      std::string("Zertifikatsnummer: unbekannt\n") + "\nErstellt durch: KVK\n" + "\nAusgestellt für: " +
      text +
      "\n\nDie Krankenversicherungskarte ist keine digitale Unterschrift im Sinne des "
      "Signaturgesetztes. Sie dient nur zur verbesserten Identifikation Ihrer Person." +
      "\n\nWollen Sie Ihre Identität damit bestätigen ?";
  if (!Ask(confirmation.c_str(), MSG_CONFIRM_CAPTION)) return false;
  WriteDocumentKeys(container, form, PROC_KVK);
  container.SetString("OPT1", text, CONTAINER_KIND_TEXT, kSignature);
  return true;
}

// Asks for the PIN, lets the card sign the form's digest, then stores the seal with whatever the
// card told about its owner. The messages wait until the reader is closed and the PIN is wiped.
bool MessageBuilderC::SignWithCard(ContainerC& container, const FormBytes& form, const char* procedure) {
  const bool utimaco = std::strcmp(procedure, PROC_UTIMACO) == 0;
  const bool telesec = std::strcmp(procedure, PROC_TELESEC) == 0;
  const char* question =
      utimaco ? MSG_UTIMACO_QUESTION : telesec ? MSG_TELESEC_QUESTION : MSG_SIGNTRUST_QUESTION;
  if (!AskProcedure(question)) return false;

  DCardPinC pinDialog;
  if (pinDialog.DoModal(pinUi_) != IDOK) return false;

  HbzIccC& icc = Icc();
  std::uint8_t seal[ICC_BUFFER_SIZE] = {};
  std::uint32_t sealLength = 0;
  char cardId[kCardIdSize] = {};
  bool opened = false, signedOk = false;
  {
    WaitCursor wait;
    OpenReader reader(icc);
    opened = reader.IsOpen();
    // Left empty on purpose: without a reader no card call may run, and the message follows after
    // the block.
    if (!opened) {
    } else if (utimaco) {
      // The only one of the three calls that fills cardId; for the other cards the identity comes
      // from the certificate values read below.
      signedOk = icc.SignUtimaco(pinDialog.Pin(), form.digest, seal, &sealLength, cardId) != 0;
    } else if (telesec) {
      signedOk = icc.SignTelesec(pinDialog.Pin(), form.digest, seal, &sealLength) != 0;
    } else {
      signedOk = icc.SignSigntrust(pinDialog.Pin(), form.digest, seal, &sealLength) != 0;
    }
  }
  // Placed ahead of the first return after signing, so the PIN is gone on success and on failure
  // alike, and before a message box can hold things up.
  pinDialog.Wipe();
  if (!opened) {
    Problem(MSG_READER_NOT_OPENED);
    return false;
  }
  if (!signedOk) {
    std::string text = MSG_CARD_SIGNATURE_FAILED;
    // The text buffer is filled only when the card object reports an error; otherwise the general
    // message stands alone.
    if (icc.ErrorState() != ICC_NO_ERROR) {
      char error[256];
      icc.GetErrorText(error, sizeof error);
      text += error;
    }
    Problem(text.c_str());
    return false;
  }

  // This branch ends without the closing confirmation, as it has only the card's id and no owner's
  // names to show.
  if (utimaco) {
    WriteDocumentKeys(container, form, procedure);
    container.SetString("CERTUID", cardId, CONTAINER_KIND_TEXT, kSignature);
    container.SetString("CNAME", cardId, CONTAINER_KIND_TEXT, kSignature);
    if (cardId[0] != '\0') container.SetString("HBZTEU.DATA.OBJECT1.CERTUID", cardId);
    SetBytes(container, "SEAL", seal, sealLength, kSignature);
    return true;
  }

  // The reader is closed by now, so this and the values below are what the card object kept from
  // signing.
  const std::span<const std::uint8_t> serial = icc.SerialNumber();
  // Two hex digits a byte plus the end mark: 10 bytes need 21 characters. An empty serial still
  // leaves one zero character, which prints as nothing.
  std::vector<char> serialHex(serial.size() * 2 + 1);
  HbzIccC::BytesToHex(serialHex.data(), serial.data(), serial.size());
  const std::string certificateNumber = Decimal(static_cast<std::int32_t>(icc.CertificateNumber()));
  const std::string confirmation =
      std::string("Zertifikatsnummer: ") + certificateNumber + "\nKartennummer: " + serialHex.data() +
      (telesec ? "\nAusgestellt durch: TeleSec" : "\nAusgestellt durch: DPAG Signtrust") +
      "\nAusgestellt für: " + icc.CommonName() + "\nNachname: " + icc.Surname() + "\nVorname: " +
      icc.GivenName() + "\n\nWollen Sie mit diesem Zertifikat unterschreiben ?";
  // The card has already signed at this point. A "no" simply drops the seal, because nothing has
  // been written to the container yet.
  if (!Ask(confirmation.c_str(), MSG_CONFIRM_CAPTION)) return false;

  WriteDocumentKeys(container, form, procedure);
  SetBytes(container, "SEAL", seal, sealLength, kSignature);
  if (!serial.empty()) SetBytes(container, "ICCSN", serial.data(), serial.size(), kSignature);
  // Without a certificate only the seal and, where present, the serial number are stored. Names
  // the certificate leaves empty get no key at all, so a reader of the container can tell missing
  // from given.
  if (icc.Certificate() != 0) {
    container.SetString("CERTUID", certificateNumber.c_str(), CONTAINER_KIND_TEXT, kSignature);
    container.SetBlock("X509PUBCERT", icc.Certificate(), CONTAINER_KIND_BINARY, kSignature);
    if (icc.CommonName()[0] != '\0') container.SetString("CNAME", icc.CommonName(), CONTAINER_KIND_TEXT, kSignature);
    if (icc.GivenName()[0] != '\0') container.SetString("VNAME", icc.GivenName(), CONTAINER_KIND_TEXT, kSignature);
    if (icc.Surname()[0] != '\0') container.SetString("NNAME", icc.Surname(), CONTAINER_KIND_TEXT, kSignature);
    const std::span<const std::uint8_t> n = icc.Modulus();
    const std::span<const std::uint8_t> e = icc.Exponent();
    if (!n.empty()) SetBytes(container, "N", n.data(), n.size(), kSignature);
    if (!e.empty()) SetBytes(container, "E", e.data(), e.size(), kSignature);
  }
  // Reached by Signtrust cards only, since Utimaco has returned above. A file that cannot be
  // written is logged and does not undo the signature.
  if (!telesec) {
    // The card's public key for the receiving side's records; the file
    // stays in the current folder.
    const std::span<const std::uint8_t> n = icc.Modulus();
    const std::span<const std::uint8_t> e = icc.Exponent();
    if (WriteCardPublicKeyFile(PUBLIC_CERT_FILE, PUBLIC_CERT_TEMPLATE, n.data(), n.size(), e.data(),
                               e.size()) == 0) {
      Log("The card's public key file was not written", 2);
    }
  }
  return true;
}

// Finds a key file, shows whose key it is, and loads the private key for signing only after the
// user has agreed.
bool MessageBuilderC::SignWithKeyFile(ContainerC& container, const FormBytes& form) {
  if (!AskProcedure(MSG_KEYDISK_QUESTION)) return false;
  Ui().MessageBox(nullptr, MSG_KEYDISK_INSERT, APP_TITLE, MB_OK | MB_ICONINFORMATION);

  std::string folder = options_.keyDiskFolder;
  if (folder.empty()) {
    char setting[INI_TEXT_SIZE];
    ReadIniText(setting, INI_KEYDISK);
    folder = setting;
    // A folder from the options is used as it stands, whereas a setting that is not absolute is
    // taken relative to the program folder: "keys" under "/opt/app" gives "/opt/app/keys". An
    // empty setting means the program folder itself.
    if (folder.empty() || folder[0] != '/') {
      std::string base = options_.programFolder;
      if (!base.empty() && base.back() != '/') base += '/';
      folder = base + folder;
    }
  }
  KeyFileChoice choice;
  {
    WaitCursor wait;
    choice = FindKeyFile(folder);
  }
  if (choice.path.empty()) {
    Problem(MSG_KEYDISK_NO_CERTIFICATE);
    return false;
  }
  LogString(choice.path.c_str(), "Key file:", 1);

  // Zeroed at the start, so a file that cannot be read as a container shows empty fields in the
  // question; the load further down then decides whether it is usable.
  char uid[256] = {}, creator[256] = {}, owner[256] = {};
  {
    ContainerC key("[unknown]", "CONTAINER");
    if (key.MeltFromFile(choice.path.c_str()) != 0) {
      key.GetString("CERT1.UID", uid, sizeof uid, nullptr, "HBZTEU.CERTS");
      key.GetString("CERT1.CREPROG", creator, sizeof creator, nullptr, "HBZTEU.CERTS");
      key.GetString("CERT1.OWNER", owner, sizeof owner, nullptr, "HBZTEU.CERTS");
    }
    key.WipeValues();  // the private values are in it too
  }
  const std::string confirmation = std::string("Zertifikatsnummer: ") + uid + "\nErstellt durch: " +
                                   creator + "\nAusgestellt für: " + owner +
                                   "\n\nWollen Sie mit diesem Schlüssel unterschreiben ?";
  if (!Ask(confirmation.c_str(), MSG_CONFIRM_CAPTION)) return false;

  RsaEngineC engine;
  if (engine.LoadPrivateKeyFromFile(choice.path.c_str(), 0) == 0) {
    Problem(MSG_KEYDISK_UNREADABLE);
    return false;
  }
  const MemBlock digest = BlockFromBuffer(form.digest.data(), static_cast<std::uint32_t>(form.digest.size()));
  // The guard keeps the engine from being called without a digest, and both failures then arrive
  // at the same message as a seal of 0.
  const MemBlock seal = digest != 0 ? engine.PrivateBlock(digest, 1) : 0;
  if (seal == 0) {
    Problem(MSG_SIGNATURE_FAILED);
    return false;
  }
  WriteDocumentKeys(container, form, PROC_KEYFILE);
  // The number comes from the digits in the file's name, not from the UID shown in the question; a
  // name without digits gives 0.
  container.SetString("CERTUID", Decimal(choice.number).c_str(), CONTAINER_KIND_TEXT, kSignature);
  container.SetBlock("SEAL", seal, CONTAINER_KIND_BINARY, kSignature);
  // The block from the engine is owned here and has to be freed once the container has been given
  // it.
  MemBlockFree(seal);
  return true;
}
