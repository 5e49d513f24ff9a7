/*
 * Answers lookups on the shell's commands from tables that live until the program ends, so the
 * references and pointers handed out can be kept. The command id is the one link between them: a
 * command's menu entry, key, button, caption and prompt are each found by the same id. A command
 * may be missing from some tables, as undo has keys but no prompt. A new tool bar button therefore
 * needs its id in the button list, a case for its caption, and a prompt entry if it is to have a
 * tool tip.
 */
#include "shell/shell_texts.h"

#include "shell/command_ids.h"

namespace {
// Default members give id 0, null text and no children, which is exactly what IsSeparator tests;
// the menus below copy this node wherever a dividing line belongs.
const MenuNode kSeparator{};
}

// The nesting of the braces is the nesting of the menus, and the order is the order shown.
// Submenus such as "&Zoom" carry id 0 just as separators do, so a reader has to look at text and
// children before taking an id as a command. An ampersand marks the next letter as the keyboard
// mnemonic. ID_OPTION1 + 1 to + 3 and ID_PAGE_1 + 1 and + 2 rely on those ids being consecutive.
const std::vector<MenuNode>& MainMenu() {
  static const std::vector<MenuNode> menu = {
      {0,
       "&Datei",
       {{ID_FILE_OPEN, "&Öffnen"},
        {ID_FILE_SAVE, "&Speichern"},
        {ID_FILE_SAVE_AS, "Speichern &unter"},
        kSeparator,
        {ID_FILE_SEND_MAIL, "mit eMail &Versenden"},
        {ID_FILE_SEND, "&Direkt übertragen"},
        kSeparator,
        {ID_FILE_PRINT_PREVIEW, "Seiten&ansicht"},
        {ID_FILE_PRINT, "&Drucken"},
        {ID_FILE_PRINT_SETUP, "Drucker&einrichtung..."},
        kSeparator,
        {ID_FILE_MRU_FIRST, MRU_PLACEHOLDER},
        kSeparator,
        {ID_APP_EXIT, "Quoll &Beenden"}}},
      {0,
       "&Bearbeiten",
       {{ID_EDIT_CLEARFIELDS, "Alle Felder &löschen"},
        {ID_OPTION1, "Option 1"},
        {ID_OPTION1 + 1, "Option 2"},
        {ID_OPTION1 + 2, "Option 3"},
        {ID_OPTION1 + 3, "Option 4"},
        {ID_OPTION5, "Option 5"}}},
      {0,
       "&Ansicht",
       {{ID_VIEW_TOOLBAR, "&Symbolleiste"},
        {ID_VIEW_STATUS_BAR, "S&tatusleiste"},
        {ID_VIEW_FORMTREE, "&Formularbaum"},
        {0,
         "&Zoom",
         {{ID_VIEW_ZOOM50, "50 %"},
          {ID_VIEW_ZOOM75, "75 %"},
          {ID_VIEW_ZOOMRESET, "100 %"},
          {ID_VIEW_ZOOM125, "125 %"},
          {ID_VIEW_ZOOM150, "150 %"}}}}},
      {0,
       "Seite",
       {{ID_PAGE_NEXT, "&Nächste"},
        {ID_PAGE_PREVIOUS, "&Vorherige"},
        kSeparator,
        {ID_PAGE_1, "Seite &1"},
        {ID_PAGE_1 + 1, "Seite &2"},
        {ID_PAGE_1 + 2, "Seite &3"},
        {ID_PAGE_4, "Seite &4"}}},
      {ID_QUICKHELP, "Kurzhilfe"},
      {ID_APP_ABOUT, "Programminfo"},
  };
  return menu;
}

// Uses the same ID_PAGE_NEXT and ID_PAGE_PREVIOUS as the main menu, so both places raise the same
// command although the wording differs.
const std::vector<MenuNode>& RmouseMenu() {
  static const std::vector<MenuNode> menu = {
      {ID_OBJECT_CUT, "Ausschneiden"},   {ID_OBJECT_COPY, "Kopieren"},
      {ID_OBJECT_PASTE, "Einfügen"},     kSeparator,
      {ID_PAGE_NEXT, "Nächste Seite"},   {ID_PAGE_PREVIOUS, "Vorherige Seite"},
  };
  return menu;
}

