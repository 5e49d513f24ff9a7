/*
 * Builds the shell's small modal windows in their constructors and ties their controls to the
 * settings they change. The update reminder works in a circle: UpdateReminderDue compares the
 * clock with the build time plus a stored offset, and the dialog's accept stores a new offset that
 * moves the next reminder into the future. The hints dialog writes its choice both to the ini file
 * and to g_start, so that the running program and the next start agree. Widgets belong to their
 * dialog through Qt's parent relation and go away with it.
 */
#include "shell/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/memblock.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/program_folder.h"
#include "shell/qt_text.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"

#ifndef QUOLL_BUILD_TIME
// Without a build time from the build settings the age counts from 1970, so the stored offset
// alone acts as the date of the next reminder.
#define QUOLL_BUILD_TIME 0
#endif

namespace {

QLabel* Label(const char* text, QWidget* parent, bool wrap = false) {
  auto* label = new QLabel(Q(text), parent);
  label->setWordWrap(wrap);
  return label;
}

// Makes the default button that ends a dialog with exec() returning 1. The dialog is the button's
// parent and so its owner. QDialog::accept is virtual, so a click in the update reminder reaches
// UpdateRequestDialog::accept and stores the chosen days.
QPushButton* MakeOkButton(QDialog* dialog, const char* text = "&OK") {
  auto* button = new QPushButton(Q(text), dialog);
  button->setDefault(true);
  QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
  return button;
}

}  // namespace

// ---- about -----------------------------------------------------------------------

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q("QUOLL® Browser"));
  auto* layout = new QGridLayout(this);
  auto* picture = new QLabel(this);
  picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
  layout->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
  auto* title = Label("QUOLL® Browser K: das elektronische Formular ausfüllen, speichern, drucken und versenden.", this, true);
  layout->addWidget(title, 0, 1);
  auto* version = new QLabel(VersionLine(), this);
  version->setObjectName("version1022");
  layout->addWidget(version, 1, 1);
  layout->addWidget(new QLabel(Q(MAKER_ADDRESS), this), 2, 1);
  auto* links = new QHBoxLayout;
  const char* linkTexts[] = {"Homepage", "Updates", "Kontakt"};
  const char* linkPaths[] = {"", "/update", "/kontakt"};
  // The texts and the paths are parallel arrays: entry i of both belongs to one button. The empty
  // first path leaves the maker's address as it is, the others are appended to it.
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(Q(linkTexts[i]), this);
    const QString address = Q(MAKER_ADDRESS) + QString::fromLatin1(linkPaths[i]);
    // The address is captured by value because the click comes long after this pass of the loop
    // has ended.
    connect(button, &QPushButton::clicked, [address] { OpenWebAddress(nullptr, FromQ(address)); });
    links->addWidget(button);
  }
  layout->addLayout(links, 3, 1);
  layout->addWidget(MakeOkButton(this), 4, 1, Qt::AlignRight);
}

// The text is put together at each call from the instance id in the start settings, so g_start
// must be filled before the dialog is made.
QString AboutDialog::VersionLine() const {
  return Q(std::string("Version ") + g_start.instanceId);
}

// ---- side file -------------------------------------------------------------------

SignatureDialog::SignatureDialog(const std::string& text, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q("Digitale Signatur"));
  auto* layout = new QVBoxLayout(this);
  auto* edit = new QPlainTextEdit(Q(text), this);
  // The object name lets the widget be found from outside with findChild, as the class keeps no
  // pointer to it.
  edit->setObjectName("edit1017");
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(edit);
  layout->addWidget(MakeOkButton(this), 0, Qt::AlignRight);
  resize(480, 320);
}

// ---- update reminder -------------------------------------------------------------

std::int64_t BuildTime() { return static_cast<std::int64_t>(QUOLL_BUILD_TIME); }

// The offset is in seconds from the build time, not from the last reminder. The ignoreAge setting
// switches the reminder off before the ini file or the clock is asked.
bool UpdateReminderDue() {
  if (g_start.ignoreAge) return false;
  const std::int64_t offset = ReadIniInt(INI_UPDATE_REQUEST_OFFSET);
  return CurrentClock().Now() > BuildTime() + offset;
}

