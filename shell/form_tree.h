#pragma once
// The form tree: the left pane of TREEMODE 1, the form files below the
// forms folder ".\formulare" as a tree of folders and forms; selecting a
// form opens it. Forms are the files whose upper-cased name contains ".QUO",
// shown without their last extension; folders whose name begins with "." are
// left out. Siblings are sorted by name (ignoring case).
//
// Selecting the form "antrag" in the folder "Bau" opens
// ".\Formulare\Bau\antrag.quoll" when that file can be read, else
// ".\Formulare\Bau\antrag.quo". Selecting a folder opens nothing. Like the
// page list, the tree hands the keyboard focus on to the form view after it
// was used.
#include <QTreeWidget>
#include <functional>
#include <string>

#include "foundation/log.h"

// Item data (Qt::UserRole) of a tree item.
inline constexpr int TREE_ITEM_FOLDER = 0;
inline constexpr int TREE_ITEM_FORM = 1;
inline constexpr char FORMS_FOLDER[] = ".\\formulare";
inline constexpr char FORMS_OPEN_PREFIX[] = ".\\Formulare\\";

class FormTree : public QTreeWidget, public StrixClientC {
 public:
  explicit FormTree(QWidget* parent = nullptr);
  ~FormTree() override;

  // Empties the tree and scans the forms folder (from the program folder).
  void FillTree();
  // Expands the selected item and every item below it (nothing without a
  // selection).
  void ExpandSelection();
  // The path an item opens: the ".quoll" candidate ("" for a folder).
  static std::string FormPathOf(const QTreeWidgetItem* item);
  // How a form is opened by path (the document's open); tests replace it.
  void SetOpenForm(std::function<bool(const std::string&)> open) { open_ = std::move(open); }
  // The width that shows every name whole when all folders are open.
  int IdealWidth() const;
  // The item selected last; null after a refill or before any selection.
  QTreeWidgetItem* SelectedItem() const { return selected_; }

 private:
  void ScanFolder(const std::string& folder, QTreeWidgetItem* parent, int depth);
  QTreeWidgetItem* InsertSorted(QTreeWidgetItem* parent, const QString& text);
  void OnSelectionChanged(QTreeWidgetItem* item);

  QTreeWidgetItem* selected_ = nullptr;
  std::function<bool(const std::string&)> open_;
  bool filling_ = false;
};

// The one form tree; null while there is none.
FormTree* TheFormTree();
