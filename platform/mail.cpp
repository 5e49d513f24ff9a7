/*
 * Sends a message through the desktop's xdg-email program, or records it in memory while no
 * service is installed. CurrentMail picks the implementation from one process-wide pointer that
 * SetMail swaps. The desktop sender finds the program on PATH, checks the attachment, builds the
 * arguments, starts the process and blocks until it ends, then turns the exit status into a MAIL_
 * value. The recorder keeps the attachment's bytes and guards its state with a mutex.
 */
#include "platform/mail.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/cp1252.h"

extern char** environ;

namespace {

RecordingMail& BuiltInRecorder() {
  static RecordingMail recorder;
  return recorder;
}

// Null stands for the built-in recorder. The object is not owned, so it must outlive its
// installation.
MailService* g_mail = nullptr;

constexpr char kSmtpPrefix[] = "SMTP:";
constexpr char kProgram[] = "xdg-email";

// The address without the "SMTP:" of the mail interface, percent-encoded
// where a mailto address needs it.
std::string MailtoAddress(const std::string& address) {
  std::string plain = address;
  if (plain.compare(0, sizeof kSmtpPrefix - 1, kSmtpPrefix) == 0) plain.erase(0, sizeof kSmtpPrefix - 1);
  const std::string utf8 = Cp1252ToUtf8(plain);
  std::string out = "mailto:";
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : utf8) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '@' || c == '.' || c == '-' || c == '_' || c == '+' || c == '~';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

// The program's full path on PATH, "" when there is none.
std::string FindOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace

MailService& CurrentMail() { return g_mail != nullptr ? *g_mail : BuiltInRecorder(); }

// Answers null when the recorder was in place; handing that null back later restores it, so a
// caller can save and restore without a special case.
MailService* SetMail(MailService* mail) {
  MailService* previous = g_mail;
  g_mail = mail;
  return previous;
}

bool XdgEmailService::Available() { return !FindOnPath(kProgram).empty(); }

std::vector<std::string> XdgEmailService::Arguments(const MailMessage& message) {
  std::vector<std::string> args = {kProgram, "--utf8"};
  args.insert(args.end(), {"--subject", Cp1252ToUtf8(message.subject)});
  args.insert(args.end(), {"--body", Cp1252ToUtf8(message.noteText)});
  args.insert(args.end(), {"--attach", Cp1252ToUtf8(message.attachmentPath)});
  if (message.hasRecipient) args.push_back(MailtoAddress(message.recipientAddress));
  return args;
}

int XdgEmailService::Send(const ViewWindow* owner, const MailMessage& message) {
  const std::string program = FindOnPath(kProgram);
  if (program.empty()) return MAIL_NOT_AVAILABLE;
  struct stat info {};
  if (stat(message.attachmentPath.c_str(), &info) != 0) return MAIL_ATTACHMENT_NOT_FOUND;
  std::vector<std::string> args = Arguments(message);
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn; the null
  // entry ends the vector.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return MAIL_NOT_AVAILABLE;
  int status = 0;
  // A signal can interrupt the wait with EINTR; giving up then would leave the child unreaped and
  // its result lost.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return MAIL_FAILURE;
  }
  if (!WIFEXITED(status)) return MAIL_FAILURE;
  switch (WEXITSTATUS(status)) {
    case 0: return MAIL_SUCCESS;
    case 2: return MAIL_ATTACHMENT_NOT_FOUND;
    case 3: return MAIL_NOT_AVAILABLE;  // no mail program for xdg-email
    default: return MAIL_FAILURE;
  }
}

bool RecordingMail::Available() {
  std::lock_guard<std::mutex> lock(mutex_);
  return available_;
}

int RecordingMail::Send(const ViewWindow* owner, const MailMessage& message) {
  Sent sent;
  sent.message = message;
  // Read before the mutex is taken, so file access does not hold up other callers. A file that
  // cannot be opened is still recorded, with no bytes, and the answer stays the scripted one.
  std::ifstream in(message.attachmentPath, std::ios::binary);
  sent.attachmentExisted = static_cast<bool>(in);
  if (in) {
    std::ostringstream bytes;
    bytes << in.rdbuf();
    sent.attachmentBytes = bytes.str();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  sent_.push_back(std::move(sent));
  return answer_;
}

void RecordingMail::SetAvailable(bool available) {
  std::lock_guard<std::mutex> lock(mutex_);
  available_ = available;
}

void RecordingMail::SetAnswer(int answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = answer;
}

std::vector<RecordingMail::Sent> RecordingMail::Messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}
