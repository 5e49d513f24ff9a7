/*
 * Scans the forms folder into a sorted tree and opens a form when its item becomes current. A fill
 * tags each item as folder or form; a later selection reads that tag and rebuilds the file path
 * from the item texts up the parent chain, so the texts must stay the names on disk. The open is
 * only queued, and runs from the event loop through a replaceable callback. A flag silences
 * selection handling while the tree is refilled.
 */
#include "shell/form_tree.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/paths.h"
#include "platform/program_folder.h"
#include "shell/document.h"
#include "shell/page_list.h"
#include "shell/qt_text.h"

namespace {

FormTree* g_tree = nullptr;

const QColor kTreeYellow(255, 230, 90);
// Folders deeper than this are not scanned (a guard against runaway trees).
constexpr int kMaxDepth = 32;

// The pictures of folders and forms, 16 x 16, each with its selected look.
QIcon FolderIcon() {
  QIcon icon;
  for (const bool open : {false, true}) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(120, 80, 0));
    p.setBrush(QColor(230, 180, 60));
    p.drawRect(1, 3, 6, 2);
    if (open) {
      p.drawRect(1, 5, 12, 9);
      QPainterPath lid;
      lid.moveTo(3, 8); lid.lineTo(15, 8); lid.lineTo(13, 14); lid.lineTo(1, 14);
      lid.closeSubpath();
      p.setBrush(QColor(250, 210, 100));
      p.drawPath(lid);
    } else {
      p.drawRect(1, 5, 13, 9);
    }
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    icon.addPixmap(pixmap, open ? QIcon::Selected : QIcon::Normal);
  }
  return icon;
}

QIcon FormIcon() {
  QIcon icon;
  for (const bool selected : {false, true}) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(selected ? QColor(220, 235, 255) : QColor(255, 255, 255));
    p.drawRect(3, 1, 10, 14);
    p.setPen(selected ? QColor(0, 0, 200) : QColor(120, 120, 120));
    for (int y = 4; y <= 12; y += 2) p.drawLine(5, y, 11, y);
    p.end();
    icon.addPixmap(pixmap, selected ? QIcon::Selected : QIcon::Normal);
  }
  return icon;
}

// Tests by really opening the file, so a file that exists but denies reading counts as not
// readable.
bool CanRead(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// Recursion goes no deeper than the tree, which the scan limits through kMaxDepth.
void ExpandBelow(QTreeWidgetItem* item) {
  item->setExpanded(true);
  for (int i = 0; i < item->childCount(); ++i) ExpandBelow(item->child(i));
}

}  // namespace

FormTree* TheFormTree() { return g_tree; }

FormTree::FormTree(QWidget* parent) : QTreeWidget(parent) {
  SetNames("quollTreeC", "quollTreeC");
  g_tree = this;
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setIconSize(QSize(16, 16));
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, kTreeYellow);
  colours.setColor(QPalette::Window, kTreeYellow);
  setPalette(colours);
  setAutoFillBackground(true);
  // g_document is looked up at each open, not here, so the tree may be built before the document
  // exists.
  open_ = [](const std::string& path) { return g_document != nullptr && g_document->OpenDocumentFile(path); };
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelectionChanged(current); });
  FillTree();
}

FormTree::~FormTree() {
  // A newer tree may have taken over the pointer; only the tree still registered clears it.
  if (g_tree == this) g_tree = nullptr;
}

void FormTree::FillTree() {
  // Emptying the tree moves the selection; that opens nothing.
  filling_ = true;
  // clear() deletes the items, so the pointer to one of them has to go first.
  selected_ = nullptr;
  clear();
  // FORMS_FOLDER is a relative path and resolves only from the program folder.
  ChangeToProgramFolder();
  ScanFolder(FORMS_FOLDER, nullptr, 0);
  filling_ = false;
  viewport()->update();
}

