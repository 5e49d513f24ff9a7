/*
 * Moves a form between its file, the kernel and a mail, and keeps path, title and the modified
 * flag in step with what the kernel holds. FileNew and OpenDocumentFile first settle unsaved
 * changes through SaveModified, then let OnNewDocument or OnOpenDocument command the kernel. The
 * path is taken over only after a load or save succeeded; when a failed load has already emptied
 * the kernel, formReplaced_ tells the caller to drop the old path. Sending by mail reuses
 * OnSaveDocument for a temporary copy and restores the document's state afterwards. The window is
 * reached through Services(), which may be null.
 */
#include "shell/document.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "foundation/file_helpers.h"
#include "foundation/trace.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "platform/file_dialog.h"
#include "platform/mail.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "platform/user_interface.h"
#include "shell/command_ids.h"
#include "shell/recent_files.h"
#include "shell/shell_services.h"
#include "shell/shell_texts.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"

QuollDocument* g_document = nullptr;

namespace {

constexpr char kFormSaveEntry[] = "SysOnFormSave";
constexpr std::size_t kSideFileMax = 3999;
constexpr std::size_t kSendStampMax = 50;  // 49 characters and the end mark

// The hook lives in a local static, which is built at first use, so it can be set before any
// document exists and does not depend on the order in which globals are initialised.
QuollDocument::OrientationHook& OrientationHookSlot() {
  static QuollDocument::OrientationHook hook;
  return hook;
}

Word Cmo(Word sender, Word cmd, Word p2 = 0) { return SendCommand(sender, H_CMO(), cmd, 0, p2, 0); }

// The file exists as a regular file and can be opened for reading.
bool CanRead(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Opening is tried for real because the file's mode alone does not tell whether this process may
  // read it. O_NONBLOCK keeps the call from hanging if a pipe has taken the file's place since
  // stat.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The path made absolute, as the class library keeps a document's path.
// Windows spellings (".\\formulare\\a.quo") are translated first.
std::string FullPath(const std::string& windowsPath) {
  const std::string path = TranslatePath(windowsPath);
  if (path.empty() || path[0] == '/') return path;
  char folder[4096];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  std::string full = std::string(folder) + "/" + path;
  char resolved[PATH_MAX];
  // realpath needs an existing file. For a name that is yet to be saved it fails, and the joined
  // path is used unresolved. A path that was already absolute returns earlier, with its symbolic
  // links kept.
  if (realpath(full.c_str(), resolved) != nullptr) return resolved;
  return full;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Replaces the first occurrence only; a text without the placeholder comes back unchanged.
std::string Replace(std::string text, const char* placeholder, const std::string& value) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, std::strlen(placeholder), value);
  return text;
}

// Equal text is enough; otherwise device and inode decide, so two names linked to one file count
// as the same. An empty path matches nothing, which keeps an unnamed document from being taken for
// an open file.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The filter is a list of name and pattern pairs parted by "|" and closed by "||".
std::string FormFilter() {
  return std::string(FORMS_FILTER_NAME) + "|" + FORMS_FILTER_PATTERNS + "|Alle Dateien (*.*)|*.*||";
}

void Status(int pane, const std::string& text) {
  if (ShellServices* services = Services()) services->SetStatusPane(pane, text);
}

}  // namespace

// Makes this the current document and registers its commands. The handlers capture this, so the
// object must stay at its address for as long as a router can reach it. Only mail has an update
// handler here; it is asked anew each time the command's state is needed.
QuollDocument::QuollDocument(RecentFileList& recentFiles) : recent_(recentFiles) {
  SetNames("CQuollDoc", "CQuollDoc");
  g_document = this;
  title_ = UNTITLED;

  OnCommand(ID_FILE_SAVE, [this] { FileSave(); });
  OnCommand(ID_FILE_SAVE_AS, [this] { FileSaveAs(); });
  OnCommand(ID_FILE_SEND_MAIL, [this] { OnFileSendMail(); });
  OnUpdate(ID_FILE_SEND_MAIL, [this] { return MailCommandEnabled(); });
}

QuollDocument::~QuollDocument() {
  // Cleared only if it still points here, so a document made later stays the current one.
  if (g_document == this) g_document = nullptr;
  for (const MailCopy& copy : mailCopies_) RemoveMailCopy(copy);
}

