// FIELD at work: one keystroke into a focused field of 150 characters on a
// page of 500 fields (CM_CHAR through the keyboard handler, the field's
// update, the post queue drained as the tick does, and the repaint of the
// field into an offscreen page image at zoom 100, clipped to the field), and
// one mouse move over a page of 5,000 fields (hit test, hover, cursor).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>
#include <string>

#include "handlers/kernel_handlers.h"
#include "handlers/mouse_handler.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_frames.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "objects/field.h"
#include "objects/object_kinds.h"
#include "platform/draw_fonts.h"
#include "platform/draw_objects.h"
#include "platform/headless_platform.h"
#include "platform/qt/qt_dc.h"
#include "platform/qt/qt_font_engine.h"
#include "platform/user_interface.h"
#include "records/record_io.h"
#include "tests/support/temp_program_folder.h"

namespace {

// A view that keeps nothing: the records of the test view would grow with
// every iteration.
class NullView : public ViewWindow {
 public:
  Word SendViewCommand(int, Word) override { return 0; }
  bool PostViewCommand(int, Word) override { return true; }
  void Invalidate(bool) override {}
  void InvalidateRect(const DrawRect&, bool) override {}
  void UpdateNow() override {}
  std::unique_ptr<Dc> GetDc() override { return nullptr; }
  void CreateCaret(int, int) override {}
  void ShowCaret() override {}
  void HideCaret() override {}
  void SetCaretPos(int, int) override {}
  void DestroyCaret() override {}
  void SetCapture() override {}
  void ReleaseCapture() override {}
  bool HasCapture() const override { return false; }
  bool SetClipboardText(std::string_view) override { return true; }
  bool GetClipboardText(std::string* text) override {
    text->clear();
    return false;
  }
  bool ClipboardHasText() override { return false; }
};

class SilentUi : public UserInterface {
 public:
  int MessageBox(const ViewWindow*, std::string_view, std::string_view, std::uint32_t) override { return 1; }
  void Beep(int, int) override {}
  void MessageBeep(std::uint32_t) override {}
  void SetWaitCursor(bool) override {}
  CursorId LoadCursor(std::string_view) override { return CURSOR_NONE; }
  CursorId SetCursor(CursorId cursor) override { return cursor; }
  void DestroyCursor(CursorId) override {}
};

struct FieldSetup {
  FieldSetup() : platform(folder.Path()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "objects_field_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
    InstallQtFontEngine();
    RegisterFramesPicture();
    RegisterObjectKinds();
    SetUi(&ui);
    kernel = std::make_unique<QKernelC>();
    InstallKernelHandlers(*kernel);
    kernel->InitGdi(0, &view);
    kernel->ConstructHandlers();
    kernel->Activate(1);
    FontDesc desc;
    desc.height = -12;
    std::snprintf(desc.face, sizeof desc.face, "Arial");
    const FontHandle font = CreateFontFromDesc(desc);
    kernel->fontSlots.fonts[0].font = font;
    const CharWidthTable widths = CharWidthsOfFont(font);
    for (int c = 0; c < 256; ++c) kernel->fontSlots.charWidths[0][c] = static_cast<std::uint32_t>(widths[c]);
    kernel->fontSlots.fontHeights[0] = 15;
  }
  ~FieldSetup() {
    kernel->DestructHandlers();
    kernel.reset();
    SetUi(nullptr);
  }

  // A form of count fields on page 0; the field `wide` spans the page.
  void Populate(int count, int wide, const char* wideText) {
    SendCommand(0, H_CMO(), CM_CLEARPAGE, 0, 0, 0);
    ObjectCreationRun run;
    for (int i = 0; i < count; ++i) {
      FieldObjectC proto;
      proto.flags = OBJF_ENABLED;
      const int x = (i % 10) * 100, y = 40 + (i / 10) * 24 % 1400;
      proto.pageRect = i == wide ? Rect32{10, 10, 1040, 30} : Rect32{x + 5, y, x + 95, y + 20};
      if (i == wide) std::snprintf(proto.text, sizeof proto.text, "%s", wideText);
      std::uint8_t buffer[2048];
      const std::uint32_t size =
          EncodeRecord(FIELD, 0, [&](RecordCodec& c) { proto.Serialize(c); }, buffer, sizeof buffer);
      InputRecord record(buffer, size);
      CreateObject(FIELD, 0, record);
    }
    DrainQueue();
  }

  TempProgramFolder folder;
  HeadlessPlatform platform;
  SilentUi ui;
  NullView view;
  std::unique_ptr<QGuiApplication> app;
  std::unique_ptr<QKernelC> kernel;
};

FieldSetup& Setup() {
  static FieldSetup setup;
  return setup;
}

void BM_KeystrokeIntoFocusedField(benchmark::State& state) {
  FieldSetup& s = Setup();
  const std::string text(150, 'e');
  s.Populate(500, 250, text.c_str());
  const Word id = 250;
  SendCommand(0, id, CM_TAKEFOCUS, 0, 0, 0);
  DrainQueue();
  FieldObjectC& field = *static_cast<FieldObjectC*>(s.kernel->Object(id));
  if (std::strlen(field.text) != 150) state.SkipWithError("the field does not hold 150 characters");
  QImage page(1050, 1485, QImage::Format_RGB32);
  page.fill(Qt::white);
  const Rect32 r = field.viewRect;
  bool type = true;
  for (auto _ : state) {
    // A character, then Backspace: the field stays at 150 and 151.
    SendCommand(SENDER_SHELL, H_KMO(), CM_CHAR, type ? 'a' : 8, 0, 0);
    type = !type;
    DrainQueue();
    QPainter painter(&page);
    QtDc dc(painter, DrawRect{r.left, r.top, r.right, r.bottom});
    painter.setClipRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    SendCommand(SENDER_SHELL, H_GMO(), CM_PAINTPAGE, 0, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
  }
  benchmark::DoNotOptimize(page.bits());
}
BENCHMARK(BM_KeystrokeIntoFocusedField)->Unit(benchmark::kMicrosecond);

void BM_MouseMoveOverPageOf5000(benchmark::State& state) {
  FieldSetup& s = Setup();
  s.Populate(5000, -1, "");
  // Over two fields in turn (each move leaves one and enters the other)
  // and over a place beside every field, where the hit test walks all 5,000.
  const Word points[] = {PackPoint(50, 50), PackPoint(450, 700), PackPoint(1045, 300)};
  int i = 0;
  for (auto _ : state) {
    SendCommand(SENDER_SHELL, H_HMO(), CM_MOUSEMOVE, points[i], 0, 0);
    i = i == 2 ? 0 : i + 1;
  }
  state.counters["hovered"] = s.kernel->hoverId;
}
BENCHMARK(BM_MouseMoveOverPageOf5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
