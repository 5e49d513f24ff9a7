#pragma once
// QKernelC: the one kernel object of the process. The main frame creates it
// and deletes it; everything else reaches it through g_kernel. It holds the
// object table in which every form object lives, the post queue of the bus
// (kernel/bus.h), the eight system handlers (kernel/handler.h), the agents'
// libraries, the fonts and GDI objects the objects paint with, the form-wide
// records of the loaded form and the script host objects.
//
// Beside it, g_shared holds the process-wide values that the handlers, the
// objects and the shell share (zoom, scroll origin, page size, folders ...).
//
// Only the user-interface thread touches the kernel; nothing is locked.
#include <cstdint>
#include <memory>

#include "records/font_list.h"
#include "records/form_setup.h"
#include "records/workflow.h"
#include "foundation/named_value_block.h"
#include "foundation/settings_keys.h"
#include "foundation/words.h"
#include "kernel/form_object.h"
#include "kernel/handler.h"
#include "kernel/kernel_types.h"
#include "kernel/named_values.h"
#include "kernel/timer_handler.h"
#include "platform/draw_objects.h"
#include "platform/library.h"
#include "platform/user_interface.h"

class RuntimeFunctionProvider;
class ScriptHostCallback;
class ScriptEngineFacade;

// MAXOBJECTS: the size of the id space, from the setting "MAXOBJECTS".
inline constexpr std::int32_t MAXOBJECTS_DEFAULT = INI_MAXOBJECTS.intDefault;  // 100000
inline constexpr std::int32_t MAXOBJECTS_MIN = 10000;
// The largest id space the kernel accepts: a larger setting is taken as this
// (the table of MAXOBJECTS + 1 pointers then needs 80 MB).
inline constexpr std::int32_t MAXOBJECTS_MAX = 10000000;

inline constexpr int POST_QUEUE_SIZE = 2000;   // posted commands waiting at most
inline constexpr int AGENT_SLOTS = 3;
inline constexpr int AGENT_NAME_SIZE = 129;    // names the agents give: 128 characters
inline constexpr int FORM_NAME_SIZE = 256;
inline constexpr int PASSWORD_SIZE = 128;
inline constexpr int BLACK_PEN_COUNT = 10;
inline constexpr int CURSOR_COUNT = 8;
inline constexpr int EDITOR_SELECTION_MAX = 500;  // objects the layout editor selects at most
inline constexpr int SCRATCH_TEXT_SIZE = 1000;
inline constexpr int KERNEL_TEXT_SIZE = 4000;     // the kernel's text buffer (CM_EXPANDVARS target)
inline constexpr int FOLDER_SIZE = 256;

// An agent's receive function (its library's ordinal 1).
using AgentProc = Word (*)(Word target, Word cmd, Word p1, Word p2, Word p3);

// The layout editor's selection: count, then per object its rectangle in
// zoomed units and its id, in selection order.
struct EditorSelection {
  struct Entry {
    Rect32 rect;
    std::int32_t id = 0;
  };
  std::int32_t count = 0;
  Entry entries[EDITOR_SELECTION_MAX];
};

// The layout editor's drag and rubber-band state.
struct EditorDragState {
  std::int32_t dragging = 0;
  std::int32_t moved = 0;
  std::int32_t grabbedId = -1;
  std::int32_t startX = 0, startY = 0;
  std::int32_t handleLeft = 0, handleRight = 0, handleTop = 0, handleBottom = 0;
  std::int32_t deltaLeft = 0, deltaRight = 0, deltaTop = 0, deltaBottom = 0;
  std::uint64_t dragDelayTime = 0;
  std::int32_t rubberBand = 0;
  Rect32 bandRect;
};

class QKernelC {
 public:
  // Builds the member records, reads MAXOBJECTS from ".\quoll.ini" (default
  // 100000, at least 10000, at most MAXOBJECTS_MAX), allocates the object
  // table, sets the words and installs the handlers of handler.h. Becomes
  // g_kernel. A table that cannot be allocated shows a Panic and throws
  // KernelStartError: the kernel cannot run without it.
  QKernelC();
  // Releases the GDI set, the script host objects and the table (the objects
  // in it were deleted by H_CMO on CM_DESTRUCT; any left are deleted here).
  ~QKernelC();
  QKernelC(const QKernelC&) = delete;
  QKernelC& operator=(const QKernelC&) = delete;