UpdateRequestDialog::UpdateRequestDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q("Updateaufforderung"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label("Bitte beachten Sie:", this));
  auto* text = new QPlainTextEdit(this);
  text->setObjectName("edit1026");
  text->setReadOnly(true);
  text->setPlainText(Q(
      "Dieses Quollausfüllsystem ist nicht mehr auf dem aktuellsten Stand. Um sicherzustellen das Ihr "
      "Quollausfüllsystem die neuesten Quollfunktionen unterstützt und ggflls. die aktuellsten "
      "Fehlerkorrekturen berücksichtigt empfehlen wir Ihnen umgehend eine neuere Version des "
      "Quollbrowsers aus dem Internet downzuloaden und zu installieren."));
  text->setMinimumHeight(90);
  layout->addWidget(text);
  link_ = new QLabel(Q(UPDATE_ADDRESS), this);
  link_->setAlignment(Qt::AlignCenter);
  link_->setStyleSheet("color: rgb(0, 0, 255); text-decoration: underline;");
  link_->setCursor(Qt::PointingHandCursor);
  link_->setMouseTracking(true);
  // A plain QLabel has no click signal. The dialog therefore watches the label's events and makes
  // it behave like a link in eventFilter.
  link_->installEventFilter(this);
  layout->addWidget(link_);
  auto* row = new QHBoxLayout;
  row->addWidget(Label("Erneute Updateaufforderung in:", this));
  days_ = new QComboBox(this);
  for (const char* day : {"1", "7", "30", "90", "150"}) days_->addItem(Q(day));
  // Thirty days is preselected, so closing with the button and no other choice defers the reminder
  // by 30 days.
  days_->setCurrentText(QStringLiteral("30"));
  row->addWidget(days_);
  row->addWidget(Label("Tag (en)", this));
  row->addStretch();
  layout->addLayout(row);
  // Present but never shown, as in the dialog's resource.
  never_ = new QCheckBox(Q("Diesen Dialog nie wieder anzeigen."), this);
  never_->setVisible(false);
  layout->addWidget(MakeOkButton(this, "Dialog  &Schliessen"), 0, Qt::AlignRight);
}

