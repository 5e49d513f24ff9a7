#pragma once
// The program's menus, tool bars, accelerators and command prompts, in
// German, as Windows-1252 texts. The frame builds its widgets from these
// tables, so a test reads the same tables back from the widgets.
#include <vector>

// One menu entry: an item (id and text), a separator (id 0, no text) or a
// submenu (text and children, id 0).
struct MenuNode {
  int id = 0;
  const char* text = nullptr;
  std::vector<MenuNode> children;
  bool IsSeparator() const { return id == 0 && text == nullptr; }
  bool IsSubmenu() const { return !children.empty(); }
};

// Menu 128, the template's menu: the top-level entries in order. An entry
// without children is a command of the menu bar itself.
const std::vector<MenuNode>& MainMenu();
// Menu 245 "Rmouse", the view's popup menu.
const std::vector<MenuNode>& RmouseMenu();

// The text of the recent-file list's place when the list is empty.
inline constexpr char MRU_PLACEHOLDER[] = "Letzte Datei";

// A command's prompt in the status bar's message pane and its button's tool
// tip (nullptr: none).
struct CommandPrompt {
  int id;
  const char* prompt;
  const char* toolTip;
};
// The prompt of id, or nullptr when the command has none. The recent-file
// ids share one prompt.
const CommandPrompt* PromptOf(int id);

// Accelerator table 128: a command and its key in Qt's portable notation.
struct Accelerator {
  int id;
  const char* keys;
};
const std::vector<Accelerator>& Accelerators();

// Tool bar 128 (without the tree button) and 271 (with it).
const std::vector<int>& ToolBarButtons(bool withTreeButton);
// The caption drawn under a tool bar button's picture.
const char* ToolBarCaption(int id);

// The status bar's texts.
inline constexpr char STATUS_NO_TITLE[] = "Kein Formulartitel";
inline constexpr char STATUS_PAGE_FORMAT[] = "Seite %d";
inline constexpr char STATUS_TITLE_FORMAT[] = "%s (%s)";

// Messages of the frame and the document.
inline constexpr char MSG_MANDATORY[] = "Nicht alle Pflichtfelder sind ausgefüllt.";
inline constexpr char CAPTION_PROBLEM[] = "Ein Problem";
inline constexpr char MSG_ASK_SAVE[] = "Änderungen in %1 speichern?";