  // Keeps both and creates the GDI set (kernel/gdi.h). Called by the view
  // when its window exists, before ConstructHandlers. Answers 1.
  int InitGdi(Word instance, ViewWindow* view);
  // CM_CONSTRUCT (sender 0) to H_CMO, H_GMO (p1 viewWnd), H_HMO, H_KMO,
  // H_TMO, H_RMO in this order.
  void ConstructHandlers();
  // CM_DESTRUCT to the same six in the same order (H_GMO again p1 viewWnd).
  void DestructHandlers();
  // active 1: viewActive 1, CM_ACTIVATE to H_CMO, CM_REPAINTPAGE (p1 1) to
  // H_GMO; 0: viewActive 0, CM_DEACTIVATE to H_CMO.
  void Activate(int active);
  // The 50 ms tick: CM_TICK to H_CMO (drains the queue), to H_GMO (p1
  // viewWnd) and, only while viewActive and not in design mode, to H_TMO.
  void Tick();
  std::int32_t GetMaxObjects() const { return maxObjects; }

  // Puts handler into slot (kernel/handler.h); the kernel owns it from then
  // on. nullptr puts the kernel's own default back.
  void InstallHandler(int slot, std::unique_ptr<SystemHandler> handler);
  SystemHandler* Handler(int slot) const { return handlers[slot]; }

  // The object of id, or nullptr for an empty slot or an id outside 0..maxObjects.
  FormObjectC* Object(Word id) const {
    return (id >= 0 && id <= maxObjects) ? objects[id] : nullptr;
  }

  // ---- the font table the font list builds into -----------------------------
  // fonts (51 slots with colours), charWidths[51][256] and fontHeights[51] at
  // the current zoom; slot 50 stays empty. Declared before the records so
  // that it outlives the font list, which deletes its fonts from it.
  FontSlots fontSlots;

  // ---- member records, constructed first and destroyed last ------------------
  NamedEntryListC exchangeList;   // named texts of the data-exchange icon
  NamedValueBlockC workflowKeys;  // key block of the transmission descriptor
  GlobVarStoreC globVars;         // the named-value store of H_RMO
  WORKFLOW workflow;              // form-wide workflow record (7000)
  FORMSETUP formSetup;            // form-wide setup record (2000)
  FONTCLASS fontList;             // form-wide font list (2001)

  // ---- object table and bus ------------------------------------------------
  std::int32_t maxObjects = MAXOBJECTS_DEFAULT;
  FormObjectC** objects = nullptr;  // maxObjects + 1 slots; null = free
  CommandRec queue[POST_QUEUE_SIZE];
  std::uint32_t queueWrite = 0, queueRead = 0, queueCount = 0;
  std::int32_t lastSender = 0;      // sender of the latest SendCommand
  // Counts the starts and ends of DrainQueue: a value seen twice by the same
  // receiver means "still within the same drain" (calculators compute at
  // most once per drain, so a cycle of them cannot hold the tick).
  std::uint32_t drainRound = 0;
  SystemHandler* handlers[HANDLER_SLOTS] = {};  // what SendCommand calls

  // ---- script host (made by H_CMO on the first script event) -----------------
  RuntimeFunctionProvider* scriptProvider = nullptr;
  ScriptHostCallback* scriptCallback = nullptr;
  ScriptEngineFacade* scriptEngine = nullptr;
  // Set by whoever makes the three: deletes engine, provider and callback (in
  // this order, each when present) and nulls the fields. The destructor calls it.
  void (*releaseScriptHost)(QKernelC& kernel) = nullptr;

  // ---- form state ----------------------------------------------------------
  char formName[FORM_NAME_SIZE] = {};
  std::int32_t designMode = 0;
  std::int32_t modified = 0;
  std::int32_t currentPage = 0;
  std::int32_t highestId = 0;       // highest id handed out since the last clear
  // Where CreateObject starts looking for a free slot while an
  // ObjectCreationRun is open (creationRuns > 0): a lower bound of the lowest
  // free id (kernel/object_factory.h). Outside runs it is not used.
  std::int32_t freeSlotHint = 0;
  std::int32_t creationRuns = 0;
  std::int32_t freshForm = 0;
  std::int32_t autoCalculate = 1;
  std::int32_t runFormLoad = 1;
  std::int32_t viewActive = 0;
  std::int32_t canCut = 0, canPaste = 0, canCopy = 0;
  std::uint32_t formVersion = FORMAT_VERSION;
  std::int32_t hostFlag = 0;
  // 1 once H_CMO received CM_QUIT: the shell ends (also when the quit came
  // before its event loop ran).
  std::int32_t quitRequested = 0;
  std::int32_t listChoiceObject = -1;
  std::int32_t relaying = 0;
  char password[PASSWORD_SIZE] = {};
  std::int32_t loadGuard = 0;
  std::int32_t copyOffsetX = 0, copyOffsetY = 10;

  // ---- agents ---------------------------------------------------------------
  std::int32_t agentLoaded[AGENT_SLOTS] = {};
  AgentProc agentProc[AGENT_SLOTS] = {};
  Library agentModule[AGENT_SLOTS];
  char agentNames[AGENT_SLOTS][AGENT_NAME_SIZE] = {};

