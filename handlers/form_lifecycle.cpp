// The life of the loaded form: load, add, save (also as the XML-like
// export), new, clear, the form-wide records the reader hands over, the
// form's file name and the font list files.
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "records/record_format.h"
#include "records/record_io.h"
#include "files/workpage.h"
#include "files/xml_export.h"
#include "foundation/error_report.h"
#include "foundation/text_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/gdi.h"
#include "handlers/command_handler.h"
#include "handlers/handler_support.h"
#include "kernel/kernel.h"
#include "platform/user_interface.h"
#include "platform/view_window.h"

namespace {

constexpr char kXmlEnding[] = ".QXML";
constexpr char kFormLoadEntry[] = "SysOnFormLoad";

// A name ending in ".QXML" in any case, longer than the ending itself.
bool IsXmlExportName(const char* name) {
  const std::size_t length = std::strlen(name);
  const std::size_t ending = sizeof kXmlEnding - 1;
  return length > ending && strcasecmp(name + length - ending, kXmlEnding) == 0;
}

bool FitsFormName(const char* name) { return std::strlen(name) < FORM_NAME_SIZE; }

void Broadcast(Word cmd, Word p1 = 0, Word p2 = 0, Word p3 = 0) {
  BroadcastCommand(H_CMO(), cmd, p1, p2, p3);
}

// The broadcasts that carry the form's file name and the forms folder.
void BroadcastWithName(QKernelC& k, Word cmd) {
  Broadcast(cmd, 1, reinterpret_cast<Word>(k.formName), reinterpret_cast<Word>(g_shared.formsFolder));
}

int CurrentZoom() { return static_cast<int>(g_shared.zoom); }

}  // namespace

bool CommandHandler::SetFormName(const char* name) {
  if (!FitsFormName(name)) {
    k_.formName[0] = '\0';
    return false;
  }
  StrCopyBounded(k_.formName, name, sizeof k_.formName);
  return true;
}

void CommandHandler::LockInput(Word on) {
  SendCommand(H_CMO(), H_HMO(), CM_LOCK, on, 0, 0);
  SendCommand(H_TMO(), H_TMO(), CM_LOCK, on, 0, 0);
  SendCommand(H_GMO(), H_GMO(), CM_LOCK, on, 0, 0);
}

bool CommandHandler::RefusedDuringLoad(Word cmd) {
  // The step is taken once, when H_CMO receives it; what it delivers from
  // the post queue meanwhile is not the step.
  const bool ownStep = loadStep_ == cmd;
  if (ownStep) loadStep_ = 0;
  return k_.loadGuard != 0 && !ownStep;
}

Word CommandHandler::SendLoadStep(Word sender, Word cmd) {
  loadStep_ = cmd;
  const Word answer = SendCommand(sender, H_CMO(), cmd, 0, 0, 0);
  loadStep_ = 0;
  return answer;
}

void CommandHandler::SetBusyCursor() { k_.savedCursor = Ui().SetCursor(k_.busyCursor); }

void CommandHandler::RestoreCursor() { Ui().SetCursor(k_.savedCursor); }