// Searches the table from the top, so if an id stood in it twice the first entry would win. A
// found entry may still have a null toolTip, as the recent-file entry does, so a caller checks
// that field as well as the result.
const CommandPrompt* PromptOf(int id) {
  static const CommandPrompt prompts[] = {
      {ID_FILE_NEW, "Erstellt ein neues Dokument.", "Neu"},
      {ID_FILE_OPEN, "Öffnet ein bestehendes Formular.", "Öffnen"},
      {ID_FILE_SAVE, "Speichert das aktive Formular.", "Speichern"},
      {ID_FILE_SAVE_AS, "Speichert das aktive Dokument unter neuem Namen.", "Speichern unter"},
      {ID_FILE_PRINT_SETUP, "Ändert den Drucker und die Druckoptionen.", "Druckereinrichtung"},
      {ID_FILE_PRINT, "Druckt das Formular.", "Drucken"},
      {ID_FILE_PRINT_PREVIEW, "Zeigt ganze Seiten an.", "Seitenansicht"},
      {ID_FILE_SEND_MAIL, "Formular als eMail versenden", "Formular als eMail senden"},
      {ID_FILE_MRU_FIRST, "Öffnet dieses Dokument.", nullptr},
      {ID_APP_ABOUT, "Zeigt Programm-Informationen, Versionsnummer und Copyright an.", "Info"},
      {ID_APP_EXIT, "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.", "Beenden"},
      {ID_NEXT_PANE, "Wechselt zum nächsten Fensterausschnitt.", "Nächster Ausschnitt"},
      {ID_PREV_PANE, "Springt zum vorherigen Fensterausschnitt zurück.", "Vorheriger Ausschnitt"},
      {ID_VIEW_TOOLBAR, "Blendet die Symbolleiste ein oder aus.", "Symbolleiste ein-/ausschalten"},
      {ID_VIEW_STATUS_BAR, "Blendet die Statusleiste ein oder aus.", "Statusleiste ein-/ausschalten"},
      {ID_VIEW_ZOOMIN, "Vergrößert die Darstellung", "Darstellung vergrößern"},
      {ID_VIEW_ZOOMOUT, "Verkleinert die Darstellung", "Darstellung verkleinern"},
      {ID_VIEW_ZOOMRESET, "Stellt das Formular in Normalansicht dar", "Normalansicht"},
      {ID_EDIT_CLEARFIELDS, "Löscht alle Formularfelder", "Alle Formularfelder löschen"},
      {ID_PAGE_NEXT, "Springt zur nächsten Formularseite", "nächste Formularseite"},
      {ID_PAGE_PREVIOUS, "Springt zur vorherigen Formularseite", "vorherige Formularseite"},
      {ID_PAGE_TOP, "Springt zum Anfang der Seite", "zum Seitenanfang springen"},
      {ID_PAGE_1, "Formularseite 1 anzeigen", "Formularseite 1 anzeigen"},
      {ID_PAGE_1 + 1, "Formularseite 2 anzeigen", "Formularseite 2 anzeigen"},
      {ID_PAGE_1 + 2, "Formularseite 3 anzeigen", "Formularseite 3 anzeigen"},
      {ID_PAGE_4, "Formularseite 4 anzeigen", "Formularseite 4 anzeigen"},
      {ID_TREE_EXPANDALL, "Zeigt alle Formulare unter der Auswahl an", "Auswahlbaum aufklappen"},
      {ID_VIEW_FORMTREE, "Auswahlliste anzeigen/ausblenden", "Auswahlliste anzeigen/ausblenden"},
      {ID_FILE_SEND, "Formular direkt absenden", "Formular direkt absenden"},
      {ID_TREE_REFRESH, "Aktualisiert den Baum", "Bauminhalte aktualisieren"},
  };
  // Folds the whole recent-file range onto its first id, because the table holds one entry for it.
  // ID_FILE_MRU_LAST thus gets the entry whose own id field is ID_FILE_MRU_FIRST, not the id asked
  // for.
  if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) id = ID_FILE_MRU_FIRST;
  for (const CommandPrompt& prompt : prompts) {
    if (prompt.id == id) return &prompt;
  }
  return nullptr;
}

// ID_EDIT_UNDO stands here twice because it has two keys; loading the table into a map with one
// key per id would lose one of them.
const std::vector<Accelerator>& Accelerators() {
  static const std::vector<Accelerator> table = {
      {ID_FILE_NEW, "Ctrl+N"},     {ID_FILE_OPEN, "Ctrl+O"},       {ID_FILE_PRINT, "Ctrl+P"},
      {ID_FILE_SAVE, "Ctrl+S"},    {ID_EDIT_UNDO, "Alt+Backspace"}, {ID_EDIT_UNDO, "Ctrl+Z"},
      {ID_NEXT_PANE, "F6"},        {ID_PREV_PANE, "Shift+F6"},
  };
  return table;
}

// Both lists are built at the first call, whichever one is asked for, and the flag merely selects
// the reference returned.
const std::vector<int>& ToolBarButtons(bool withTreeButton) {
  static const std::vector<int> plain = {ID_FILE_SAVE_AS,  ID_FILE_PRINT,     ID_FILE_SEND_MAIL,
                                         ID_FILE_SEND,     ID_VIEW_ZOOMOUT,   ID_VIEW_ZOOMRESET,
                                         ID_VIEW_ZOOMIN,   ID_PAGE_PREVIOUS,  ID_PAGE_NEXT};
  // Copies the nine plain buttons behind the tree button, giving ten, so a change to the plain
  // list reaches both bars. It must stay below plain, which has to be filled before it is read
  // here.
  static const std::vector<int> tree = [] {
    std::vector<int> ids = {ID_VIEW_FORMTREE};
    ids.insert(ids.end(), plain.begin(), plain.end());
    return ids;
  }();
  return withTreeButton ? tree : plain;
}

// Covers the ten ids of the longer tool bar list. Captions are kept short to fit under the
// picture: ID_FILE_SAVE_AS reads "Speichern" here, while its tool tip says "Speichern unter".
const char* ToolBarCaption(int id) {
  switch (id) {
    case ID_VIEW_FORMTREE: return "Auswahl";
    case ID_FILE_SAVE_AS: return "Speichern";
    case ID_FILE_PRINT: return "Drucken";
    case ID_FILE_SEND_MAIL: return "eMail";
    case ID_FILE_SEND: return "Senden";
    case ID_VIEW_ZOOMOUT: return "Kleiner";
    case ID_VIEW_ZOOMRESET: return "100 %";
    case ID_VIEW_ZOOMIN: return "Größer";
    case ID_PAGE_PREVIOUS: return "Zurück";
    case ID_PAGE_NEXT: return "Weiter";
    // An id without a caption gives an empty text rather than null, so the result can be used
    // without a check.
    default: return "";
  }
}
