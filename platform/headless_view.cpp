/*
 * Plays a view window in memory: calls are logged and, where they have an effect, change a caret,
 * capture flag, clipboard or command queue that tests can read. One non-recursive mutex guards all
 * of this state. Handlers are copied under it and run after it is released, so they can call back
 * into the view. Sent commands reach the handler at once, while posted ones wait in the queue for
 * DeliverPosted.
 */
#include "platform/headless_view.h"

#include "platform/draw_recording_dc.h"

HeadlessView::HeadlessView() = default;
HeadlessView::~HeadlessView() = default;

// Takes mutex_ itself, so methods already holding it push to calls_ directly instead.
void HeadlessView::Record(ViewCall call) {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.push_back(std::move(call));
}

Word HeadlessView::SendViewCommand(int id, Word param) {
  CommandHandler handler;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.push_back(ViewCall{.kind = ViewCall::Kind::Send, .id = id, .param = param});
    handler = handler_;
  }
  return handler ? handler(id, param) : 0;  // outside the lock: the handler may call back
}

bool HeadlessView::PostViewCommand(int id, Word param) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The attempt is logged even when the command is then refused; only accepted commands enter the
  // queue.
  calls_.push_back(ViewCall{.kind = ViewCall::Kind::Post, .id = id, .param = param});
  if (!ViewCommandPostable(id, param)) return false;
  posted_.emplace_back(id, param);
  return true;
}

int HeadlessView::DeliverPosted() {
  std::deque<std::pair<int, Word>> batch;
  CommandHandler handler;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Emptying the queue in one swap fixes the batch: a handler that posts again on every run
    // cannot keep the loop below going. The handler is fixed for the batch too.
    batch.swap(posted_);
    handler = handler_;
  }
  for (const auto& [id, param] : batch) {
    {
      // Logged before the handler runs, so the log reads in call order: with 7 and 8 posted and
      // the handler sending 9 during 7, it holds Deliver 7, Send 9, Deliver 8. Without a handler
      // the commands are still logged, counted and dropped.
      std::lock_guard<std::mutex> guard(mutex_);
      calls_.push_back(ViewCall{.kind = ViewCall::Kind::Deliver, .id = id, .param = param});
    }
    if (handler) handler(id, param);
  }
  return static_cast<int>(batch.size());
}

std::vector<CommandRec> HeadlessView::Posted() const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<CommandRec> queued;
  for (const auto& [id, param] : posted_) queued.push_back(CommandRec{0, 0, id, param, 0, 0});
  return queued;
}

void HeadlessView::Invalidate(bool erase) {
  Record(ViewCall{.kind = ViewCall::Kind::Invalidate, .erase = erase});
}

void HeadlessView::InvalidateRect(const DrawRect& rect, bool erase) {
  Record(ViewCall{.kind = ViewCall::Kind::InvalidateRect, .erase = erase, .rect = rect});
}

void HeadlessView::UpdateNow() {
  Record(ViewCall{.kind = ViewCall::Kind::UpdateNow});
  std::function<void()> paint;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    paint = paint_;
  }
  if (paint) paint();
}

std::unique_ptr<Dc> HeadlessView::GetDc() {
  Record(ViewCall{.kind = ViewCall::Kind::GetDc});
  DcFactory factory;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    factory = dcFactory_;
  }
  if (factory) {
    // A factory that answers null falls through to a recording device context, so the caller gets
    // one either way.
    if (std::unique_ptr<Dc> dc = factory()) return dc;
  }
  return std::make_unique<RecordingDc>();
}

void HeadlessView::CreateCaret(int width, int height) {
  std::lock_guard<std::mutex> guard(mutex_);
  // A new caret starts hidden at 0, 0, whatever state the old one was in.
  caret_ = Caret{true, false, width, height, 0, 0};
  calls_.push_back(ViewCall{.kind = ViewCall::Kind::CreateCaret, .x = width, .y = height});
}

void HeadlessView::ShowCaret() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Without a caret the call is logged but changes nothing. shown is a flag and not a count, so
  // one HideCaret undoes several ShowCaret calls.
  if (caret_.exists) caret_.shown = true;
  calls_.push_back(ViewCall{.kind = ViewCall::Kind::ShowCaret});
}

void HeadlessView::HideCaret() {
  std::lock_guard<std::mutex> guard(mutex_);
  caret_.shown = false;
  calls_.push_back(ViewCall{.kind = ViewCall::Kind::HideCaret});
}

void HeadlessView::SetCaretPos(int x, int y) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The position is kept even when no caret exists, but CreateCaret resets it.
  caret_.x = x;
  caret_.y = y;
  calls_.push_back(ViewCall{.kind = ViewCall::Kind::SetCaretPos, .x = x, .y = y});
}

void HeadlessView::DestroyCaret() {
  std::lock_guard<std::mutex> guard(mutex_);
  caret_ = Caret{};
  calls_.push_back(ViewCall{.kind = ViewCall::Kind::DestroyCaret});
}

void HeadlessView::SetCapture() {
  std::lock_guard<std::mutex> guard(mutex_);
  capture_ = true;
  calls_.push_back(ViewCall{.kind = ViewCall::Kind::SetCapture});
}

void HeadlessView::ReleaseCapture() {
  std::lock_guard<std::mutex> guard(mutex_);
  capture_ = false;
  calls_.push_back(ViewCall{.kind = ViewCall::Kind::ReleaseCapture});
}

bool HeadlessView::HasCapture() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return capture_;
}

bool HeadlessView::SetClipboardText(std::string_view text) {
  std::lock_guard<std::mutex> guard(mutex_);
  clipboard_ = std::string(text);
  clipboardHasText_ = true;
  calls_.push_back(ViewCall{.kind = ViewCall::Kind::SetClipboard, .text = clipboard_});
  return true;
}

bool HeadlessView::GetClipboardText(std::string* text) {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.push_back(ViewCall{.kind = ViewCall::Kind::GetClipboard});
  *text = clipboardHasText_ ? clipboard_ : std::string();
  return clipboardHasText_;
}

bool HeadlessView::ClipboardHasText() {
  std::lock_guard<std::mutex> guard(mutex_);
  return clipboardHasText_;
}

void HeadlessView::SetCommandHandler(CommandHandler handler) {
  std::lock_guard<std::mutex> guard(mutex_);
  handler_ = std::move(handler);
}

void HeadlessView::SetDcFactory(DcFactory factory) {
  std::lock_guard<std::mutex> guard(mutex_);
  dcFactory_ = std::move(factory);
}

void HeadlessView::SetPaintHandler(std::function<void()> paint) {
  std::lock_guard<std::mutex> guard(mutex_);
  paint_ = std::move(paint);
}

std::vector<ViewCall> HeadlessView::Calls() const {
  // Answers a copy, so the caller can walk it while other threads add entries.
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

std::vector<ViewCall> HeadlessView::CallsOf(ViewCall::Kind kind) const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<ViewCall> matching;
  for (const ViewCall& call : calls_) {
    if (call.kind == kind) matching.push_back(call);
  }
  return matching;
}

void HeadlessView::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.clear();
}

HeadlessView::Caret HeadlessView::CaretState() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return caret_;
}

void HeadlessView::SetClipboard(std::string text, bool hasText) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Text and flag are set independently: after SetClipboard("abc", false), GetClipboardText
  // answers false with an empty text while Clipboard still answers "abc".
  clipboard_ = std::move(text);
  clipboardHasText_ = hasText;
}

std::string HeadlessView::Clipboard() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return clipboard_;
}
