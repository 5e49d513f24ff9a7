#pragma once
// The document of the one open form. It keeps no form data of its own (the
// form lives in the kernel): it turns new, open and save into commands of the
// command handler, keeps the user-interface flags that depend on the loaded
// form in step, checks the form's format version, shows the processing hints
// and the side file after opening, and mails the form.
//
// It also carries the single-document protocol: ask to save a modified form
// before it is replaced or closed, Save against Save As, the path and the
// title, and the recent-file list.
#include <functional>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "shell/command_router.h"
#include "transmit/send_steps.h"

class RecentFileList;

// The messages of the document protocol and of mailing.
inline constexpr char MSG_OPEN_FAILED[] = "Fehler beim Öffnen des Dokuments.";
inline constexpr char MSG_MAIL_NOT_LOADED[] = "Systemunterstützung für elektronische Post kann nicht geladen werden.";
inline constexpr char MSG_MAIL_INVALID[] = "Die System-DLL für elektronische Post ist ungültig.";
inline constexpr char MSG_MAIL_FAILED[] = "\"Nachricht senden\" scheiterte beim Senden der Nachricht.";
inline constexpr char MSG_VERSION_WARNING[] =
    "Ihr QUOLL-Ausfüllsystem ist wesentlich älter als das Formular.\nMöglicherweise wird das Formular "
    "oder die Datenübertragung nicht korrekt funktionieren.\nBitte Installieren sie unbedingt vor der "
    "Bearbeitung einen aktuellen Browser !\n(Internetlinks siehe Menüpunkt 'Hilfe')";
inline constexpr char CAPTION_VERSION_WARNING[] = "Wichtige Versionswarnung (VB:%04x VF:%04x)";
inline constexpr char NEW_FORM_TITLE[] = "Quoll Formular";

class QuollDocument : public CommandTarget, public StrixClientC {
 public:
  explicit QuollDocument(RecentFileList& recentFiles);
  ~QuollDocument() override;

  // ---- the document's own steps ----
  bool OnNewDocument();
  // true when the form was loaded.
  bool OnOpenDocument(const std::string& path);
  // true when the form was written to path; false when the mandatory check
  // or the script refused it, or the file could not be written (the form
  // then stays modified, and a close that asked to save does not go on).
  bool OnSaveDocument(const std::string& path);
  void OnFileSendMail();
  bool MailCommandEnabled();
  // Whether mail can be sent on this desktop (asked once, then remembered).
  static bool MailAvailable();

  // ---- the single-document protocol ----
  // Asks "Änderungen in %1 speichern?" when the form is modified; false
  // when the user cancels or the save did not happen.
  bool SaveModified();
  bool FileNew();                               // ID_FILE_NEW
  bool FileOpen();                              // ID_FILE_OPEN: the open dialog, then open it
  bool OpenDocumentFile(const std::string& path);  // open by path
  bool FileSave();                              // ID_FILE_SAVE
  bool FileSaveAs();                            // ID_FILE_SAVE_AS
  bool OpenRecentFile(std::size_t index);       // an entry of the recent-file list

  const std::string& PathName() const { return path_; }
  const std::string& Title() const { return title_; }
  // The main window's caption: "QUOLL® K - " and the title.
  std::string Caption() const;
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified) { modified_ = modified; }

  // The side file of a form: the path cut where ".quo" first occurs in its
  // file name (case-sensitive; the folders are never cut), then ".ktsinfo".
  static std::string SideFileName(const std::string& path);

  // Sets the printer defaults to the orientation of the form just opened;
  // installed by the printing part of the shell (none: nothing to set).
  using OrientationHook = std::function<int()>;
  static void SetOrientationHook(OrientationHook hook);

 private:
  bool DoSave(const std::string& path, bool replace);
  void SetPathName(const std::string& path);
  void SetDefaultTitle();
  void ApplyOpenedFormFlags();

  // A temporary copy of the form attached to a mail: kept until the
  // document ends with the program.
  struct MailCopy {
    std::string folder;
    std::string file;
  };
  static void RemoveMailCopy(const MailCopy& copy);

  RecentFileList& recent_;
  std::vector<MailCopy> mailCopies_;
  std::string path_;
  std::string title_;
  bool modified_ = false;
  bool formReplaced_ = false;  // OnOpenDocument left an empty form in the kernel
};

// The one document; null while there is none.
extern QuollDocument* g_document;
