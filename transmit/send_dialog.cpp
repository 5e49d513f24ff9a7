/*
 * Carries one electronic transmission of the open form from the start button to the receipt.
 * OnStartSend builds, hashes, optionally encrypts and wraps the form in one run, then leaves
 * sender_ at work and returns. From there the timer ticks poll the sender and wait, move on to the
 * next protocol, or end in Succeeded, Refused or GaveUp. building_ and sender_ together bar a
 * second start, while ended_ marks a dialog that is closed and must not send any more. Success
 * closes the dialog; a refusal or a failure of all protocols drops the sender and enables the
 * start button again. carrier_ has to stay unchanged while sender_ exists, because each protocol
 * is started on it anew.
 */
#include "transmit/send_dialog.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "foundation/file_helpers.h"
#include "foundation/memblock.h"
#include "foundation/product.h"
#include "foundation/settings_keys.h"
#include "foundation/text_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "platform/desktop.h"
#include "records/workflow.h"
#include "transmit/sha1.h"

namespace {

constexpr char kMsgSent[] =
    "Der Vorgang wurde erfolgreich übertragen.\r\nRückmeldung:\r\n%s\r\nTransaktionsnummer: %u/%u (Bitte für "
    "Rückfragen notieren)";
// Taken when the server's reply holds no ktsuid (0); the number then stands alone instead of as a
// pair.
constexpr char kMsgSentPar[] =
    "Der Vorgang wurde erfolgreich übertragen.\r\nRückmeldung:\r\n%s\r\nTransaktionsnummer: %u (Bitte für "
    "Rückfragen notieren)";
constexpr char kMsgRefused[] = "Der Vorgang wurde nicht übertragen.\r\nRückmeldung:\r\n%s";
constexpr char kMsgGaveUp[] = "Der Vorgang konnte wegen eines Fehlers nicht übertragen werden.\r\n%s";
// Filled with the transponder, the process and the server's time, in that order.
constexpr char kReceiptWhere[] = "Elektronisch übertragen zu %s:%s, %s (Serverzeit)";
constexpr char kReceiptTan[] = "Transaktionsnummer: %u/%u (ggf. als Beleg drucken)";

constexpr char kLogTryTpip[] = "Try to talk to KTS/KTW using PROTOCOL_TPIP";
// Each abort text names the protocol about to be tried, not the one that has just failed, so it is
// logged before the new start.
constexpr char kLogAbort1[] = "KTMI_STATUS_ABORT 1. Try to talk to KTS/KTW using PROTOCOL_HTTPPOST_OHNE_PROXY";
constexpr char kLogAbort2[] = "KTMI_STATUS_ABORT 2. Try to talk to KTS/KTW using PROTOCOL_HTTPPOST_MIT_PROXY";
constexpr char kLogAbort3[] = "KTMI_STATUS_ABORT 3. Try to talk to KTS/KTW using PROTOCOL_MS_HTTPPOST";
constexpr char kLogAbort4[] =
    "KTMI_STATUS_ABORT 4. COMMUNICATION FAILURE. No suitable PROTOCOL found to talk to KTS/KTW.";
constexpr char kLogRefused[] = "KTMI_STATUS_FINISHEDBAD. General communication failure.";
constexpr char kLogProxyFound[] = "Found a Proxy Server entry:";
constexpr char kLogProxyNone[] = "Could not read registry settings. Assuming NO proxy";
constexpr char kLogProxyUnreadable[] = "Could not read registry Internet settings. Assuming NO proxy";
constexpr char kLogPlainSend[] =
    "Encryption is asked for, but the form holds no receiver key: the container is sent unencrypted";
constexpr char kLogStartRefused[] = "Start refused: a transmission is already being built or sent";
constexpr char kLogCancelled[] = "Transmission cancelled by the user";
constexpr char kLogFollowUpRefused[] = "Follow-up address not opened:";

// Environment names are case-sensitive here: a value set only as HTTP_PROXY is not seen.
constexpr char kProxyVariable[] = "http_proxy";

struct CardHint {
  const char* procedure;
  const char* hint;
};
constexpr CardHint kCardHints[] = {
    {"KVKARTE1", "Sie benötigen dafür Ihre Krankenversicherungskarte"},
    {"UTIMACO1", "Sie benötigen dafür eine Utimaco Signaturkarte"},
    {"SIGNTRUST1", "Sie benötigen dafür eine Signtrust Signaturkarte"},
    {"HBZRSA1", "Sie benötigen dafür ein HBZ Zertifikat z.B. auf Diskette"},
    {"TELESEC1", "Sie benötigen dafür eine Telesec Signaturkarte"},
};

// Takes an unsigned char because isalnum is undefined for negative values, which a plain char
// above 127 would give.
bool IsHostCharacter(unsigned char c) { return std::isalnum(c) != 0 || c == '.' || c == '-' || c == '_'; }

// The size test comes first, so strncasecmp never reads past the end of a view that is shorter
// than the prefix.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Name and text travel as addresses inside Words, so both must stay valid at least until the call
// returns; Succeeded passes buffers from its own stack.
void SetVariable(const char* name, const char* text) {
  SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>(name), reinterpret_cast<Word>(text), 0);
}

