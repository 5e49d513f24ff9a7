#pragma once
// The command ids of the menus, tool bars and accelerators. The numbers are
// fixed: command strings, agents and scripts post some of them by number.

// Application, document and the class library's standard commands.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_FILE_SEND_MAIL = 57612;
inline constexpr int ID_FILE_MRU_FIRST = 57616;  // the recent-file list, 16 ids
inline constexpr int ID_FILE_MRU_LAST = 57631;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// The program's own commands.
inline constexpr int ID_VIEW_ZOOMIN = 32790;
inline constexpr int ID_VIEW_ZOOMOUT = 32791;
inline constexpr int ID_VIEW_ZOOMRESET = 32792;
inline constexpr int ID_EDIT_CLEARFIELDS = 32793;
inline constexpr int ID_PAGE_NEXT = 32794;
inline constexpr int ID_PAGE_PREVIOUS = 32795;
inline constexpr int ID_PAGE_TOP = 32796;
inline constexpr int ID_PAGE_1 = 32797;  // .. ID_PAGE_4 = 32800
inline constexpr int ID_PAGE_4 = 32800;
inline constexpr int ID_TREE_EXPANDALL = 32802;
inline constexpr int ID_HELP_PROGRAM = 32803;
inline constexpr int ID_VIEW_ZOOM50 = 32812;
inline constexpr int ID_VIEW_ZOOM75 = 32813;
inline constexpr int ID_VIEW_ZOOM125 = 32814;
inline constexpr int ID_VIEW_ZOOM150 = 32815;
inline constexpr int ID_VIEW_FORMTREE = 32816;
inline constexpr int ID_FOCUS_CUT = 32821;
inline constexpr int ID_OBJECT_CUT = 32822;
inline constexpr int ID_FOCUS_COPY = 32823;
inline constexpr int ID_OBJECT_COPY = 32824;
inline constexpr int ID_FOCUS_PASTE = 32825;
inline constexpr int ID_OBJECT_PASTE = 32826;
inline constexpr int ID_OBJECT_HELP = 32827;
inline constexpr int ID_FILE_SEND = 32833;
inline constexpr int ID_OPTION1 = 32835;  // .. ID_OPTION5 = 32839
inline constexpr int ID_OPTION5 = 32839;
inline constexpr int ID_TREE_REFRESH = 32841;
inline constexpr int ID_QUICKHELP = 32843;

// Resource ids of the template (menu, tool bar without the tree button,
// accelerators), the tool bar with it and the view's popup menu "Rmouse".
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_TOOLBAR_TREE = 271;
inline constexpr int IDR_RMOUSE = 245;
