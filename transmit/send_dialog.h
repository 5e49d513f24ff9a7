#pragma once
// The send dialog "Formular online versenden" (DNrtPutC): the direct sending
// of the open form. Its start button builds the message container (through
// the SendSteps), takes its SHA-1, encrypts it when the form asks for it and
// holds a key, wraps it into the carrier and hands that to a transmission
// sender (KtmiEjectorC), which tries the record protocol first. A timer of
// one second polls the sender and moves on through the four protocols while
// one aborts; on success the server's receipt goes into the form's named
// values and receipt objects, the form's follow-up web address opens, and
// the script event "SysOnFormHasBeenSent" runs.
//
// This is the dialog's logic without a window; its window is a SendDialogUi
// (the shell's Qt dialog, or a recording double in tests), which calls
// OnInitDialog once when it opens, OnStartSend on the start button,
// OnSendTimer on each timer tick and OnCancel on "Abbrechen" or when the
// window is closed. Everything runs on the user-interface thread; only the
// sender's worker runs on its own.
//
//   MessageBuilderC steps(...);
//   DNrtPutC dialog(window, steps, g_kernel->workflow, options);
//   window.Run(dialog);   // modal; ends with IDOK after a successful send
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/log.h"
#include "foundation/transfer_buffer.h"
#include "platform/user_interface.h"
#include "transmit/ktmi_block.h"
#include "transmit/ktmi_ejector.h"
#include "transmit/send_steps.h"

class ViewWindow;
class WORKFLOW;

// The window template and its controls.
inline constexpr int SEND_TEMPLATE = 198;
inline constexpr int SEND_CTL_DESCRIPTION = 1009;
inline constexpr int SEND_CTL_PROGRESS = 1065;
inline constexpr int SEND_CTL_TRANSPONDER = 1066;
inline constexpr int SEND_CTL_PROCESS = 1067;
inline constexpr int SEND_CTL_SIGNATURE = 1068;
inline constexpr int SEND_CTL_START = 1069;
inline constexpr int SEND_CTL_STATUS = 1070;
inline constexpr int SEND_CTL_ENCRYPTION = 1071;
inline constexpr int SEND_CTL_CARD_HINT = 1072;
inline constexpr int SEND_CTL_CANCEL = 2;
inline constexpr int SEND_BITMAP = 274;
inline constexpr int SEND_TIMER_ID = 1;
inline constexpr int SEND_TIMER_MS = 1000;
// The progress bar runs 0..30 in steps of one and wraps to 0 after 30.
inline constexpr int SEND_PROGRESS_MAX = 30;

// The window's fixed texts (Windows-1252).
inline constexpr char SEND_TITLE[] = "Formular online versenden";
inline constexpr char SEND_START_TEXT[] = "Sendevorgang &starten";
inline constexpr char SEND_CANCEL_TEXT[] = "&Abbrechen";
inline constexpr char SEND_GROUP_RUNNING[] = "Laufende Informationen und Meldungen zur Übertragung";
inline constexpr char SEND_GROUP_INFO[] = "Informationen zur Übertragung, Signatur und Verschlüsselung";
inline constexpr char SEND_LABEL_DESCRIPTION[] = "Beschreibung:";
inline constexpr char SEND_LABEL_TRANSPONDER[] = "Zielsystem:";
inline constexpr char SEND_LABEL_PROCESS[] = "Verfahren, Prozess:";
inline constexpr char SEND_LABEL_ENCRYPTION[] = "Verschlüsselung:";
inline constexpr char SEND_LABEL_SIGNATURE[] = "Signatur:";

// The status line and the messages.
inline constexpr char SEND_STATUS_WAITING[] = "Warten auf Übertragungsbefehl";
inline constexpr char SEND_STATUS_CONTAINER[] = "Erzeugung eines Nachricht (Container)";
inline constexpr char SEND_STATUS_ENCRYPTING[] = "Verschlüsselung der Nachricht";
inline constexpr char SEND_STATUS_CARRIER[] = "Erzeugung eines Sendeumschlags (Carrier)";
inline constexpr char SEND_STATUS_SENDING[] = "Absenden des Carriers";
inline constexpr char SEND_SIGNATURE_UNUSED[] = "wird nicht verwendet";
inline constexpr char SEND_SIGNATURE_MUST[] = " (obligat)";
inline constexpr char SEND_SIGNATURE_MAY[] = " (optional)";
inline constexpr char SEND_CAPTION_FAILURE[] = "Übertragungsfehler";
inline constexpr char SEND_MSG_NO_CONTAINER[] =
    "Es konnte kein Container erzeugt werden. Die Übertragung wurde abgebrochen.";
inline constexpr char SEND_MSG_NO_CARRIER[] = "Erzeugung des Carriers fehlgeschlagen";
inline constexpr char SEND_HOP_DESCRIPTION[] = "Container eject To Transponder";
inline constexpr char SEND_FOLLOWUP_QUESTION[] =
    "Für dieses Formular wurde eine Webadresse als Folgeansicht konfiguriert. Darf QUOLL nun Ihren "
    "Internetbrowser öffnen um darin die vorgesehene Zielseite zu laden?";
inline constexpr char SEND_FOLLOWUP_CAPTION[] = "Verbindung ins Web";

// The named values and form objects the receipt goes to.
inline constexpr char SEND_VAR_TAN[] = "SYS_TAN";
inline constexpr char SEND_VAR_TIME[] = "SYS_KTS_TS";
inline constexpr char SEND_EVENT_SENT[] = "SysOnFormHasBeenSent";
// The follow-up address is built in a buffer of this size (cut to one less).
inline constexpr std::size_t SEND_URL_SIZE = 1000;
inline constexpr std::size_t SEND_MESSAGE_SIZE = 1024;