void SetObjectText(Word sender, const char* name, const char* text) {
  SendNamedCommand(sender, name, CM_SETDATA, 0, reinterpret_cast<Word>(text), 0);
}

}  // namespace

// Compares the id exactly, case included. The answer is a string literal and never null, so it can
// go straight into a control and nobody frees it.
const char* SendCardHint(const char* procedure) {
  if (procedure == nullptr) return "";
  for (const CardHint& entry : kCardHints) {
    if (std::strcmp(entry.procedure, procedure) == 0) return entry.hint;
  }
  return "";
}

SendProxy ParseProxyValue(const char* value) {
  SendProxy proxy;
  std::string_view text = value == nullptr ? std::string_view() : std::string_view(value);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return proxy;  // NoValue
  // Set ahead of the checks, so that each early return below reports Unreadable with host and port
  // still empty; only the end of the function turns it into Found.
  proxy.source = SendProxy::Source::Unreadable;

  std::string scheme;
  if (StartsWithNoCase(text, "http://")) {
    scheme.assign(text.substr(0, 7));
    text.remove_prefix(7);
  } else if (text.find("://") != std::string_view::npos) {
    return proxy;  // a proxy this sender cannot speak to (https, socks ...)
  }
  // The address part ends at the first '/'; a user name and password before
  // an '@' in it are dropped.
  std::string_view rest;
  // The path is cut off before the search for '@' and ':', since either may also occur in a path.
  // It is kept in rest only for the logged text.
  const std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    rest = text.substr(slash);
    text = text.substr(0, slash);
  }
  // Searches from the right because a password may itself hold an '@': "a:b@c@host" still leaves
  // "host".
  const std::size_t at = text.rfind('@');
  if (at != std::string_view::npos) text.remove_prefix(at + 1);

  // Without a colon find gives npos, and substr then takes the whole text as the host. An address
  // in brackets such as "[::1]" is cut to "[" and ends as Unreadable.
  const std::size_t colon = text.find(':');
  const std::string_view host = text.substr(0, colon);
  if (host.empty()) return proxy;
  for (unsigned char c : host) {
    if (!IsHostCharacter(c)) return proxy;
  }
  std::int32_t port = 0;
  if (colon != std::string_view::npos) {
    std::string_view digits = text.substr(colon + 1);
    digits = digits.substr(0, digits.find(':'));
    // A colon with nothing after it is refused, not read as port 0. The limit of five digits keeps
    // the sum at 99999 or less, so it cannot overflow before the range check.
    if (digits.empty() || digits.size() > 5) return proxy;
    for (unsigned char c : digits) {
      if (std::isdigit(c) == 0) return proxy;
      port = port * 10 + (c - '0');
    }
    if (port > 65535) return proxy;
  }
  proxy.source = SendProxy::Source::Found;
  proxy.host.assign(host);
  proxy.port = port;
  proxy.shown = scheme;
  proxy.shown.append(text);
  proxy.shown.append(rest);
  return proxy;
}

// ---- the dialog ----------------------------------------------------------------

