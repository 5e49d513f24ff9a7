/*
 * Builds the message to be sent in up to three stages, each passing on a memory block, with 0 for
 * failure. BuildContainer collects custom fields, object data and a snapshot of the form, signs
 * them if the workflow asks for it, and freezes the result. EncryptContainer turns that block into
 * an encrypted one and notes how in SendEncryptionFacts. BuildCarrier wraps the plain or encrypted
 * container with routing and destination details and writes those facts beside it. The workflow
 * settings come from g_kernel throughout.
 */
#include "transmit/message_builder.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "foundation/file_helpers.h"
#include "foundation/product.h"
#include "foundation/settings_keys.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/form_object.h"
#include "kernel/kernel.h"
#include "platform/clock.h"
#include "platform/global_memory.h"
#include "platform/program_folder.h"
#include "platform/user_interface.h"
#include "transmit/container.h"
#include "transmit/icc.h"
#include "transmit/message_form_bytes.h"
#include "transmit/rsa.h"
#include "transmit/sha1.h"

namespace {

constexpr char kDataPrefix[] = "HBZTEU.DATA";

// The kinds whose data goes into the container.
bool CarriesData(int kind) {
  // A kind not listed here sends no data, so a new kind with content has to be added.
  switch (kind) {
    case TEXT:
    case CHECKBOX:
    case FIELD:
    case ALTTEXT:
    case COMBOFIELD:
    case MLFIELD:
      return true;
    default:
      return false;
  }
}

// The text of a global text handle an object answered (the handle is freed);
// an empty text for none.
std::string TakeText(GlobalHandle handle) {
  // The text is copied out before the handle is freed.
  std::string text = HandleText(handle);
  if (handle != 0) GlobFreeCounted(handle, HandleKind::Text);
  return text;
}

void SetSysSha1(const char* text) {
  // The text is passed as a bare address, so it must stay valid until the command returns.
  SendNamedCommand(SENDER_SHELL, SEND_STAMP_OBJECT, CM_SETDATA, 0, reinterpret_cast<Word>(text), 0);
}

std::string LocalTimeText() {
  char text[FORMAT_TIME_SIZE];
  FormatTimeStamp(text, sizeof text, 0, 0);
  return text;
}

std::string HostName() {
  // One byte is held back and the last one set to 0, because gethostname need not terminate a name
  // it cuts off. A failure gives an empty name.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  name[sizeof name - 1] = '\0';
  return name;
}

// Writes the frozen block to the file in the current folder when the setting
// asks for it; the block stays with the caller.
void DropIfAsked(const IniKey& setting, MemBlock block, const char* fileName) {
  if (ReadIniBool(setting)) WriteBlockToFile(block, fileName, 0, 0);
}

}  // namespace

MessageBuilderC::MessageBuilderC(SendDocument& document, CardPinUi& pinUi,
                                 SignProcedureUi& procedureUi, MessageBuilderOptions options)
    : document_(document), pinUi_(pinUi), procedureUi_(procedureUi), options_(std::move(options)) {
  SetNames("MessageBuilderC", "msgbuild");
  // Options the caller filled in are kept; only empty ones get a value here.
  instanceId_ = options_.instanceId;
  if (instanceId_.empty()) {
    char id[INSTANCE_ID_SIZE];
    FormatInstanceId(id, sizeof id);
    instanceId_ = id;
  }
  if (options_.programFolder.empty()) options_.programFolder = ProgramFolder();
  if (options_.startStamp.empty()) {
    char stamp[16];
    // Eight hexadecimal digits with leading zeros: a clock value of 255 gives "000000ff". The
    // stamp is fixed for the life of the builder, so SnapshotPath keeps naming the same file.
    std::snprintf(stamp, sizeof stamp, "%08x", static_cast<unsigned>(CurrentClock().Now()));
    options_.startStamp = stamp;
  }
  if (options_.computerName.empty()) options_.computerName = HostName();
  // Applies to a name given in the options as well as to the host's own.
  if (options_.computerName.size() > COMPUTER_NAME_MAX) options_.computerName.resize(COMPUTER_NAME_MAX);
}

