#pragma once
// Sending a form by e-mail: the stand-in for the system's simple mail
// interface. One message carries a subject, a note text, one attachment
// (a file and the name the recipient sees) and zero or one "to" recipient.
// One process-wide current implementation: the application installs the
// desktop one (xdg-email), tests the recorder below.
//
// Texts are Windows-1252.
#include <mutex>
#include <string>
#include <vector>

class ViewWindow;

// Answers of Send, with the values of the simple mail interface.
inline constexpr int MAIL_SUCCESS = 0;
inline constexpr int MAIL_USER_ABORT = 1;
inline constexpr int MAIL_FAILURE = 2;
inline constexpr int MAIL_LOGIN_FAILURE = 3;
inline constexpr int MAIL_ATTACHMENT_NOT_FOUND = 11;
// The mail service cannot be reached at all (no mail program).
inline constexpr int MAIL_NOT_AVAILABLE = -1;

struct MailMessage {
  std::string subject;
  std::string noteText;
  std::string attachmentPath;  // the file attached
  std::string attachmentName;  // the name shown for it
  bool hasRecipient = false;
  std::string recipientName;
  std::string recipientAddress;  // "SMTP:" and the address
};

class MailService {
 public:
  virtual ~MailService() = default;
  // Whether mail can be sent at all on this desktop.
  virtual bool Available() = 0;
  // Hands the message to the mail program, with its logon and send dialogs
  // allowed; answers one of the MAIL_ values.
  virtual int Send(const ViewWindow* owner, const MailMessage& message) = 0;
};

// The current implementation (a recorder until another is installed); never null.
MailService& CurrentMail();
// Installs mail (null: the built-in recorder) and answers the previous one;
// the caller keeps ownership.
MailService* SetMail(MailService* mail);

// The desktop's mail program through xdg-email, started with an argument
// vector (never a shell): --subject, --body, --attach and the recipient as a
// "mailto:" address, so no text of the form can be read as an option.
class XdgEmailService : public MailService {
 public:
  bool Available() override;
  int Send(const ViewWindow* owner, const MailMessage& message) override;

  // The argument vector Send runs (UTF-8), for tests.
  static std::vector<std::string> Arguments(const MailMessage& message);
};

// Headless implementation: records each message (with the attachment's
// bytes as they were when sent) and answers from a script. Thread-safe.
class RecordingMail : public MailService {
 public:
  struct Sent {
    MailMessage message;
    std::string attachmentBytes;
    bool attachmentExisted = false;
  };
  bool Available() override;
  int Send(const ViewWindow* owner, const MailMessage& message) override;

  void SetAvailable(bool available);
  void SetAnswer(int answer);  // MAIL_SUCCESS at first
  std::vector<Sent> Messages() const;

 private:
  mutable std::mutex mutex_;
  bool available_ = true;
  int answer_ = MAIL_SUCCESS;
  std::vector<Sent> sent_;
};