// Turns the address label into a link: yellow while the pointer is over it, blue again when it
// leaves, opened when a mouse button is released. The colours repeat those set in the constructor,
// so a change must be made in both places. The event is passed on to the base class in any case,
// so the label still handles it.
bool UpdateRequestDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == link_) {
    if (event->type() == QEvent::Enter) {
      link_->setStyleSheet("color: rgb(255, 255, 0); text-decoration: underline;");
    } else if (event->type() == QEvent::Leave) {
      link_->setStyleSheet("color: rgb(0, 0, 255); text-decoration: underline;");
    } else if (event->type() == QEvent::MouseButtonRelease) {
      OpenWebAddress(nullptr, UPDATE_ADDRESS);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Runs only when the dialog is closed with its button. Escape or the window's close box goes
// through reject, which stores nothing, so the reminder stays due.
void UpdateRequestDialog::accept() {
  ChangeToProgramFolder();
  if (!never_->isChecked()) {
    const std::string text = FromQ(days_->currentText()).substr(0, 10);
    // The chosen days count from now, but the setting counts from the build. With a build time of
    // 1000000, a clock at 1500000 and 30 days (2592000 seconds) the offset is 3092000.
    // UpdateReminderDue then answers true once the clock is past 4092000, which is 30 days from
    // now.
    const std::int64_t days = std::atoi(text.c_str());
    // Computed in 64 bits and held to the setting's 32-bit range: a clock
    // far from the build time must not wrap the offset round.
    const std::int64_t offset = std::clamp<std::int64_t>(CurrentClock().Now() + days * 86400 - BuildTime(),
                                                         INT32_MIN, INT32_MAX);
    SetIniInt(INI_UPDATE_REQUEST_OFFSET.name, static_cast<std::int32_t>(offset));
  } else {
    // Stops the reminder for good instead of moving it; the stored offset stays as it was.
    SetIniInt(INI_IGNOREAGE.name, 1);
  }
  QDialog::accept();
}

// ---- processing hints -------------------------------------------------------------

EditHintsDialog::EditHintsDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q("Bearbeitungshinweise"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(Label("Herzlichen Dank, daß Sie den elektronischen Service verwenden.", this), 0, 0, 1, 2);
  layout->addWidget(Label("Bitte beachten Sie dazu die folgenden Hinweise:", this), 1, 0, 1, 2);
  char page[256];
  // HighestPage counts from 0, so a form whose highest page is 2 is announced with 3 pages.
  std::snprintf(page, sizeof page,
                "Das Formular hat %d Seite(n). Eventuelle Pflichtfelder sind rot umrandet und müssen "
                "ausgefüllt werden.",
                HighestPage() + 1);
  pageText_ = Label(page, this, true);
  pageText_->setObjectName("static1019");
  layout->addWidget(pageText_, 2, 0, 1, 2);
  const struct {
    QStyle::StandardPixmap picture;
    const char* text;
  } hints[] = {
      {QStyle::SP_FileDialogContentsView, "Mit diesem Knopf können Sie das Formular drucken."},
      {QStyle::SP_DialogSaveButton,
       "Mit diesem Knopf können Sie das Formular auf der Festplatte speichern und jederzeit wieder öffnen."},
      {QStyle::SP_MessageBoxInformation,
       "Wenn dieser Knopf aktiv ist, können Sie das Formular über e-Mail versenden. "},
      {QStyle::SP_ArrowRight,
       "Wenn dieser Knopf aktiv ist, können das Formular direkt an die zuständige Stelle weiterleiten. "
       "Die Verarbeitung kann dann schnell und automatisiert erfolgen."},
  };
  // Rows 0 to 2 hold the introduction. The four hints take rows 3 to 6, the closing line row 7,
  // the check box row 8 and the button row 9; a further hint moves the rest down by itself.
  int row = 3;
  for (const auto& hint : hints) {
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(hint.picture).pixmap(32, 32));
    layout->addWidget(picture, row, 0);
    layout->addWidget(Label(hint.text, this, true), row, 1);
    ++row;
  }
  layout->addWidget(Label("Ihr Formular, schnell und sicher ans Ziel.", this), row++, 0, 1, 2);
  showAgain_ = new QCheckBox(Q("Bearbeitungshinweise bei jedem mal anzeigen."), this);
  // Set before the connection is made, and clicked reports only clicks, not setChecked, so filling
  // in the current state writes nothing to the ini file.
  showAgain_->setChecked(g_start.loadInfo != 0);
  // Written at once, whatever ends the dialog.
  connect(showAgain_, &QCheckBox::clicked, [](bool checked) {
    SetIniString(INI_LOADINFO.name, checked ? "yes" : "no");
    // OnOpenDocument reads this copy, so the choice already counts for the next form opened in the
    // same run.
    g_start.loadInfo = checked ? 1 : 0;
  });
  layout->addWidget(showAgain_, row++, 0, 1, 2);
  layout->addWidget(MakeOkButton(this), row, 1, Qt::AlignRight);
  setMinimumWidth(520);
}

QString EditHintsDialog::PageText() const { return pageText_->text(); }

// ---- status -----------------------------------------------------------------------

StatusDialog::StatusDialog(QWidget* parent) : QDialog(parent) {
  SetNames("DStatusC", "DStatusC");
  setWindowTitle(Q("Quoll Status Dialog"));
  auto* layout = new QGridLayout(this);
  const char* labels[] = {"QUOLL Kernel version:", "Ct Allocsigma:", "Ct Freesigma:", "Ct FOsigma:", "Ct FCsigma:"};
  // The values stand in the order of the labels above. The counters are read once, here, and do
  // not move on while the dialog is open.
  const QString values[] = {QStringLiteral("unknown"), QString::number(MemBlockAllocCount()),
                            QString::number(MemBlockFreeCount()), QStringLiteral("0"), QStringLiteral("0")};
  for (int i = 0; i < 5; ++i) {
    layout->addWidget(Label(labels[i], this), i, 0);
    auto* value = new QLabel(values[i], this);
    // The names run from static1014 to static1018, one for each row from the top.
    value->setObjectName(QStringLiteral("static%1").arg(1014 + i));
    values_.push_back(value);
    layout->addWidget(value, i, 1);
  }
  layout->addWidget(MakeOkButton(this), 5, 1, Qt::AlignRight);
}

// Reads the texts back from the labels in row order, so the list shows what is on the screen and
// not the present counters.
QStringList StatusDialog::Values() const {
  QStringList list;
  for (const QLabel* value : values_) list << value->text();
  return list;
}