MessageBuilderC::~MessageBuilderC() = default;

std::string MessageBuilderC::SnapshotPath() const {
  std::string folder = options_.programFolder;
  // "/tmp" and "/tmp/" both lead to "/tmp/000000ff.quoll" for that stamp; an empty folder gives a
  // path relative to the current one.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + options_.startStamp + ".quoll";
}

HbzIccC& MessageBuilderC::Icc() { return options_.icc != nullptr ? *options_.icc : TheIcc(); }

bool MessageBuilderC::Ask(const char* text, const char* caption) {
  // Any answer other than IDYES counts as no.
  return Ui().MessageBox(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool MessageBuilderC::AskProcedure(const char* question) {
  if (Ask(question, MSG_SIGN_CAPTION)) return true;
  Ui().MessageBox(nullptr, MSG_SEND_IMPOSSIBLE, MSG_SIGN_CAPTION, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void MessageBuilderC::Problem(const char* text, const char* caption) {
  Log(text, 2);
  Ui().MessageBox(nullptr, text, caption, MB_OK | MB_ICONSTOP);
}

bool MessageBuilderC::WriteCustomFields(ContainerC& container) {
  const WORKFLOW& workflow = g_kernel->workflow;
  for (int i = 0; i < WORKFLOW_CUSTOM_FIELDS; ++i) {
    char key[64];
    // Keys count from 1 and the array from 0: customfield[0] goes to FIELD1.
    std::snprintf(key, sizeof key, "HBZTEU.KTWFI.CUSTOM.FIELD%d", i + 1);
    if (!container.SetString(key, workflow.customfield[i])) return false;
  }
  return true;
}

bool MessageBuilderC::WriteObjectData(ContainerC& container) {
  QKernelC& k = *g_kernel;
  const Word last = k.highestId < k.maxObjects ? k.highestId : k.maxObjects;
  for (Word id = 0; id <= last; ++id) {
    const FormObjectC* object = k.Object(id);
    // Ids may have gaps, so a missing object is passed over and does not end the loop.
    if (object == nullptr || !CarriesData(object->kind)) continue;
    char name[OBJECT_NAME_SIZE];
    std::snprintf(name, sizeof name, "%s", object->name);
    // Objects without a name, or with one that begins with an underscore, stay out of the
    // container.
    if (name[0] == '\0' || name[0] == '_') continue;
    const std::string text =
        TakeText(static_cast<GlobalHandle>(SendCommand(SENDER_SHELL, id, CM_GETDATA, 0, 0, 0)));
    // A name the container cannot take as a key (an element over 63
    // characters, an empty element) is left out; the rest goes on.
    if (!container.SetString(name, text.c_str(), CONTAINER_KIND_TEXT, kDataPrefix)) {
      LogString(name, "Object name not usable as a container key:", 2);
    }
  }
  return true;
}

bool MessageBuilderC::TakeSnapshots(FormBytes& form) {
  const std::string path = SnapshotPath();
  // The document puts the form's name and modified flag back however the
  // snapshots end.
  struct EndSnapshots {
    SendDocument& document;
    ~EndSnapshots() { document.EndSnapshots(); }
  };

  // A digest cannot cover its own text, so the form is saved twice: with an empty stamp to compute
  // the digest, then with that digest in the stamp. Blanking it first also keeps a stamp from an
  // earlier build out of the new digest.
  SetSysSha1("");
  // Declared before the first save, so that each return below ends the snapshots.
  EndSnapshots end{document_};
  if (!document_.SaveSnapshot(path.c_str())) {
    std::remove(path.c_str());
    Log("The first snapshot of the form was not written", 2);
    return false;
  }
  std::uint32_t size = 0;
  const MemBlock first = ReadFileToBlock(path.c_str(), &size, 0, 1);
  // The file is removed as soon as it has been read, whether or not that worked, so no copy of the
  // form stays in the folder.
  std::remove(path.c_str());
  if (first == 0) {
    Log("The first snapshot of the form cannot be read", 2);
    return false;
  }
  Sha1C sha;
  sha.HashBlock(first, 1);
  char text[SHA1_TEXT_SIZE];
  sha.GetDigestText(text, sizeof text, 0);
  // Has to come between the two saves: only the second snapshot contains the digest of the first.
  SetSysSha1(text);

  if (!document_.SaveSnapshot(path.c_str())) {
    std::remove(path.c_str());
    Log("The second snapshot of the form was not written", 2);
    return false;
  }
  form.block = ReadFileToBlock(path.c_str(), &size, 0, 1);
  std::remove(path.c_str());
  if (form.block == 0) {
    Log("The second snapshot of the form cannot be read", 2);
    return false;
  }
  // This digest covers the exact bytes that go into the container, including the stamp, and so is
  // a different value from the one stamped into the form.
  Sha1C formSha;
  formSha.HashBlock(form.block, 0);
  formSha.GetDigestText(form.digestText, sizeof form.digestText, 0);
  formSha.GetDigest(form.digest);
  return true;
}

MemBlock MessageBuilderC::BuildContainer() {
  if (g_kernel == nullptr) return 0;
  ContainerC container(instanceId_.c_str(), "CONTAINER");
  if (container.Root() == nullptr) return 0;
  Log("Building the message container", 1);
  // A custom field that cannot be stored ends the build, while an object with an unusable name is
  // merely logged.
  if (!WriteCustomFields(container) || !WriteObjectData(container)) return 0;

  FormBytes form;
  if (!TakeSnapshots(form)) return 0;
  if (!container.SetString("HBZTEU.UI.QUOLL.FORMSIGMA", "1") ||
      !container.SetBlock("HBZTEU.UI.QUOLL.FORM1", form.block, CONTAINER_KIND_FILE)) {
    return 0;
  }

  // Sign receives both the container and the form bytes, so it has to run before the form is freed
  // and the container frozen. If it fails there is no container at all, rather than an unsigned
  // one.
  if (g_kernel->workflow.usesignature != 0 && !Sign(container, form)) return 0;

  form.Free();
  const MemBlock frozen = container.Freeze();
  if (frozen == 0) return 0;
  // The file shows the container as it is before EncryptContainer. Its writing has no influence on
  // the result.
  DropIfAsked(INI_DROPCONTAINER, frozen, DROP_CONTAINER_FILE);
  return frozen;
}

MemBlock MessageBuilderC::EncryptContainer(MemBlock plain, SendEncryptionFacts& facts) {
  RsaEngineC engine;
  // A missing kernel and a missing certificate are handled like a key that does not load: the
  // plain block is freed and the user is told, so the caller must not use it afterwards.
  const MemBlock key = g_kernel != nullptr ? g_kernel->workflow.encryptioncert : 0;
  if (key == 0 || engine.LoadPublicKey(key, 0, 1) == 0) {
    MemBlockFree(plain);
    Problem(SEND_MSG_ENCRYPTION_FAILED, MSG_SERIOUS_CAPTION);
    return 0;
  }
  // Taken before the encryption, because plain is not touched again after PublicBlock.
  const std::uint32_t plainSize = MemBlockSize(plain);
  const MemBlock encrypted = engine.PublicBlock(plain, 1);
  if (encrypted == 0) {
    Problem(SEND_MSG_ENCRYPTION_FAILED, MSG_SERIOUS_CAPTION);
    return 0;
  }
  // The facts are filled only once the encryption has succeeded; after a failure they are as the
  // caller passed them.
  std::snprintf(facts.procedure, sizeof facts.procedure, "%s", PROC_KEYFILE);
  std::snprintf(facts.keyIdText, sizeof facts.keyIdText, "%d", static_cast<int>(engine.KeyId()));
  std::snprintf(facts.plainSizeText, sizeof facts.plainSizeText, "%u", plainSize);
  Log("Container encrypted", 1);
  return encrypted;
}

// Uses up the container block on each path, including the early failures, so the caller must
// neither free nor use it after the call.
MemBlock MessageBuilderC::BuildCarrier(MemBlock container, const char* hopDescription,
                                       const char* sha1Text, const SendEncryptionFacts& facts) {
  if (g_kernel == nullptr) {
    MemBlockFree(container);
    return 0;
  }
  const WORKFLOW& workflow = g_kernel->workflow;
  ContainerC carrier(instanceId_.c_str(), "CARRIER");
  if (carrier.Root() == nullptr) {
    MemBlockFree(container);
    return 0;
  }
  bool ok = true;
  // SetString stands before "&& ok" so that it runs even after an earlier failure; one failed key
  // keeps ok false to the end.
  auto set = [&](const char* key, const char* text) { ok = carrier.SetString(key, text) != 0 && ok; };

  // Fields from 11 on are repeated outside the container, where they can be read without opening
  // or decrypting it: FIELD11 comes from customfield[10]. Fields 1 to 10 are not copied to the
  // carrier.
  for (int i = 11; i <= WORKFLOW_CUSTOM_FIELDS; ++i) {
    char key[64];
    std::snprintf(key, sizeof key, "HBZTEU.CARGO.OBJECT1.KTWFI.CUSTOM.FIELD%d", i);
    set(key, workflow.customfield[i - 1]);
  }
  char institute[INI_TEXT_SIZE];
  ReadIniText(institute, INI_INSTITUTE);
  set("HBZTEU.ROUTING.HOPSIGMA", "1");
  set("HBZTEU.ROUTING.HOP1.INSTITUTE", institute);
  set("HBZTEU.ROUTING.HOP1.PROCESSOR", instanceId_.c_str());
  set("HBZTEU.ROUTING.HOP1.COMPUTERNAME", options_.computerName.c_str());
  set("HBZTEU.ROUTING.HOP1.TS", LocalTimeText().c_str());
  set("HBZTEU.ROUTING.HOP1.DESC", hopDescription != nullptr ? hopDescription : "");
  set("HBZTEU.CARGO.OBJECTSIGMA", "1");
  ok = carrier.SetBlock("HBZTEU.CARGO.OBJECT1.OBJECT", container, CONTAINER_KIND_CONTAINER) != 0 && ok;
  MemBlockFree(container);
  set("HBZTEU.CARGO.OBJECT1.SHAASC", sha1Text != nullptr ? sha1Text : "");
  // For a container sent plain with empty facts these three keys are missing altogether, not
  // present with empty values.
  if (facts.procedure[0] != '\0') set("HBZTEU.CARGO.OBJECT1.CRYPT", facts.procedure);
  if (facts.keyIdText[0] != '\0') set("HBZTEU.CARGO.OBJECT1.CERTUID", facts.keyIdText);
  if (facts.plainSizeText[0] != '\0') set("HBZTEU.CARGO.OBJECT1.REALSIZE", facts.plainSizeText);
  set("HBZTEU.CARGO.SOURCE.PROCESSOR", instanceId_.c_str());
  set("HBZTEU.CARGO.SOURCE.TS", LocalTimeText().c_str());
  set("HBZTEU.CARGO.DESTINATION.PROCESSOR", CARRIER_DESTINATION_PROCESSOR);
  set("HBZTEU.CARGO.DESTINATION.TRANSPORT", CARRIER_DESTINATION_TRANSPORT);
  set("HBZTEU.CARGO.DESTINATION.ADR", workflow.ptransponder);
  set("HBZTEU.CARGO.DESTINATION.ALTADR", workflow.stransponder);
  set("HBZTEU.CARGO.DESTINATION.PROCESS", workflow.process);
  // Tested once for all the keys above, so an incomplete carrier is never frozen.
  if (!ok) {
    Log("The carrier cannot be built", 2);
    return 0;
  }
  const MemBlock frozen = carrier.Freeze();
  if (frozen == 0) return 0;
  DropIfAsked(INI_DROPCARRIER, frozen, DROP_CARRIER_FILE);
  return frozen;
}