Word CommandHandler::LoadForm(Word loadCmd, Word p1, Word p2, Word p3) {
  const bool load = loadCmd == CM_LOADPAGE;
  if (k_.loadGuard) return RC_DONE;

  // The file to read: the numbered form of the forms folder, or the name in
  // p2, or the form name as it stands. A name too long for the form name is
  // refused before anything changes: it is never cut to another file's name.
  std::string name = k_.formName;
  if (p1 != 0) name = std::string(g_shared.formsFolder) + std::to_string(p1) + NUMBERED_FORM_ENDING;
  if (p2 != 0) name = reinterpret_cast<const char*>(p2);
  if (!FitsFormName(name.c_str())) {
    Panic((name + MSG_PAGE_NOT_FOUND).c_str(), PANIC_STOP);
    return 0;
  }

  if (load) k_.currentPage = 0;
  k_.loadGuard = 1;
  const std::string previousName = k_.formName;
  SetFormName(name.c_str());
  SetBusyCursor();
  if (load) BroadcastWithName(k_, CM_BEFORELOAD);
  LockInput(1);
  if (ViewWindow* view = KernelView(k_)) view->Invalidate(true);
  if (load) {
    Broadcast(CM_BEFORECLEAR);
    SendLoadStep(H_CMO(), CM_CLEARPAGE);
  }

  CMO_TRACE("QKernelC::CMORezeptor CM_ADDPAGE");
  const int read = IcReviveWorkpage(name.c_str(), load ? 0 : 1);
  CMO_TRACE("QKernelC::CMORezeptor vor SysOnFormLoad");
  if (read && k_.runFormLoad) {
    SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, reinterpret_cast<Word>(kFormLoadEntry), 0);
  }
  CMO_TRACE("QKernelC::CMORezeptor nach SysOnFormLoad");

  if (!read) {
    SendCommand(H_CMO(), H_KMO(), CM_SETFOCUS, -1, 0, 0);
    LockInput(0);
    if (load) {
      // An empty form under the unreadable file's name would overwrite that
      // file at the next save: the new form has no name.
      SendLoadStep(H_CMO(), CM_NEWPAGE);
      k_.formName[0] = '\0';
    } else {
      // A file that cannot be added leaves the current form (and what was
      // read of the file) as it is, under its own name.
      SetFormName(previousName.c_str());
    }
    RestoreCursor();
    k_.loadGuard = 0;
    return 0;
  }

  Broadcast(CM_AFTERLOAD);
  Broadcast(CM_LOADCOMPLETE);
  if (g_shared.autoFocus && load && k_.designMode == 0) FocusFirstOnPage(k_, H_CMO());
  // The posted CM_TAKEFOCUS sets the focus at the next tick.
  SendCommand(H_CMO(), H_KMO(), CM_SETFOCUS, -1, 0, 0);
  LockInput(0);
  RestoreCursor();
  if (p3 == 0) SendCommand(H_CMO(), H_GMO(), CM_RESETSCROLL, 0, 0, 0);
  if (k_.freshForm && g_shared.globalDataIn) Broadcast(CM_GLOBVARREPLACE);
  if (load) Broadcast(CM_PAGELOADED, 0, 0, reinterpret_cast<Word>(g_shared.formsFolder));
  k_.loadGuard = 0;
  k_.modified = 0;
  Broadcast(CM_STOREVARS);
  return RC_DONE;
}

Word CommandHandler::SaveReload(Word p3) {
  if (k_.loadGuard) return RC_DONE;
  // A failed save keeps the changes: reloading would throw them away.
  if (SendCommand(H_CMO(), H_CMO(), CM_SAVEPAGE, 0, 0, 0) != RC_DONE) return 0;
  return LoadForm(CM_LOADPAGE, 0, 0, p3);
}

Word CommandHandler::RecordLoaded(Word recordId, Word record) {
  // p2 is the record the reader hands over; without one every property
  // takes its default.
  const InputRecord& input = record != 0 ? *reinterpret_cast<const InputRecord*>(record) : RecordCodec::NoRecord();
  RecordCodec codec = RecordCodec::Read(input);
  switch (recordId) {
    case RECORD_ID_FORMSETUP: {
      FORMSETUP& setup = k_.formSetup;
      setup.Serialize(codec);
      if (setup.outofvalidity) Panic(MSG_FORM_OUT_OF_VALIDITY, PANIC_INFO);
      k_.formVersion = setup.formatversion;
      k_.copyOffsetX = static_cast<std::int32_t>(setup.copyxofs);
      k_.copyOffsetY = static_cast<std::int32_t>(setup.copyyofs);
      k_.freshForm = setup.fresh;
      RebuildFormBrushAndPen(k_, Rgb(setup.bgred, setup.bggreen, setup.bgblue));
      if (setup.landscape) {
        SendCommand(0, H_GMO(), CM_SETPAGESIZE, 1485, 1050, 0);
      } else {
        SendCommand(0, H_GMO(), CM_SETPAGESIZE, 1050, 1485, 0);
      }
      return 1;
    }
    case RECORD_ID_FONTCLASS:
      k_.fontList.Serialize(codec);
      k_.fontList.BuildFonts(CurrentZoom(), 1);
      return 1;
    case RECORD_ID_WORKFLOW:
      k_.workflow.Serialize(codec);
      return 1;
    default:
      return RC_DONE;
  }
}