  // ---- view and GDI set (kernel/gdi.h) ---------------------------------------
  Word hInstance = 0;
  ViewWindow* viewWnd = nullptr;
  BitmapHandle diversBitmap;  // "DIVERS": picture sheet of the small object pictures
  BitmapHandle framesBitmap;  // "frames": frame styles
  BrushHandle grayBrush, whiteBrush, greenBrush, redBrush, formBrush, yellowBrush;
  PenHandle redPen, grayPen, whitePen, greenPen, formPen, yellowPen, bluePen, redDotPen;
  PenHandle blackPens[BLACK_PEN_COUNT];  // widths 1..10 times the pen width factor
  FontHandle labelFont;                  // Arial, em height 12, weight 800
  PenHandle gridMajorPen, gridMinorPen;  // made by H_GMO

  // ---- graphics handler ------------------------------------------------------
  std::int32_t paintLock = 0, paintFreeze = 0;
  std::int32_t fullRepaint = 0, pendingRepaints = 0, savedScrollX = 0, savedScrollY = 0,
               scrollPaint = 0;

  // ---- mouse handler ---------------------------------------------------------
  std::int32_t hoverId = -1;
  std::int32_t mouseEvent = 0;
  CursorId busyCursor = CURSOR_WAIT, savedCursor = CURSOR_NONE;
  CursorId cursors[CURSOR_COUNT] = {};
  std::int32_t mouseLock = 0, captureOn = 0, captureTarget = 0, trackingOn = 0;
  Word trackWindow = 0;
  std::int32_t trackObject = 0;
  std::uint32_t trackMessage = 0;
  std::int32_t cursorIndex = 0, priorityObject = -1;

  // ---- keyboard handler ------------------------------------------------------
  std::int32_t focusId = -1, keyListener = -1;
  std::uint32_t modifiers = 0;

  // ---- layout editor -------------------------------------------------------
  EditorSelection selection;
  EditorDragState drag;
  std::int32_t tabOrderMode = 0, tabOrderNext = 0;
  MemBlock editRecord = 0;            // record handed to the view with VCMD_EDITOBJECT
  std::int32_t lastMouseX = 0, lastMouseY = 0;

  // ---- timer handler (kernel/timer_handler.h) --------------------------------
  TimerRec timers[TIMER_MAX];
  std::int32_t timerCount = 0, timerPause = 0;

 private:
  // cmd (sender 0) to H_CMO, H_GMO (p1 viewWnd), H_HMO, H_KMO, H_TMO, H_RMO.
  void NotifyHandlers(Word cmd);

  std::unique_ptr<SystemHandler> installed_[HANDLER_SLOTS];  // owned replacements
  std::unique_ptr<SystemHandler> defaults_[HANDLER_SLOTS];   // the kernel's own
};

// The one kernel of the process; null while there is none.
extern QKernelC* g_kernel;

// Thrown by the constructor when the kernel cannot start (no object table).
struct KernelStartError {
  const char* what;
};

// Failure simulation for tests: while on, the object table cannot be allocated.
void SimulateObjectTableFailure(bool on);

// Process-wide values kept beside the kernel object, shared by the handlers,
// the objects and the shell. User-interface thread only.
struct KernelShared {
  float zoom = 100.0f;                  // percent; 100: page units are pixels
  std::int32_t scrollX = 0, scrollY = 0;  // top-left of the visible part of the zoomed page
  std::int32_t pageWidth = 1050, pageHeight = 1485;          // page units (A4)
  std::int32_t zoomedWidth = 1050, zoomedHeight = 1485;      // at the current zoom
  std::int32_t clientWidth = 0, clientHeight = 0;            // the view's client area
  std::uint8_t gridRed = 128, gridGreen = 255, gridBlue = 255;  // major design-grid lines
  std::int32_t showPoint = 1;           // CM_SHOWPOINT scrolls
  std::int32_t penWidthFactor = 1;      // multiplier of the black pens' widths
  char formsFolder[FOLDER_SIZE] = ".\\";
  char dataFolder[FOLDER_SIZE] = ".\\";
  char agentLibraryNames[AGENT_SLOTS][FOLDER_SIZE] = {};  // settings AGENT1..AGENT3
  std::int32_t autoFocus = 0;           // focus the first field after load and page switch
  std::int32_t globalDataIn = 0;        // setting AUTOGLOBALIN
  std::int32_t insertKind = 0;          // layout editor: kind + 1 the next click inserts
  // Scratch texts: each user fills and reads them within one command.
  char scratch1[SCRATCH_TEXT_SIZE] = {};
  char scratch2[SCRATCH_TEXT_SIZE] = {};
  char kernelText[KERNEL_TEXT_SIZE] = {};
};
extern KernelShared g_shared;