// The file goes first, because rmdir removes only an empty folder.
void QuollDocument::RemoveMailCopy(const MailCopy& copy) {
  std::remove(copy.file.c_str());
  rmdir(copy.folder.c_str());
}

void QuollDocument::SetOrientationHook(OrientationHook hook) { OrientationHookSlot() = std::move(hook); }

std::string QuollDocument::Caption() const { return std::string(APP_TITLE) + " - " + title_; }

std::string QuollDocument::SideFileName(const std::string& path) {
  // Only the file name is cut: a folder such as "x.quox" stays whole.
  std::string name = path;
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  // "/x.quox/a.quo" gives "/x.quox/a.ktsinfo". A name without ".quo" is kept whole: "b.txt" gives
  // "b.txt.ktsinfo". The comparison is case-sensitive, and everything from the first match on is
  // cut.
  const std::size_t at = name.find(".quo", start);
  if (at != std::string::npos) name.erase(at);
  return name + ".ktsinfo";
}

void QuollDocument::SetDefaultTitle() {
  title_ = UNTITLED;
  if (ShellServices* services = Services()) services->DocumentTitleChanged();
}

// Called after a successful load or save. Path, title and recent list are all updated before the
// window is told, so it reads the new state.
void QuollDocument::SetPathName(const std::string& path) {
  path_ = FullPath(path);
  title_ = FileNameOf(path_);
  recent_.Add(path_);
  if (ShellServices* services = Services()) {
    services->DocumentTitleChanged();
    services->RecentFilesChanged();
  }
}

// Empties the form in the kernel and sets the flags to match: no locks, no page to turn to, no
// zoom. It does not ask about unsaved changes; FileNew does that beforehand. OnOpenDocument also
// uses it to clean up after a failed load.
bool QuollDocument::OnNewDocument() {
  Cmo(0, CM_NEWPAGE);
  modified_ = false;
  g_uiFlags.ResetLocks();
  // The empty form was never sent: its first change warns of nothing.
  g_uiFlags.sendStampPresent = 0;
  g_uiFlags.canSend = g_uiFlags.hasPrevPage = g_uiFlags.hasNextPage = 0;
  g_uiFlags.canZoomOut = g_uiFlags.canZoomIn = g_uiFlags.canZoomReset = 0;
  for (std::int32_t& item : g_uiFlags.pageItemEnabled) item = 0;
  if (g_kernel != nullptr) std::snprintf(g_kernel->formSetup.title, sizeof g_kernel->formSetup.title, "%s", NEW_FORM_TITLE);
  if (ShellServices* services = Services()) services->InvalidateView();
  // The class library's new step: the document forgets its path.
  path_.clear();
  modified_ = false;
  return true;
}

// Sets the menu flags for a form that has just been loaded and stands on its first page. It reads
// g_kernel without a check, so the caller must have made sure of it.
void QuollDocument::ApplyOpenedFormFlags() {
  const float zoom = g_shared.zoom;
  g_uiFlags.canClearFields = 1;
  g_uiFlags.canZoomReset = zoom != 100.0f;
  g_uiFlags.canZoomIn = 1;
  // Zooming out ends at 50 percent; zooming in has no such limit here.
  g_uiFlags.canZoomOut = zoom > 50.0f;
  const std::int32_t highest = HighestPage();
  g_uiFlags.hasNextPage = highest != 0;
  g_uiFlags.hasPrevPage = 0;
  g_uiFlags.pageItemEnabled[0] = 0;
  // Item 0 is the page already shown and stays off. HighestPage counts from 0: with three pages it
  // is 2, so items 1 and 2 are on (2 > 0, 2 > 1) and item 3 is off (2 > 2 fails).
  for (int i = 1; i < 4; ++i) g_uiFlags.pageItemEnabled[i] = highest > i - 1;
  g_uiFlags.canSend = g_kernel->workflow.usetransponder != 0;
}