Word CommandHandler::SavePage() {
  k_.formSetup.formatversion = FORMAT_VERSION;
  k_.formVersion = FORMAT_VERSION;
  k_.formSetup.creatorversion = 0;
  Broadcast(CM_COMMIT);
  BroadcastWithName(k_, CM_BEFORESAVE);

  const std::string name = k_.formName;
  int saved = 0;
  if (IsXmlExportName(name.c_str())) {
    if (!k_.formSetup.xmlexport) {
      Panic(MSG_XML_EXPORT_REFUSED, PANIC_STOP);
      BroadcastWithName(k_, CM_AFTERSAVE);
      return 0;
    }
    saved = WriteXmlExport(name.c_str(), k_);
  } else {
    saved = SaveWorkpage(name.c_str());
  }
  BroadcastWithName(k_, CM_AFTERSAVE);
  // A save that failed leaves the form marked as changed and says so.
  if (!saved) return 0;
  k_.modified = 0;
  return RC_DONE;
}

Word CommandHandler::NewPage() {
  SendLoadStep(0, CM_CLEARPAGE);
  k_.fontList.LoadFile(FONT_LIST_FILE);
  k_.fontList.BuildFonts(static_cast<int>(std::lround(g_shared.zoom)), 1);
  k_.formSetup.SetDefaults();
  k_.workflow.SetDefaults();
  k_.formVersion = FORMAT_VERSION;
  k_.modified = 0;
  // The page background of the new form, as a form setup read from a file gives it.
  RebuildFormBrushAndPen(k_, Rgb(k_.formSetup.bgred, k_.formSetup.bggreen, k_.formSetup.bgblue));
  SendCommand(0, H_GMO(), CM_SETPAGESIZE, 1050, 1485, 0);
  SendCommand(0, H_GMO(), CM_GOTOPAGE, 0, 0, 0);
  return RC_DONE;
}

Word CommandHandler::ClearPage() {
  if (PictureCacheReset reset = InstalledPictureCacheReset()) reset();
  SendCommand(H_CMO(), H_TMO(), CM_RESET, 0, 0, 0);
  SendCommand(H_CMO(), H_NMO(), CM_RESET, 0, 0, 0);
  for (Word id = 0; id <= k_.highestId; ++id) DestroyObject(k_, H_CMO(), id);
  // Commands queued for the deleted objects find no receiver now.
  DrainQueue();
  SendCommand(H_CMO(), H_KMO(), CM_RESET, 0, 0, 0);
  SendCommand(H_CMO(), H_HMO(), CM_RESET, 0, 0, 0);
  SendCommand(H_CMO(), H_GMO(), CM_RESET, 0, 0, 0);
  SendCommand(H_CMO(), H_EMO(), CM_RESET, 0, 0, 0);
  k_.highestId = 0;
  return RC_DONE;
}

Word CommandHandler::DeleteTemp() {
  for (Word id = 0; id <= k_.highestId; ++id) {
    const FormObjectC* object = k_.Object(id);
    if (object != nullptr && (object->flags & OBJF_TEMP)) DestroyObject(k_, H_CMO(), id);
  }
  return RC_DONE;
}

Word CommandHandler::ClearFields() {
  for (Word id = 0; id <= k_.highestId; ++id) {
    if (k_.Object(id) != nullptr) SendCommand(H_CMO(), id, CM_RESET, 0, 0, 0);
  }
  k_.modified = 1;
  return RC_DONE;
}

Word CommandHandler::SetFormNameCommand(Word p2) {
  if (p2 == 0) return 0;
  CMO_TRACE("QKernelC::CMORezeptor CM_SETLPAGE set new Formname as follow");
  const bool fits = SetFormName(reinterpret_cast<const char*>(p2));
  CMO_TRACE(k_.formName);
  return fits ? RC_DONE : 0;
}

Word CommandHandler::GetFormName(Word p2) {
  if (p2 == 0) return 0;
  StrCopyBounded(reinterpret_cast<char*>(p2), k_.formName, FORM_NAME_SIZE);
  return RC_DONE;
}

Word CommandHandler::OpenForm(Word p2) {
  if (p2 == 0) return 0;
  const char* name = reinterpret_cast<const char*>(p2);
  if (!FitsFormName(name)) return 0;
  SetFormName(name);
  PostToView(k_, VCMD_OPENFORM, 0);
  return RC_DONE;
}

Word CommandHandler::LoadFonts(Word p2) {
  if (p2 == 0) return 0;
  k_.fontList.LoadFile(reinterpret_cast<const char*>(p2));
  k_.fontList.BuildFonts(CurrentZoom(), 1);
  return RC_DONE;
}

Word CommandHandler::SaveFonts(Word p2) {
  if (p2 == 0) return 0;
  k_.fontList.SaveFile(reinterpret_cast<const char*>(p2));
  return RC_DONE;
}