DNrtPutC::DNrtPutC(SendDialogUi& ui, SendSteps& steps, const WORKFLOW& workflow, SendDialogOptions options)
    : ui_(ui), steps_(steps), workflow_(workflow), options_(std::move(options)) {
  SetNames("DNrtPutC", "DNrtPutC");
}

// Uses ui_ once more, so the window object must still exist when the dialog goes. After a normal
// end sender_ is already empty and only the cursor is left to put right.
DNrtPutC::~DNrtPutC() {
  // The worker goes (stopped and joined) before the carrier it was started on.
  if (sender_ != nullptr) {
    sender_->Cancel();
    sender_.reset();
    ui_.StopTimer();
  }
  WaitCursor(false);
}

int DNrtPutC::OnInitDialog() {
  ui_.SetText(SEND_CTL_TRANSPONDER, workflow_.ptransponder);
  ui_.SetText(SEND_CTL_DESCRIPTION, workflow_.emailhead);
  ui_.SetText(SEND_CTL_PROCESS, workflow_.process);
  ui_.SetText(SEND_CTL_ENCRYPTION, workflow_.encryptionproc);
  if (workflow_.usesignature == 0) {
    ui_.SetText(SEND_CTL_SIGNATURE, SEND_SIGNATURE_UNUSED);
    ui_.SetText(SEND_CTL_CARD_HINT, "");
  } else {
    // A procedure "UTIMACO1" with mustsign set shows as "UTIMACO1 (obligat)", with the hint for
    // that card below it.
    std::string line = workflow_.signatureproc;
    line += workflow_.mustsign != 0 ? SEND_SIGNATURE_MUST : SEND_SIGNATURE_MAY;
    ui_.SetText(SEND_CTL_SIGNATURE, line.c_str());
    ui_.SetText(SEND_CTL_CARD_HINT, SendCardHint(workflow_.signatureproc));
  }
  ui_.SetProgressRange(0, SEND_PROGRESS_MAX);
  ui_.SetProgressPos(0);
  SetStatus(SEND_STATUS_WAITING);
  ui_.EnableStart(true);
  return 1;
}

// Runs all building steps within this one call, and a step may ask the user something, so other
// handlers can run before it returns. Each failing step leaves through Fail, which makes the
// button usable again; on success the sender and the timer take over.
void DNrtPutC::OnStartSend() {
  if (Busy() || ended_) {
    Log(kLogStartRefused, 1);
    return;
  }
  // Set before the first step so that a second start arriving during a question is turned away.
  building_ = true;
  ui_.EnableStart(false);
  WaitCursor(true);
  ui_.SetProgressRange(0, SEND_PROGRESS_MAX);
  progress_ = 1;
  ui_.SetProgressPos(progress_);
  facts_.Clear();

  SetStatus(SEND_STATUS_CONTAINER);
  MemBlock container = steps_.BuildContainer();
  if (container == 0) return Fail(SEND_MSG_NO_CONTAINER);
  StepProgress();

  // The carrier carries the fingerprint of the plain container.
  char sha1Text[SHA1_TEXT_SIZE] = {};
  {
    Sha1C sha;
    // Has to happen before encryption, because the container handle is replaced there and the
    // plain bytes are no longer at hand.
    if (sha.HashBlock(container, 0) == 0) {
      MemBlockFree(container);
      return Fail(SEND_MSG_NO_CONTAINER);
    }
    sha.GetDigestText(sha1Text, sizeof sha1Text, 0);
  }

  if (workflow_.useencryption != 0) {
    if (workflow_.encryptioncert != 0 && MemBlockSize(workflow_.encryptioncert) > 0) {
      SetStatus(SEND_STATUS_ENCRYPTING);
      // The handle is overwritten with the result, so on 0 there is no block left here to free.
      container = steps_.EncryptContainer(container, facts_);
      if (container == 0) {
        // The step may have filled in part of the facts before it failed; Facts() must not tell of
        // an encryption that did not come about.
        facts_.Clear();
        return Fail(SEND_MSG_ENCRYPTION_FAILED);
      }
    } else {
      Log(kLogPlainSend, 2);
    }
  }

  StepProgress();
  SetStatus(SEND_STATUS_CARRIER);
  MemBlock carrier = steps_.BuildCarrier(container, SEND_HOP_DESCRIPTION, sha1Text, facts_);
  if (carrier == 0) return Fail(SEND_MSG_NO_CARRIER);
  // A cancel during building finds no sender_ to stop: it only sets ended_ and ends the dialog.
  // This is the last point at which the build notices that and drops the carrier.
  if (ended_) {
    // Closed while a building step asked the user something: nothing is sent.
    MemBlockFree(carrier);
    building_ = false;
    WaitCursor(false);
    return;
  }
  // The block is freed here only when carrier_ did not take it.
  if (carrier_.TakeBlock(carrier) == 0) {
    MemBlockFree(carrier);
    return Fail(SEND_MSG_NO_CARRIER);
  }
  StepProgress();
  SetStatus(SEND_STATUS_SENDING);
  // Sending starts its own count on the bar, independent of how many building steps ran.
  progress_ = 1;
  ui_.SetProgressPos(progress_);

  tpipPort_ = ReadIniInt(INI_TPIPPORT);
  // Kept in a member because the later protocols, started from timer ticks, use the same flag.
  debugFlag_ = ReadIniBool(INI_KTMIDEBUG);
  sender_ = std::make_unique<KtmiEjectorC>(options_.sender);
  protocol_ = PROTOCOL_TPIP;
  // Cleared only now that sender_ exists, so Busy() answers true without a gap between building
  // and sending.
  building_ = false;
  Log(kLogTryTpip, 1);
  sender_->StartTpip(carrier_, workflow_.ptransponder, tpipPort_, workflow_.process, debugFlag_);
  ui_.StartTimer(SEND_TIMER_MS);
  StepProgress();
}

