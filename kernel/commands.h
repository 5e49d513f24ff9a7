#pragma once
// Command numbers of the bus. One number space is shared by the system
// handlers, the form objects and the agents: a command keeps its number
// whoever receives it (55 is CM_SETFLAGS to an object and CM_SETMODIFIERS to
// the keyboard handler). The comment after each number names its parameters.
#include "foundation/words.h"

// Life of handlers, objects and forms.
inline constexpr Word CM_CONSTRUCT = 1;        // handlers: start (H_GMO: p1 view window)
inline constexpr Word CM_AFTERLOAD = 2;        // broadcast after a successful read
inline constexpr Word CM_ACTION = 3;           // objects: p1 action code, p2/p3 its arguments
inline constexpr Word CM_DESTRUCT = 4;         // handlers and objects: end (H_GMO: p1 view window)
inline constexpr Word CM_GETDATA = 5;          // objects: -> new global text handle or 0
inline constexpr Word CM_SETDATA = 6;          // objects: p1 global text handle (taken over), or p1 0 and p2 text
inline constexpr Word CM_CANFOCUS = 7;         // objects: -> 1 when the object takes the focus now
inline constexpr Word CM_TAKEFOCUS = 8;        // objects: take the keyboard focus
inline constexpr Word CM_FOCUSNEXT = 9;        // H_CMO: focus the next object after the sender
inline constexpr Word CM_COMMIT = 10;          // broadcast before a save or print
inline constexpr Word CM_ADDTIMER = 11;        // H_TMO: p2 TimerRec* (copied)
inline constexpr Word CM_LOADPAGE = 12;        // H_CMO: p1 form number, p2 file name, p3 keep scroll
inline constexpr Word CM_QUIT = 16;            // H_CMO: destroy the view window
inline constexpr Word CM_RESET = 17;           // handlers and objects: reset
inline constexpr Word CM_CLEARMARKS = 18;      // H_CMO: clear OBJF_MARK everywhere
inline constexpr Word CM_DELETEOBJECT = 19;    // H_CMO: p1 id, p2 0 = update the view too
inline constexpr Word CM_SETLPAGE = 21;        // H_CMO: p2 file name
inline constexpr Word CM_SAVEPAGE = 23;        // H_CMO: save under the form name
inline constexpr Word CM_NEWPAGE = 24;         // H_CMO: new empty form
inline constexpr Word CM_NOP = 25;             // H_CMO: nothing
inline constexpr Word CM_MOUSE = 26;           // objects: p1 event bit, p2 point (x | y << 16)
inline constexpr Word CM_LOCK = 27;            // H_HMO, H_TMO, H_GMO: p1 lock word
inline constexpr Word CM_SETDESIGN = 28;       // objects: p1 new design
inline constexpr Word CM_CAPTUREMOUSE = 29;    // H_HMO: p1 object, p2 on/off
inline constexpr Word CM_KILLTIMERS = 30;      // H_TMO: p1 target
inline constexpr Word CM_TIMER = 31;           // objects: per kind
inline constexpr Word CM_PAINT = 32;           // objects: p1 mode (0 printer, 1 screen, 2 design), p2 Dc*, p3 fresh
inline constexpr Word CM_INVALIDATE = 34;      // H_GMO: p1 object id, p2 repaint flags, p3 view rect
inline constexpr Word CM_SCROLLED = 35;        // H_GMO, objects, H_EMO
inline constexpr Word CM_PRINT = 36;           // H_GMO: p2 0 or print record
inline constexpr Word CM_SHOWPOINT = 37;       // H_GMO: p1 mode, p2 point
inline constexpr Word CM_FINDNAME = 38;        // H_NMO: p2 name -> id or ID_NONE
inline constexpr Word CM_SETFOCUS = 41;        // H_KMO: p1 new focus id or -1
inline constexpr Word CM_KILLFOCUS = 42;       // H_KMO: p1 id
inline constexpr Word CM_CHAR = 43;            // H_KMO, objects: p1 character, p2 modifiers
inline constexpr Word CM_FOCUSLOST = 44;       // objects: p1 new focus id
inline constexpr Word CM_KEYDOWN = 45;         // H_KMO, objects: p1 virtual key, p2 modifiers
inline constexpr Word CM_ZOOM = 46;            // H_GMO: p1 repaint flag, p2 zoom or 0 (clamped to ZOOM_MIN..ZOOM_MAX); objects, H_EMO
// The zoom range in percent: from a tenth of the page to printing at 1200 dpi
// (page units of 0.2 mm are 9.45 pixels there) at twice the size, with room.
inline constexpr Word ZOOM_MIN = 10;
inline constexpr Word ZOOM_MAX = 2000;
// Object positions are held within +-PAGE_COORD_MAX page units when read.
inline constexpr std::int32_t PAGE_COORD_MAX = 1000000;
inline constexpr Word CM_FOCUSPREV = 47;       // H_CMO: focus the previous object
inline constexpr Word CM_GETPOS = 48;          // H_CMO: p1 id, p2 Rect32* (view rect); objects: p2 Rect32* (page rect)
inline constexpr Word CM_SETPOS = 49;          // objects: p2 Rect32* new page rect
inline constexpr Word CM_DESIGNON = 50;        // H_EMO, objects, agents
inline constexpr Word CM_DESIGNOFF = 51;       // H_EMO, objects, agents
inline constexpr Word CM_GETRECT = 52;         // objects: p2 Rect32* receives the view rect
inline constexpr Word CM_UPDATE = 53;          // H_GMO: p1 full repaint
inline constexpr Word CM_GETFLAGS = 54;        // objects: -> flag word
inline constexpr Word CM_SETFLAGS = 55;        // objects: p1 new flag word
inline constexpr Word CM_SETMODIFIERS = 55;    // H_KMO: p1 modifier bits (same number as CM_SETFLAGS)
inline constexpr Word CM_TRACKWINDOW = 57;     // H_HMO: p1 window, p2 message
inline constexpr Word CM_TRACKOBJECT = 58;     // H_HMO: p1 object, p2 command
inline constexpr Word CM_VALUECHANGED = 59;    // H_CMO: p1 kind, p2 link id, p3 text; objects: p1 group, p2 text
inline constexpr Word CM_SCROLLHOME = 60;      // H_GMO: p1
inline constexpr Word CM_MEDIAPOLL = 61;       // audio, video
inline constexpr Word CM_MOUSEENTER = 62;      // objects
inline constexpr Word CM_MOUSELEAVE = 63;      // objects
inline constexpr Word CM_ACTIVATE = 64;        // H_CMO; objects: p1 1 activated, 0 deactivated
inline constexpr Word CM_GLOBVARREPLACE = 65;  // H_CMO, broadcast
inline constexpr Word CM_GETCURDIR = 66;       // H_CMO: p2 buffer receives the forms folder
inline constexpr Word CM_CLEARPAGE = 67;       // H_CMO: clear the form
inline constexpr Word CM_POSTVIEWCMD = 68;     // H_CMO: p1 view command id, p2 its parameter
inline constexpr Word CM_GETKIND = 70;         // H_CMO: p1 id; objects: -> kind
inline constexpr Word CM_DELETETEMP = 73;      // H_CMO: delete OBJF_TEMP objects
inline constexpr Word CM_GETCOUNT = 74;        // H_CMO: queued commands; H_TMO: timers (p1 = 1)
inline constexpr Word CM_SAVESCROLL = 75;      // H_GMO
inline constexpr Word CM_RESTORESCROLL = 76;   // H_GMO
inline constexpr Word CM_INSERTSPACE = 77;     // H_CMO: p1 distance, p2 y
inline constexpr Word CM_ADDPAGE = 78;         // H_CMO: as CM_LOADPAGE
inline constexpr Word CM_OBJECTAT = 79;        // H_GMO: p1 kind, p2 point
inline constexpr Word CM_BEFORELOAD = 81;      // broadcast: p1 1, p2 file name, p3 forms folder
inline constexpr Word CM_BEFORESAVE = 82;      // broadcast: p1 1, p2 file name, p3 forms folder
inline constexpr Word CM_PAGELOADED = 83;      // broadcast: p3 forms folder
inline constexpr Word CM_RESETSCROLL = 84;     // H_GMO
inline constexpr Word CM_AFTERSAVE = 85;       // broadcast: p1 1, p2 file name, p3 forms folder
inline constexpr Word CM_GETLPAGE = 88;        // H_CMO: p2 buffer of 256
inline constexpr Word CM_NOTIFYLISTENER = 89;  // H_KMO, listener: p1
inline constexpr Word CM_SETLISTENER = 90;     // H_KMO: p1 id
inline constexpr Word CM_STOREVARS = 92;       // broadcast, last step of a load
inline constexpr Word CM_LOADCOMPLETE = 94;    // broadcast after CM_AFTERLOAD
inline constexpr Word CM_TICK = 95;            // H_CMO: drain the queue; H_GMO: p1 view window; H_TMO
inline constexpr Word CM_PAINTPAGE = 96;       // H_GMO: p2 Dc*
inline constexpr Word CM_REPAINTPAGE = 97;     // H_GMO: p1
inline constexpr Word CM_LBUTTONUP = 98;       // H_HMO: p1 client point
inline constexpr Word CM_LBUTTONDOWN = 99;     // H_HMO: p1 client point
inline constexpr Word CM_LBUTTONDBLCLK = 100;  // H_HMO: p1 client point
inline constexpr Word CM_RBUTTONUP = 101;      // H_HMO: p1 client point
inline constexpr Word CM_RBUTTONDOWN = 102;    // H_HMO: p1 client point
inline constexpr Word CM_RBUTTONDBLCLK = 103;  // H_HMO: not handled
inline constexpr Word CM_MOUSEMOVE = 104;      // H_HMO: p1 client point
inline constexpr Word CM_DEACTIVATE = 105;     // H_CMO
inline constexpr Word CM_GETNAME = 106;        // H_NMO: p1 id, p2 buffer of 129; agents: -> name pointer
inline constexpr Word CM_GOTOPAGE = 107;       // H_GMO: p1 page
inline constexpr Word CM_PRINTFORM = 108;      // H_GMO: p1 first page, p2 0 or print record, p3 last page
inline constexpr Word CM_SCROLLPARTNER = 110;  // scroll bar: p2 partner id
inline constexpr Word CM_DROPSELECTION = 111;  // H_EMO
inline constexpr Word CM_AGENTLOAD = 112;      // agents: p2 text
inline constexpr Word CM_BEFORECLEAR = 115;    // broadcast before a load clears the form
inline constexpr Word CM_SETPRIORITYOBJECT = 116;  // H_HMO: p1 object or -1
inline constexpr Word CM_DESIGNLEFT = 117;     // agents: design mode ended
inline constexpr Word CM_NEXTPAGE = 118;       // H_GMO
inline constexpr Word CM_PREVPAGE = 119;       // H_GMO
inline constexpr Word CM_SETPAGESIZE = 120;    // H_GMO: p1 width, p2 height
inline constexpr Word CM_FINDBYKIND = 121;     // H_CMO: p1 first id, p2 kind, p3 any page
inline constexpr Word CM_FINDBYY = 122;        // H_CMO: p1 first id, p2 y from, p3 y to
inline constexpr Word CM_SETHIDDEN = 123;      // H_CMO: p1 id, p2 set/clear
inline constexpr Word CM_OFFSETOBJECT = 124;   // H_CMO: p1 id, p2 dy
inline constexpr Word CM_AUTORUN = 127;        // H_CMO: run ".\autorun.q"
inline constexpr Word CM_SETNAME = 130;        // H_NMO: p1 id, p2 name
inline constexpr Word CM_ENABLE = 131;         // button, rectangle
inline constexpr Word CM_DISABLE = 132;        // button, rectangle
inline constexpr Word CM_HASNEXTPAGE = 134;    // H_GMO
inline constexpr Word CM_HASPREVPAGE = 135;    // H_GMO
inline constexpr Word CM_CLEARVARS = 136;      // H_RMO
inline constexpr Word CM_SETVAR = 137;         // H_RMO: p1 name, p2 text
inline constexpr Word CM_GETVAR = 138;         // H_RMO: p1 name -> global text handle owned by the store
inline constexpr Word CM_CLEARFIELDS = 139;    // H_CMO
inline constexpr Word CM_GETTEXTLEN = 141;     // field, combo field
inline constexpr Word CM_GETMAXID = 143;       // H_CMO: -> highestId
inline constexpr Word CM_SAVERELOAD = 144;     // H_CMO
inline constexpr Word CM_GETVIEWWND = 145;     // H_CMO: -> the view window
inline constexpr Word CM_RECORDLOADED = 146;   // H_CMO: p1 record id, p2 const InputRecord* (0: none)
inline constexpr Word CM_OBJECTEXISTS = 147;   // H_CMO: p1 id
// H_RMO: p1 text, p2 destination buffer, p3 its capacity in bytes (0: EXPANDVARS_DEFAULT_CAPACITY).
inline constexpr Word CM_EXPANDVARS = 148;
inline constexpr Word CM_TABORDERON = 149;     // H_EMO
inline constexpr Word CM_TABORDEROFF = 150;    // H_EMO
inline constexpr Word CM_GETPROPERTY = 151;    // objects: p1 property tag
inline constexpr Word CM_GETCLIPCAPS = 152;    // objects
inline constexpr Word CM_CLIPBOARD = 153;      // objects: p1 1 copy, 2 cut, 4 paste
inline constexpr Word CM_LOADFONTS = 154;      // H_CMO: p2 file name
inline constexpr Word CM_GETFONT = 155;        // objects
inline constexpr Word CM_SETFONT = 165;        // objects: p1 font index
inline constexpr Word CM_FREEZE = 166;         // H_GMO: p1
inline constexpr Word CM_SAVESUBSET = 167;     // H_EMO: p2 file name
inline constexpr Word CM_LOADSUBSET = 168;     // H_EMO: p2 file name
inline constexpr Word CM_ALIGNLEFT = 169;      // H_EMO
inline constexpr Word CM_ALIGNRIGHT = 170;     // H_EMO
inline constexpr Word CM_ALIGNTOP = 171;       // H_EMO
inline constexpr Word CM_ALIGNBOTTOM = 172;    // H_EMO
inline constexpr Word CM_CHECKMANDATORY = 173; // H_CMO, field, combo field
inline constexpr Word CM_SETHOSTFLAG = 174;    // H_CMO: p1
inline constexpr Word CM_SAVEFONTS = 175;      // H_CMO: p2 file name
inline constexpr Word CM_OPENFORM = 176;       // H_CMO: p2 file name
inline constexpr Word CM_PRINTDIRECT = 177;    // H_GMO: p1 first page, p2 0 or printer name, p3 last page
inline constexpr Word CM_SCROLLPAINT = 178;    // H_GMO
inline constexpr Word CM_EXEC_SKRIPT = 179;    // H_CMO: p1 event number, or p2 entry text
inline constexpr Word CM_PUSHVAR = 180;        // H_RMO: p1 name, p2 text
inline constexpr Word CM_EDITSCRIPT = 181;     // H_CMO
inline constexpr Word CM_EXPORTSCRIPT = 182;   // H_CMO
inline constexpr Word CM_IMPORTSCRIPT = 183;   // H_CMO
inline constexpr Word CM_SETMUSTFILL = 184;    // field, combo field: p1
inline constexpr Word CM_GETMUSTFILL = 185;    // field, combo field
inline constexpr Word CM_ROTATEZORDER = 186;   // H_EMO
inline constexpr Word CM_SETTYPE = 187;        // calculator: p1
inline constexpr Word CM_SETAUTOTRIGGER = 188; // calculator: p1 0 or 1
inline constexpr Word CM_SETINSERTKIND = 1000; // H_EMO: p1 kind + 1, 0 select mode

// Capacity assumed by CM_EXPANDVARS when the caller passes none (p3 = 0):
// the objects' work buffers of 200 characters, the smallest any caller uses.
inline constexpr Word EXPANDVARS_DEFAULT_CAPACITY = 200;

// The view commands (VCMD_ 31780 .. 31797) are platform/view_window.h's.