// The protocol states, tried in this order while one aborts.
enum SendProtocol : std::int32_t {
  PROTOCOL_NONE = 0,
  PROTOCOL_TPIP = 1,
  PROTOCOL_HTTPPOST_OHNE_PROXY = 2,
  PROTOCOL_HTTPPOST_MIT_PROXY = 3,
  PROTOCOL_MS_HTTPPOST = 4,
};

// The card hint of a signature procedure id ("" for any other, such as a
// group code).
const char* SendCardHint(const char* procedure);

// The user's proxy, read from the http_proxy environment value (the
// desktop's Internet settings on this system).
struct SendProxy {
  enum class Source {
    Found,       // host (and port) taken from the value
    NoValue,     // no value or an empty one: no proxy
    Unreadable,  // a value that is no http proxy address: no proxy
  };
  Source source = Source::NoValue;
  std::string host;       // empty unless Found
  std::int32_t port = 0;  // 0 when the value names none
  // The value as logged: without a user name and password it may carry.
  std::string shown;
};
// Reads "http://host:port/", "host:port" or "host" (the scheme in either
// case; a "user:password@" before the host is dropped and never kept). The
// host is the text before the first ':', the port the decimal number after
// it up to a further ':' or '/'. Another scheme, an empty host, a host of
// other characters than letters, digits, '.', '-' and '_', or a port that
// is no number of 0..65535 make the value Unreadable.
SendProxy ParseProxyValue(const char* value);

// The window of the dialog. Texts are Windows-1252.
class SendDialogUi {
 public:
  virtual ~SendDialogUi() = default;
  // The text of a static control (SEND_CTL_...).
  virtual void SetText(int control, const char* text) = 0;
  virtual void SetProgressRange(int low, int high) = 0;
  virtual void SetProgressPos(int position) = 0;
  // The start button (SEND_CTL_START) enabled or not.
  virtual void EnableStart(bool enabled) = 0;
  // Timer SEND_TIMER_ID: calls OnSendTimer every milliseconds until stopped.
  virtual void StartTimer(int milliseconds) = 0;
  virtual void StopTimer() = 0;
  // Ends the modal run with IDOK or IDCANCEL (after the current handler).
  virtual void EndDialog(int result) = 0;
};

struct SendDialogOptions {
  // The sender's pacer, join limit, dump folder and Internet-library proxy.
  KtmiEjectorOptions sender;
  // The port of the two plain HTTP protocols and of the Internet-library
  // path. 80 in the program; tests aim it at their own server.
  std::int32_t httpPort = KTMI_HTTP_PORT;
  // The owner of the message boxes and of the follow-up address.
  const ViewWindow* owner = nullptr;
  // Called after a successful send: the shell's send stamp flags (the next
  // change of the form warns once).
  std::function<void()> noteFormSent;
};

class DNrtPutC : public StrixClientC {
 public:
  // Keeps ui, steps and workflow; they must outlive the dialog.
  DNrtPutC(SendDialogUi& ui, SendSteps& steps, const WORKFLOW& workflow, SendDialogOptions options = {});
  // Stops a running transmission and joins its worker first.
  ~DNrtPutC() override;
  DNrtPutC(const DNrtPutC&) = delete;
  DNrtPutC& operator=(const DNrtPutC&) = delete;

  // Fills the texts from the form's workflow; answers 1.
  int OnInitDialog();
  // The start button: builds and starts the transmission. Refused (nothing
  // happens) while a transmission is being built or runs.
  void OnStartSend();
  // One timer tick: polls the sender and acts on its state.
  void OnSendTimer();
  // "Abbrechen" or the window's closing: a running transmission is stopped
  // and its worker joined; then the dialog ends with IDCANCEL. A worker
  // that had the server's acceptance already counts as a success (the
  // receipt is written and the dialog ends with IDOK), so that a form that
  // arrived is not sent again.
  void OnCancel();

  bool Busy() const { return building_ || sender_ != nullptr; }
  std::int32_t Protocol() const { return protocol_; }
  const KtmiEjectorC* Sender() const { return sender_.get(); }
  const SendEncryptionFacts& Facts() const { return facts_; }
  const TransferBufferC& Carrier() const { return carrier_; }
  const std::string& LastMessage() const { return message_; }

 private:
  void StepProgress();
  void SetStatus(const char* text);
  void Fail(const char* text);                // a building step failed
  void EndTransmission();                     // progress full, timer off, cursor back
  void StartNextProtocol();
  SendProxy LookUpProxy();
  void Succeeded();
  void Refused();
  void GaveUp();
  void OpenFollowUp(std::uint32_t par, std::uint32_t ktsuid);
  void WaitCursor(bool on);
  int Show(const char* text, const char* caption, std::uint32_t style);

  SendDialogUi& ui_;
  SendSteps& steps_;
  const WORKFLOW& workflow_;
  SendDialogOptions options_;

  SendEncryptionFacts facts_;
  // The carrier while it is sent; declared before the sender so that the
  // sender (and its worker) goes first.
  TransferBufferC carrier_;
  std::unique_ptr<KtmiEjectorC> sender_;
  std::int32_t protocol_ = PROTOCOL_NONE;
  int progress_ = 0;
  bool waitCursor_ = false;
  bool building_ = false;
  bool inTick_ = false;
  bool ended_ = false;
  std::int32_t tpipPort_ = 0;
  std::int32_t debugFlag_ = 0;
  std::string message_;  // the final message last shown
};