// Does nothing without a sender, so a late tick after the end is harmless. inTick_ keeps a tick
// that comes in while an earlier one is still being handled from acting on the same result twice.
void DNrtPutC::OnSendTimer() {
  if (sender_ == nullptr || inTick_) return;
  inTick_ = true;
  StepProgress();
  SetStatus(sender_->GetStatusText());
  // The three end handlers reset sender_, so nothing after this switch may use it. Writing inTick_
  // afterwards relies on EndDialog taking effect only once the handler has returned.
  switch (sender_->Poll()) {
    case KTMI_STATUS_ABORT: StartNextProtocol(); break;
    case KTMI_STATUS_FINISHEDOK: Succeeded(); break;
    case KTMI_STATUS_FINISHEDBAD: Refused(); break;
    default: break;
  }
  inTick_ = false;
}

void DNrtPutC::OnCancel() {
  if (ended_) return;
  if (sender_ != nullptr) {
    ui_.StopTimer();
    sender_->Cancel();
    // Asked after Cancel, not before, so that an acceptance arriving up to that moment still
    // counts. Any other state, a refusal included, is treated as cancelled.
    if (sender_->State() == KTMI_STATUS_FINISHEDOK) {
      // The server has the form: its receipt is kept, as after a tick.
      Succeeded();
      return;
    }
    Log(kLogCancelled, 1);
    sender_.reset();
    protocol_ = PROTOCOL_NONE;
  }
  WaitCursor(false);
  ended_ = true;
  ui_.EndDialog(IDCANCEL);
}

// At 30 the increment gives 31, which wraps to 0; a full round therefore takes 31 steps.
void DNrtPutC::StepProgress() {
  if (++progress_ > SEND_PROGRESS_MAX) progress_ = 0;
  ui_.SetProgressPos(progress_);
}

void DNrtPutC::SetStatus(const char* text) { ui_.SetText(SEND_CTL_STATUS, text); }

// Passes on changes only. Fail, EndTransmission, OnCancel and the destructor can thus all switch
// the cursor off without knowing whether another one already did.
void DNrtPutC::WaitCursor(bool on) {
  if (on == waitCursor_) return;
  waitCursor_ = on;
  Ui().SetWaitCursor(on);
}