QTreeWidgetItem* FormTree::InsertSorted(QTreeWidgetItem* parent, const QString& text) {
  const int count = parent != nullptr ? parent->childCount() : topLevelItemCount();
  int at = 0;
  while (at < count) {
    const QTreeWidgetItem* sibling = parent != nullptr ? parent->child(at) : topLevelItem(at);
    // Equal names do not stop the search, so a new item lands behind its equals. With "antrag" and
    // "Miete" present, "Bau" stops at "Miete" and gets index 1.
    if (QString::compare(sibling->text(0), text, Qt::CaseInsensitive) > 0) break;
    ++at;
  }
  auto* item = new QTreeWidgetItem(QStringList{text});
  if (parent != nullptr) {
    parent->insertChild(at, item);
  } else {
    insertTopLevelItem(at, item);
  }
  return item;
}

void FormTree::ScanFolder(const std::string& folder, QTreeWidgetItem* parent, int depth) {
  // The top folder has depth 0, so depth 32 is still read; a folder found there is shown but stays
  // empty.
  if (depth > kMaxDepth) return;
  const std::string path = TranslatePath(folder);
  DIR* dir = opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return;  // no forms folder: an empty tree
  // Built once, at the first scan, because pixmaps need the running GUI application.
  static const QIcon folderIcon = FolderIcon();
  static const QIcon formIcon = FormIcon();
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;  // as on disk (UTF-8)
    if (name == "." || name == "..") continue;
    struct stat info {};
    // A link is not followed: a linked folder could lead back up the tree.
    const bool isFolder = lstat((path + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (isFolder) {
      if (name[0] == '.') continue;
      QTreeWidgetItem* item = InsertSorted(parent, text);
      item->setIcon(0, folderIcon);
      item->setData(0, Qt::UserRole, TREE_ITEM_FOLDER);
      ScanFolder(folder + "\\" + FromQ(text), item, depth + 1);
    } else if (text.toUpper().contains(QStringLiteral(".QUO"))) {
      // The test above guarantees a dot, so "antrag.quo" becomes "antrag". When both "antrag.quo"
      // and "antrag.quoll" exist, two items with the same text appear.
      QTreeWidgetItem* item = InsertSorted(parent, text.left(text.lastIndexOf('.')));
      item->setIcon(0, formIcon);
      item->setData(0, Qt::UserRole, TREE_ITEM_FORM);
    }
  }
  closedir(dir);
}

std::string FormTree::FormPathOf(const QTreeWidgetItem* item) {
  if (item == nullptr || item->data(0, Qt::UserRole).toInt() != TREE_ITEM_FORM) return "";
  std::string path = FromQ(item->text(0)) + ".quoll";
  // The forms folder itself has no item; the prefix supplies it after the walk has reached a
  // top-level item.
  for (const QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
    path = FromQ(parent->text(0)) + "\\" + path;
  }
  return FORMS_OPEN_PREFIX + path;
}

void FormTree::OnSelectionChanged(QTreeWidgetItem* item) {
  if (filling_) return;
  // Folders are remembered too, since ExpandSelection works on them.
  selected_ = item;
  const std::string path = FormPathOf(item);
  if (!path.empty()) {
    ChangeToProgramFolder();
    const std::string quoll = ProgramFolder() + "/" + TranslatePath(path);
    // Dropping two characters turns ".quoll" into ".quo".
    const std::string quo = ProgramFolder() + "/" + TranslatePath(path.substr(0, path.size() - 2));
    // The ".quo" path is passed on unchecked, so a form missing under both names fails in the open
    // itself.
    const std::string chosen = CanRead(quoll) ? quoll : quo;
    // Opened after the tree's own handling of the click is done: the open
    // may ask to save the form shown now.
    QTimer::singleShot(0, this, [this, chosen] {
      if (open_) open_(chosen);
    });
  }
  StartFocusTimer(this);
}

int FormTree::IdealWidth() const {
  const QFontMetrics metrics(font());
  int widest = 0;
  // Collapsed items are measured as well. With an indentation of 20 and a 50 pixel name at depth
  // 1, right is 40 + 16 + 8 + 50 + 8 = 122.
  const std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
    // Branch indicators of every level, the picture, the name and a margin.
    const int right = indentation() * (depth + 1) + iconSize().width() + 8 + metrics.horizontalAdvance(item->text(0)) + 8;
    widest = std::max(widest, right);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < topLevelItemCount(); ++i) walk(topLevelItem(i), 0);
  return widest + 2 * frameWidth();
}

void FormTree::ExpandSelection() {
  if (selected_ != nullptr) ExpandBelow(selected_);
}