bool QuollDocument::OnOpenDocument(const std::string& path) {
  QUOLL_TRACE("BEGIN CQuollDoc::OnOpenDocument");
  // Stays false on the early returns below, where the kernel still holds the old form. It becomes
  // true only when the load itself failed.
  formReplaced_ = false;
  if (g_uiFlags.canOpen == 0 || g_kernel == nullptr) return false;
  if (!CanRead(path)) {
    Ui().MessageBox(nullptr, MSG_OPEN_FAILED, APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  g_uiFlags.ResetLocks();
  // The kernel's name field must also hold the end mark, so a path exactly as long as the field is
  // refused rather than cut to another file's name.
  if (path.size() >= sizeof g_kernel->formName) {
    Ui().MessageBox(nullptr, MSG_OPEN_FAILED, APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::snprintf(g_kernel->formName, sizeof g_kernel->formName, "%s", path.c_str());

  QUOLL_TRACE("Before CQuollDoc::OnOpenDocument() CM_LOADPAGE");
  if (Cmo(0, CM_LOADPAGE) == 0) {
    // The old form cannot be relied on after a failed load, so the kernel is given an empty one.
    OnNewDocument();
    formReplaced_ = true;
    return false;
  }
  QUOLL_TRACE("Behind CQuollDoc::OnOpenDocument() CM_LOADPAGE");
  ShellServices* services = Services();
  if (services != nullptr) services->UpdateScrollSizes();
  modified_ = false;
  ApplyOpenedFormFlags();

  const FORMSETUP& setup = g_kernel->formSetup;
  Status(2, "Seite 1");
  char title[600];
  std::snprintf(title, sizeof title, STATUS_TITLE_FORMAT, setup.title, setup.copyright);
  Status(1, title);

  if (OrientationHookSlot()) OrientationHookSlot()();
  if (services != nullptr) services->FocusView();

  // The send stamp: a form that was sent carries it in its object "SYS_SHA1".
  g_uiFlags.formJustOpened = 1;
  const Word stamp = SendNamedCommand(SENDER_SHELL, SEND_STAMP_OBJECT, CM_GETDATA, 0, 0, 0);
  if (stamp == ID_NONE) {
    g_uiFlags.sendStampPresent = 0;
  } else {
    char text[kSendStampMax] = {};
    GlobToStr(text, static_cast<GlobalHandle>(stamp), 1, static_cast<int>(kSendStampMax));
    // The stamp's content does not matter, only whether there is any: an object with empty text
    // counts as not sent.
    g_uiFlags.sendStampPresent = text[0] != '\0';
  }

  // A form in a newer format is not refused. The user is warned and the opening goes on.
  if (setup.formatversion > FORMAT_VERSION) {
    char caption[96];
    std::snprintf(caption, sizeof caption, CAPTION_VERSION_WARNING, FORMAT_VERSION, setup.formatversion);
    Ui().MessageBox(nullptr, MSG_VERSION_WARNING, caption, MB_OK | MB_ICONSTOP);
  }
  if (g_start.loadInfo && services != nullptr) services->ShowEditHints();
  if (g_start.ktsVerify) {
    const std::string side = SideFileName(path);
    if (CanRead(side)) {
      std::string text;
      if (std::FILE* file = std::fopen(side.c_str(), "rb")) {
        char buffer[kSideFileMax];
        // Reads at most 3999 bytes; a longer side file is shown cut off. The text also ends at the
        // first zero byte, and a missing side file is passed over silently.
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, file);
        std::fclose(file);
        text.assign(buffer, read);
        const std::size_t end = text.find('\0');
        if (end != std::string::npos) text.erase(end);
        if (services != nullptr) services->ShowSignature(text);
      }
    }
  }
  QUOLL_TRACE("QUIT CQuollDoc::OnOpenDocument");
  return true;
}

// Writes the form to the path in a fixed order: mandatory fields, the form's save script, the
// target name, the file. Each step can stop the save, and modified_ is cleared only after the last
// one. It leaves path_ alone; DoSave takes the new path over.
bool QuollDocument::OnSaveDocument(const std::string& path) {
  if (g_kernel == nullptr) return false;
  if (SendCommand(SENDER_SHELL, H_CMO(), CM_CHECKMANDATORY, 0, 0, 0) == 0) {
    Ui().MessageBox(nullptr, MSG_MANDATORY, CAPTION_PROBLEM, MB_OK | MB_ICONSTOP);
    return false;
  }
  // The script runs before the file is written, so it can still change or refuse what is saved.
  if (Cmo(H_CMO(), CM_EXEC_SKRIPT, reinterpret_cast<Word>(kFormSaveEntry)) != RC_DONE) return false;
  if (Cmo(0, CM_SETLPAGE, reinterpret_cast<Word>(path.c_str())) != RC_DONE) return false;
  // A save that failed was reported by the kernel; the changes are kept.
  if (Cmo(0, CM_SAVEPAGE) != RC_DONE) return false;
  modified_ = false;
  g_uiFlags.canClearFields = 1;
  SendCommand(0, H_GMO(), CM_ZOOM, 0, 0, 0);
  return true;
}

bool QuollDocument::MailAvailable() {
  // Asked once per run and then remembered; a mail program installed later is noticed at the next
  // start.
  static const bool available = CurrentMail().Available();
  return available;
}

bool QuollDocument::MailCommandEnabled() {
  // The kernel is tested before its workflow is read, so the command is simply disabled while
  // there is no kernel.
  return MailAvailable() && g_kernel != nullptr && g_kernel->workflow.useemail != 0 &&
         g_uiFlags.locks[LOCK_FILE_MAIL] != 1;
}

void QuollDocument::OnFileSendMail() {
  if (g_kernel == nullptr) return;
  if (SendCommand(SENDER_SHELL, H_CMO(), CM_CHECKMANDATORY, 0, 0, 0) == 0) {
    Ui().MessageBox(nullptr, MSG_MANDATORY, CAPTION_PROBLEM, MB_OK | MB_ICONSTOP);
    return;
  }
  const WORKFLOW& workflow = g_kernel->workflow;
  MailMessage message;
  message.subject = workflow.emailhead;
  message.noteText = workflow.emailtext;
  message.recipientName = workflow.emailrcvr;
  message.recipientAddress = std::string("SMTP:") + workflow.emailaddr;
  message.hasRecipient = workflow.emailaddr[0] != '\0';

  ShellServices* services = Services();
  if (services != nullptr) services->SetWaitCursor(true);
  // The destructor runs on every return below, so the wait cursor is taken back and the program
  // folder restored whether the mail was sent, refused or failed.
  struct EndWait {
    ShellServices* services;
    ~EndWait() {
      ChangeToProgramFolder();
      if (services != nullptr) services->SetWaitCursor(false);
    }
  } endWait{services};

  if (!MailAvailable()) {
    Ui().MessageBox(nullptr, MSG_MAIL_NOT_LOADED, APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
    return;
  }

  // The name the recipient sees: the form's file name, or the title of an
  // unnamed form with the form extension.
  if (!path_.empty()) {
    message.attachmentName = FileNameOf(path_);
  } else {
    message.attachmentName = title_;
    if (message.attachmentName.find('.') == std::string::npos) message.attachmentName += FORM_EXTENSION;
  }

  // The attachment: the form's own file when it is saved and unchanged,
  // else a temporary copy. The copy lies in a temporary folder of its own
  // under the attachment's name, because a mail program shows the file's
  // own name, and it stays until the program ends: the desktop's mail
  // program reads it when the user sends, long after xdg-email returned.
  std::string temporaryFolder;
  std::string temporary;
  // An unchanged form with a path is sent straight from its own file. Unsaved changes need a copy,
  // as the file on disk does not hold them.
  if (path_.empty() || modified_) {
    std::string pattern = TempFolder() + "/afxXXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      Ui().MessageBox(nullptr, MSG_MAIL_FAILED, APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    temporaryFolder = pattern;
    temporary = temporaryFolder + "/" + message.attachmentName;
    const bool wasModified = modified_;
    const std::string formName = g_kernel->formName;
    const bool saved = OnSaveDocument(temporary);
    // OnSaveDocument cleared the flag, but only the copy was written. The document's own file
    // still lacks the changes, so the user must still be asked about them later.
    modified_ = wasModified;
    // The form keeps its own name: a later save must not aim at the copy.
    std::snprintf(g_kernel->formName, sizeof g_kernel->formName, "%s", formName.c_str());
    if (!saved) {
      // Nothing was written (refused or failed): no mail with an empty attachment.
      std::remove(temporary.c_str());
      rmdir(temporaryFolder.c_str());
      return;
    }
    message.attachmentPath = temporary;
  } else {
    message.attachmentPath = path_;
  }

  const int result = CurrentMail().Send(nullptr, message);
  if (result == MAIL_NOT_AVAILABLE) {
    Ui().MessageBox(nullptr, MSG_MAIL_NOT_LOADED, APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
  } else if (result != MAIL_SUCCESS && result != MAIL_USER_ABORT && result != MAIL_LOGIN_FAILURE) {
    Ui().MessageBox(nullptr, MSG_MAIL_FAILED, APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
  }
  if (!temporary.empty()) {
    const MailCopy copy{temporaryFolder, temporary};
    // Kept only after success, for the destructor to remove. After any other result no mail
    // program needs the copy, and it is deleted at once.
    if (result == MAIL_SUCCESS) {
      mailCopies_.push_back(copy);
    } else {
      RemoveMailCopy(copy);
    }
  }
}

// True means the caller may discard the form: it was unchanged, was saved, or the user chose No. A
// failed save or a cancelled file dialog after Yes gives false, so no changes are lost.
bool QuollDocument::SaveModified() {
  if (!modified_) return true;
  const std::string prompt = Replace(MSG_ASK_SAVE, "%1", title_);
  switch (Ui().MessageBox(nullptr, prompt, APP_TITLE, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return FileSave();
    case IDNO: return true;
    default: return false;
  }
}

bool QuollDocument::FileNew() {
  if (!SaveModified()) return false;
  SetDefaultTitle();
  return OnNewDocument();
}

bool QuollDocument::FileOpen() {
  FileDialogRequest request;
  request.title = "Öffnen";
  request.filter = FormFilter();
  request.flags = FD_HIDE_READONLY | FD_FILE_MUST_EXIST | FD_PATH_MUST_EXIST;
  const FileDialogResult chosen = CurrentFileDialogs().Run(request);
  // A file dialog can change the working folder, so the program folder is set again before
  // anything else, also after a cancel.
  ChangeToProgramFolder();
  if (chosen.result == 0 || chosen.path.empty()) return false;
  return OpenDocumentFile(chosen.path);
}

bool QuollDocument::OpenDocumentFile(const std::string& path) {
  if (path.empty()) return false;
  // The open document itself: nothing new happens.
  if (SameFile(FullPath(path), path_)) return true;
  if (!SaveModified()) return false;
  const bool wasModified = modified_;
  modified_ = false;
  const std::string full = FullPath(path);
  if (!OnOpenDocument(full)) {
    if (formReplaced_) {
      // The kernel holds an empty form now: the document is a new one, so
      // that a save cannot write the empty form over the old file.
      SetDefaultTitle();
      path_.clear();
      modified_ = false;
    } else {
      // Nothing was replaced, so the old form is still open, and changes the user chose not to
      // save are still unsaved.
      modified_ = wasModified;
    }
    return false;
  }
  SetPathName(full);
  return true;
}

bool QuollDocument::OpenRecentFile(std::size_t index) {
  if (index >= recent_.Entries().size()) return false;
  // A copy, not a reference: the entry may be removed below, and a successful opening adds to the
  // same list.
  const std::string path = recent_.Entries()[index];
  if (!CanRead(path)) {
    Ui().MessageBox(nullptr, MSG_OPEN_FAILED, APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
    recent_.Remove(index);
    if (ShellServices* services = Services()) services->RecentFilesChanged();
    return false;
  }
  return OpenDocumentFile(path);
}

bool QuollDocument::FileSave() { return DoSave(path_, true); }

bool QuollDocument::FileSaveAs() { return DoSave("", true); }

// An empty path means the user is asked for one; that is how Save As works, and also the first
// Save of an unnamed form. With replace the document takes over the target as its own path;
// without it the document keeps the old one.
bool QuollDocument::DoSave(const std::string& path, bool replace) {
  std::string target = path;
  if (target.empty()) {
    FileDialogRequest request;
    request.save = true;
    request.title = "Speichern unter";
    request.filter = FormFilter();
    // The dialog wants the extension without its leading dot.
    request.defaultExt = FORM_EXTENSION + 1;
    request.flags = FD_HIDE_READONLY | FD_OVERWRITE_PROMPT | FD_PATH_MUST_EXIST;
    std::string name = path_.empty() ? title_ : path_;
    // Only an unnamed form's title gets the extension added, and only when it has no dot yet.
    if (path_.empty() && name.find('.') == std::string::npos) name += FORM_EXTENSION;
    request.fileName = name;
    const FileDialogResult chosen = CurrentFileDialogs().Run(request);
    ChangeToProgramFolder();
    if (chosen.result == 0 || chosen.path.empty()) return false;
    target = chosen.path;
  }
  // On failure path, title and recent list stay as they were, so the document still points to its
  // last good file.
  if (!OnSaveDocument(target)) return false;
  if (replace) SetPathName(target);
  return true;
}