// The text is stored before the box opens, so LastMessage() already has it while the box is
// showing.
int DNrtPutC::Show(const char* text, const char* caption, std::uint32_t style) {
  message_ = text;
  return Ui().MessageBox(options_.owner, text, caption, style);
}

// Serves the building steps only: sender_ and the timer are not started yet, so there is nothing
// of theirs to undo.
void DNrtPutC::Fail(const char* text) {
  building_ = false;
  WaitCursor(false);
  if (ended_) return;  // the window was closed meanwhile
  Show(text, SEND_CAPTION_FAILURE, MB_OK | MB_ICONSTOP);
  ui_.EnableStart(true);
}

// Stops the timer before the caller shows its message box, so no tick comes in while the box is
// open. sender_ is left alone, as the callers still read their texts and numbers from it.
void DNrtPutC::EndTransmission() {
  progress_ = SEND_PROGRESS_MAX;
  ui_.SetProgressPos(progress_);
  ui_.StopTimer();
  WaitCursor(false);
}

SendProxy DNrtPutC::LookUpProxy() {
  // Anything but a proxy found leaves the host empty and the port 0: the
  // third protocol then goes to the transponder directly again.
  const SendProxy proxy = ParseProxyValue(std::getenv(kProxyVariable));
  switch (proxy.source) {
    case SendProxy::Source::Found: Log((std::string(kLogProxyFound) + proxy.shown).c_str(), 1); break;
    case SendProxy::Source::NoValue: Log(kLogProxyNone, 1); break;
    case SendProxy::Source::Unreadable: Log(kLogProxyUnreadable, 1); break;
  }
  return proxy;
}

// protocol_ names the protocol that has just aborted, and each case starts its successor on the
// same sender and carrier: 1 to 2, 2 to 3, 3 to 4, and after 4 the default gives up. The timer
// runs on throughout, so the next tick polls the new attempt.
void DNrtPutC::StartNextProtocol() {
  const char* host = workflow_.ptransponder;
  const char* process = workflow_.process;
  switch (protocol_) {
    case PROTOCOL_TPIP:
      Log(kLogAbort1, 1);
      protocol_ = PROTOCOL_HTTPPOST_OHNE_PROXY;
      sender_->StartHttpPost(carrier_, host, options_.httpPort, process, "", 0, debugFlag_);
      break;
    case PROTOCOL_HTTPPOST_OHNE_PROXY: {
      const SendProxy proxy = LookUpProxy();
      Log(kLogAbort2, 1);
      protocol_ = PROTOCOL_HTTPPOST_MIT_PROXY;
      // proxy is a local of this case, so its host text stays valid for the whole call.
      sender_->StartHttpPost(carrier_, host, options_.httpPort, process, proxy.host.c_str(), proxy.port,
                             debugFlag_);
      break;
    }
    case PROTOCOL_HTTPPOST_MIT_PROXY:
      Log(kLogAbort3, 1);
      protocol_ = PROTOCOL_MS_HTTPPOST;
      sender_->StartMsHttpPost(carrier_, host, options_.httpPort, process, debugFlag_);
      break;
    default:
      Log(kLogAbort4, 2);
      GaveUp();
      break;
  }
}

void DNrtPutC::GaveUp() {
  EndTransmission();
  char text[SEND_MESSAGE_SIZE];
  // Formatted before the reset, since the error text comes from the sender.
  std::snprintf(text, sizeof text, kMsgGaveUp, sender_->GetErrorText());
  sender_.reset();
  protocol_ = PROTOCOL_NONE;
  Show(text, APP_TITLE, MB_OK | MB_ICONSTOP);
  ui_.EnableStart(true);
}

// A refusal ends the attempt: unlike an abort it leads to no further protocol. The dialog stays
// open and a new start begins again with the first one.
void DNrtPutC::Refused() {
  EndTransmission();
  SetObjectText(SENDER_SHELL, SEND_STAMP_OBJECT, "");
  char text[SEND_MESSAGE_SIZE];
  std::snprintf(text, sizeof text, kMsgRefused, sender_->CommitText());
  sender_.reset();
  protocol_ = PROTOCOL_NONE;
  Show(text, APP_TITLE, MB_OK | MB_ICONSTOP);
  Log(kLogRefused, 2);
  ui_.EnableStart(true);
}

