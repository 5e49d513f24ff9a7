/*
 * Divides the main window into a left pane and the form view, and hides or shows the left one by
 * redistributing the two widths. Nothing stores the hidden state: it is read back from the sizes,
 * so a pane dragged to zero counts as hidden too. After hiding or showing, the kernel is told to
 * reset the scroll position and bring the focused field back into view.
 */
#include "shell/splitter.h"

#include "foundation/settings_keys.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "shell/form_tree.h"
#include "shell/shell_services.h"
#include "shell/start_settings.h"

namespace {
Splitter* g_splitter = nullptr;
}  // namespace

Splitter* TheSplitter() { return g_splitter; }

Splitter::Splitter(QWidget* left, QWidget* right, QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
  SetNames("SplitterC", "SplitterC");
  g_splitter = this;
  setChildrenCollapsible(true);
  setOpaqueResize(true);
  addWidget(left);
  addWidget(right);
  setStretchFactor(0, 0);
  setStretchFactor(1, 1);
  left->setMinimumWidth(0);
  // QSplitter shares out its real width in proportion to these numbers, so 250 is a weight and not
  // a fixed width.
  setSizes({LeftPaneWidth(ReadIniInt(INI_PAGELIST_WIDTH)), 250});
}

int Splitter::LeftPaneWidth(int width) const {
  // The form tree's names are shown whole, as far as the window allows.
  if (const auto* tree = dynamic_cast<const FormTree*>(widget(0))) {
    // With a setting of 80 and names needing 300, the cap gives 260; a setting of 400 stays 400,
    // since the cap limits only the widening.
    width = std::max(width, std::min(tree->IdealWidth(), FORM_TREE_MAX_WIDTH));
  }
  return width;
}

Splitter::~Splitter() {
  if (g_splitter == this) g_splitter = nullptr;
}

int Splitter::LeftWidth() const { return sizes().value(0); }

bool Splitter::LeftPaneShown() const { return LeftWidth() > 0; }

void Splitter::HideLeftPane() {
  const QList<int> now = sizes();
  setSizes({0, now.value(0) + now.value(1)});
  AfterPaneChange();
}

void Splitter::ShowLeftPane() {
  const int width =
      LeftPaneWidth(g_start.treeMode == TREEMODE_PAGELIST ? ReadIniInt(INI_PAGELIST_WIDTH) : FORM_TREE_SHOWN_WIDTH);
  const QList<int> now = sizes();
  const int total = now.value(0) + now.value(1);
  // Keeps the sum of both panes; a left width beyond the total leaves 0, not a negative size.
  setSizes({width, std::max(0, total - width)});
  AfterPaneChange();
}

void Splitter::AfterPaneChange() {
  if (g_kernel == nullptr) return;
  // The reset goes first, or it would undo the scrolling to the focused field.
  SendCommand(SENDER_SHELL, H_GMO(), CM_RESETSCROLL, 0, 0, 0);
  const std::int32_t focus = g_kernel->focusId;
  if (focus >= 0) {
    if (const FormObjectC* object = g_kernel->Object(focus)) {
      const Rect32& r = object->viewRect;
      // Packs top into the high and left into the low 16 bits: top 200 and left 50 give 13107250.
      // The masks keep a negative left from overwriting top.
      const Word point = static_cast<Word>(((static_cast<std::uint32_t>(r.top) & 0xFFFF) << 16) |
                                           (static_cast<std::uint32_t>(r.left) & 0xFFFF));
      PostCommand(focus, H_GMO(), CM_SHOWPOINT, 0, point, 0);
    }
  }
}

// Does nothing when the focus is outside the left pane and that pane is hidden.
void Splitter::ActivateOtherPane() {
  QWidget* left = widget(0);
  if (left != nullptr && left->isAncestorOf(QWidget::focusWidget())) {
    if (ShellServices* services = Services()) services->FocusView();
  } else if (left != nullptr && LeftPaneShown()) {
    left->setFocus(Qt::OtherFocusReason);
  }
}
