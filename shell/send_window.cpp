/*
 * Builds the send dialog's widgets and ties them to a DNrtPutC, which holds the logic. Run lends
 * that object to the window for the modal loop: clicks, ticks and cancels reach it through
 * dialog_, and it answers through the text, progress, timer and EndDialog methods. Outside Run
 * dialog_ is null, and the start button and the timer then do nothing.
 */
#include "shell/send_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "kernel/kernel.h"
#include "shell/qt_text.h"
#include "shell/start_settings.h"
#include "shell/view_actions.h"

namespace {

// The room of the template's picture; the program carries no picture for
// it, so the room stays empty.
constexpr int kPictureWidth = 64;

QLabel* MakeStatic(QWidget* parent, int control) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString("static%1").arg(control));
  // Without this Qt would guess the format, and a text that looks like HTML would be rendered as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

SendWindow::SendWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q(SEND_TITLE));
  setModal(true);

  auto* running = new QGroupBox(Q(SEND_GROUP_RUNNING), this);
  auto* runningLayout = new QVBoxLayout(running);
  QLabel* status = MakeStatic(running, SEND_CTL_STATUS);
  // The map finds a label by its control number for SetText; the labels belong to their Qt
  // parents, not to the map.
  statics_[SEND_CTL_STATUS] = status;
  runningLayout->addWidget(status);
  progress_ = new QProgressBar(running);
  progress_->setObjectName(QString("progress%1").arg(SEND_CTL_PROGRESS));
  progress_->setTextVisible(false);
  progress_->setRange(0, SEND_PROGRESS_MAX);
  progress_->setValue(0);
  runningLayout->addWidget(progress_);

  auto* info = new QGroupBox(Q(SEND_GROUP_INFO), this);
  auto* grid = new QGridLayout(info);
  const std::pair<const char*, int> rows[] = {
      {SEND_LABEL_DESCRIPTION, SEND_CTL_DESCRIPTION}, {SEND_LABEL_TRANSPONDER, SEND_CTL_TRANSPONDER},
      {SEND_LABEL_PROCESS, SEND_CTL_PROCESS},         {SEND_LABEL_ENCRYPTION, SEND_CTL_ENCRYPTION},
      {SEND_LABEL_SIGNATURE, SEND_CTL_SIGNATURE},
  };
  int row = 0;
  for (const auto& [label, control] : rows) {
    grid->addWidget(new QLabel(Q(label), info), row, 0, Qt::AlignLeft | Qt::AlignTop);
    QLabel* value = MakeStatic(info, control);
    statics_[control] = value;
    grid->addWidget(value, row, 1);
    ++row;
  }
  QLabel* hint = MakeStatic(info, SEND_CTL_CARD_HINT);
  hint->setWordWrap(true);
  // Two lines are reserved even while the hint is empty, so a one- or two-line hint does not push
  // the layout about.
  hint->setMinimumHeight(2 * hint->fontMetrics().lineSpacing());
  statics_[SEND_CTL_CARD_HINT] = hint;
  grid->addWidget(hint, row, 0, 1, 2);
  grid->setColumnStretch(1, 1);

  auto* picture = new QLabel(this);
  picture->setObjectName(QString("picture%1").arg(SEND_BITMAP));
  picture->setFixedWidth(kPictureWidth);

  start_ = new QPushButton(Q(SEND_START_TEXT), this);
  start_->setObjectName(QString("button%1").arg(SEND_CTL_START));
  start_->setDefault(true);
  cancel_ = new QPushButton(Q(SEND_CANCEL_TEXT), this);
  cancel_->setObjectName(QString("button%1").arg(SEND_CTL_CANCEL));
  connect(start_, &QPushButton::clicked, this, [this] {
    if (dialog_ != nullptr) dialog_->OnStartSend();
  });
  // The button takes the same way as Escape, so the override of reject covers both.
  connect(cancel_, &QPushButton::clicked, this, &SendWindow::reject);

  timer_.setObjectName(QString("timer%1").arg(SEND_TIMER_ID));
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (dialog_ != nullptr) dialog_->OnSendTimer();
  });

  auto* groups = new QVBoxLayout;
  groups->addWidget(running);
  groups->addWidget(info);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(start_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  buttons->addWidget(picture);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(groups, 1);
  layout->addLayout(buttons);
  resize(620, 320);
}

SendWindow::~SendWindow() { timer_.stop(); }

int SendWindow::Run(DNrtPutC& dialog) {
  dialog_ = &dialog;
  // Preset, so that a loop that ends without EndDialog counts as cancelled.
  result_ = IDCANCEL;
  dialog.OnInitDialog();
  exec();
  timer_.stop();
  // The dialog object belongs to the caller and may be gone after the return, so the pointer is
  // not kept.
  dialog_ = nullptr;
  return result_;
}

void SendWindow::SetText(int control, const char* text) {
  auto it = statics_.find(control);
  // An unknown control number is ignored, and a null text empties the label.
  if (it != statics_.end()) it->second->setText(Q(text != nullptr ? text : ""));
}

void SendWindow::SetProgressRange(int low, int high) { progress_->setRange(low, high); }

void SendWindow::SetProgressPos(int position) { progress_->setValue(position); }

void SendWindow::EnableStart(bool enabled) { start_->setEnabled(enabled); }

void SendWindow::StartTimer(int milliseconds) { timer_.start(milliseconds); }

void SendWindow::StopTimer() { timer_.stop(); }

void SendWindow::EndDialog(int result) {
  // Run returns this value rather than exec's, since done passes on just accepted or rejected.
  result_ = result;
  timer_.stop();
  done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

void SendWindow::reject() {
  // The dialog stops its worker first and then ends the window itself.
  if (dialog_ != nullptr) {
    // This only asks for the end: the window stays open until EndDialog calls done, which does not
    // come back through reject.
    dialog_->OnCancel();
  } else {
    QDialog::reject();
  }
}

QLabel* SendWindow::Static(int control) const {
  auto it = statics_.find(control);
  return it != statics_.end() ? it->second : nullptr;
}

SendDialogOptions ShellSendOptions() {
  SendDialogOptions options;
  options.noteFormSent = [] { NoteFormSent(); };
  return options;
}

int RunSendDialog(QWidget* parent, SendSteps& steps, SendDialogOptions options) {
  if (g_kernel == nullptr) return IDCANCEL;
  // The window is declared before the dialog that refers to it, so it is destroyed after it.
  SendWindow window(parent);
  DNrtPutC dialog(window, steps, g_kernel->workflow, std::move(options));
  return window.Run(dialog);
}