void DNrtPutC::Succeeded() {
  EndTransmission();
  const std::uint32_t par = sender_->Par();
  const std::uint32_t ktsuid = sender_->Ktsuid();
  const std::uint32_t ts = sender_->Ts();
  char commit[KTMI_COMMIT_TEXT_SIZE];
  StrCopyBounded(commit, sender_->CommitText(), sizeof commit);

  char tan[32];
  char text[SEND_MESSAGE_SIZE];
  // With ktsuid 7 and par 1234 the number reads "7/1234", with ktsuid 0 just "1234". Two 32-bit
  // numbers and the slash need 21 characters, so tan has room to spare.
  if (ktsuid != 0) {
    std::snprintf(tan, sizeof tan, "%u/%u", ktsuid, par);
    std::snprintf(text, sizeof text, kMsgSent, commit, ktsuid, par);
  } else {
    std::snprintf(tan, sizeof tan, "%u", par);
    std::snprintf(text, sizeof text, kMsgSentPar, commit, par);
  }
  SetVariable(SEND_VAR_TAN, tan);
  Show(text, APP_TITLE, MB_OK | MB_ICONINFORMATION);

  char now[FORMAT_TIME_SIZE];
  FormatTimeStamp(now, sizeof now, 0, 0);
  SetVariable(SEND_VAR_TIME, now);

  // The server's time; 0 (none in the reply) stands for now.
  char serverTime[FORMAT_TIME_SIZE];
  FormatTimeStamp(serverTime, sizeof serverTime, 3, static_cast<std::int64_t>(ts));
  char receipt[SEND_MESSAGE_SIZE];
  std::snprintf(receipt, sizeof receipt, kReceiptWhere, workflow_.ptransponder, workflow_.process, serverTime);
  SetObjectText(0, "__TPA1", receipt);
  SetObjectText(0, "__TPA2", commit);
  std::snprintf(receipt, sizeof receipt, kReceiptTan, ktsuid, par);
  SetObjectText(0, "__TPA3", receipt);
  // Sent only after the variables and the three receipt objects are set, so whoever reacts to it
  // finds the new values.
  BroadcastCommand(H_CMO(), CM_GLOBVARREPLACE, 0, 0, 0);

  OpenFollowUp(par, ktsuid);

  sender_.reset();
  protocol_ = PROTOCOL_NONE;
  // The callback is optional, and calling an empty std::function would throw.
  if (options_.noteFormSent) options_.noteFormSent();
  // Runs after sender_ is gone, so a script started here meets a dialog that is no longer busy.
  SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, reinterpret_cast<Word>(SEND_EVENT_SENT), 0);
  ended_ = true;
  ui_.EndDialog(IDOK);
}

// Fills the two numbers into a copy of the address, since workflow_ is only read. With par 1234
// and ktsuid 7, "?t=@TAN@&k=@KTSUID@" becomes "?t=1234&k=7".
void DNrtPutC::OpenFollowUp(std::uint32_t par, std::uint32_t ktsuid) {
  if (workflow_.followupurl[0] == '\0') return;
  if (workflow_.followupask != 0 &&
      Ui().MessageBox(options_.owner, SEND_FOLLOWUP_QUESTION, SEND_FOLLOWUP_CAPTION, MB_YESNO | MB_ICONQUESTION) !=
          IDYES) {
    return;
  }
  char url[SEND_URL_SIZE];
  StrCopyBounded(url, workflow_.followupurl, sizeof url);
  char number[16];
  std::snprintf(number, sizeof number, "%u", par);
  ReplaceAll(url, sizeof url, "@TAN@", number);
  std::snprintf(number, sizeof number, "%u", ktsuid);
  ReplaceAll(url, sizeof url, "@KTSUID@", number);
  // Only http and https open, through the desktop; anything else is refused
  // there with a message.
  const OpenCheck check = OpenWebAddress(options_.owner, url);
  // A page that does not open is only logged; the transmission remains a success.
  if (check != OpenCheck::Ok) LogString(OpenCheckText(check), kLogFollowUpRefused, 2);
}
