#pragma once
// A view window without a display, for tests: records every call, keeps
// posted view commands in a queue until the test delivers them, answers sent
// ones through a handler the test may set, and keeps a clipboard of its own.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/view_window.h"

struct ViewCall {
  enum class Kind {
    Send, Post, Deliver,               // view commands: id, param (Deliver: a posted one ran)
    Invalidate, InvalidateRect, UpdateNow, GetDc,
    CreateCaret, ShowCaret, HideCaret, SetCaretPos, DestroyCaret,
    SetCapture, ReleaseCapture,
    SetClipboard, GetClipboard,
  };
  Kind kind = Kind::Send;
  int id = 0;           // view command id
  Word param = 0;       // view command parameter
  bool erase = false;   // Invalidate*
  DrawRect rect;        // InvalidateRect
  int x = 0, y = 0;     // caret position, or caret width / height
  std::string text;     // clipboard text
};

class HeadlessView : public ViewWindow {
 public:
  // Runs sent and delivered view commands; answers the view's answer.
  using CommandHandler = std::function<Word(int id, Word param)>;
  // Makes the device contexts GetDc answers.
  using DcFactory = std::function<std::unique_ptr<Dc>()>;

  HeadlessView();
  ~HeadlessView() override;

  Word SendViewCommand(int id, Word param) override;
  bool PostViewCommand(int id, Word param) override;
  void Invalidate(bool erase) override;
  void InvalidateRect(const DrawRect& rect, bool erase) override;
  void UpdateNow() override;
  std::unique_ptr<Dc> GetDc() override;
  void CreateCaret(int width, int height) override;
  void ShowCaret() override;
  void HideCaret() override;
  void SetCaretPos(int x, int y) override;
  void DestroyCaret() override;
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override;
  bool SetClipboardText(std::string_view text) override;
  bool GetClipboardText(std::string* text) override;
  bool ClipboardHasText() override;

  // Without a handler every view command answers 0.
  void SetCommandHandler(CommandHandler handler);
  // Without a factory GetDc answers a recording device context.
  void SetDcFactory(DcFactory factory);
  // Called by UpdateNow (a stand-in for the view's paint); may be empty.
  void SetPaintHandler(std::function<void()> paint);

  // Runs the posted view commands queued so far, oldest first, through the
  // handler (commands they post wait for the next call); answers how many ran.
  int DeliverPosted();
  std::vector<CommandRec> Posted() const;  // queued, not yet delivered: {0, 0, id, param}

  std::vector<ViewCall> Calls() const;
  std::vector<ViewCall> CallsOf(ViewCall::Kind kind) const;
  void Clear();  // forgets the records (not the queue, caret or clipboard)

  // Caret state as the calls left it.
  struct Caret {
    bool exists = false;
    bool shown = false;  // the last of ShowCaret / HideCaret since creation was ShowCaret
    int width = 0, height = 0, x = 0, y = 0;
  };
  Caret CaretState() const;
  // The clipboard, directly (tests fill or read it).
  void SetClipboard(std::string text, bool hasText = true);
  std::string Clipboard() const;

 private:
  void Record(ViewCall call);

  mutable std::mutex mutex_;  // posting may come from another thread
  std::vector<ViewCall> calls_;
  std::deque<std::pair<int, Word>> posted_;
  CommandHandler handler_;
  DcFactory dcFactory_;
  std::function<void()> paint_;
  Caret caret_;
  bool capture_ = false;
  std::string clipboard_;
  bool clipboardHasText_ = false;
};
