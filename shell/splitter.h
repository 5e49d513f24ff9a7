#pragma once
// The splitter of the main window with a left pane (TREEMODE 1 and 2): the
// form tree or the page list in the left column, the form view's scroll area
// in the right one. The left column can be hidden and shown again; the form
// view keeps every extra width when the window grows.
#include <QSplitter>

#include "foundation/log.h"

// The width of the form tree when it is shown again.
inline constexpr int FORM_TREE_SHOWN_WIDTH = 100;
// The form tree is made wider than its setting when its names need it, up
// to this width.
inline constexpr int FORM_TREE_MAX_WIDTH = 260;

class Splitter : public QSplitter, public StrixClientC {
 public:
  // left: the form tree or the page list; right: the form view's scroll area.
  // The left column starts PAGELIST_WIDTH wide.
  Splitter(QWidget* left, QWidget* right, QWidget* parent = nullptr);
  ~Splitter() override;

  // Hides the left column; the view's origin goes back to the page's
  // corner, and the focused field is scrolled into view again.
  void HideLeftPane();
  // Shows it again: PAGELIST_WIDTH wide for the page list, 100 for the tree.
  void ShowLeftPane();
  bool LeftPaneShown() const;
  int LeftWidth() const;
  QWidget* LeftPane() const { return widget(0); }

  // F6 and Shift+F6: the keyboard focus to the other pane (one row of two
  // panes: next and previous are the same).
  void ActivateOtherPane();

 private:
  void AfterPaneChange();
  // The left column's width for the setting width: wider for a form tree
  // whose names need it.
  int LeftPaneWidth(int width) const;
};

// The one splitter; null while there is none.
Splitter* TheSplitter();
