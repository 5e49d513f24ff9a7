// Painting the sample form's first page as an exposure of the whole view
// paints it: the background filled, then every object of the page through
// the graphics handler (CM_PAINTPAGE) into an offscreen image with the Qt
// device context and the Qt font engine, at zoom 100 and at zoom 200.
// The figure to hold: at most 5 ms per page at zoom 100.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_frames.h"
#include "kernel/kernel.h"
#include "objects/object_kinds.h"
#include "platform/draw_fonts.h"
#include "platform/headless_platform.h"
#include "platform/qt/qt_dc.h"
#include "platform/qt/qt_font_engine.h"
#include "tests/support/temp_program_folder.h"
#include "tools/sample_form/sample_form.h"

namespace {

// The program as far as painting needs it: a kernel with its handlers and
// kinds in a fresh program folder, the sample form loaded from its file.
class SampleFormProgram {
 public:
  SampleFormProgram() : platform_(folder_.Path()) {
    InstallQtFontEngine();
    RegisterFramesPicture();
    RegisterDiversPicture();
    g_shared = KernelShared{};
    kernel_ = std::make_unique<QKernelC>();
    InstallKernelHandlers(*kernel_);
    kernel_->InitGdi(0, &platform_.view);
    kernel_->ConstructHandlers();
    RegisterObjectKinds();
    const std::string fault = sample_form::WriteSampleForm(*kernel_, folder_.Path());
    ok_ = fault.empty() && SendCommand(H_CMO(), H_CMO(), CM_LOADPAGE, 0,
                                       reinterpret_cast<Word>(sample_form::kFormFile), 0) == RC_DONE;
    if (!fault.empty()) std::fprintf(stderr, "sample form: %s\n", fault.c_str());
  }
  ~SampleFormProgram() {
    kernel_->DestructHandlers();
    kernel_.reset();
    InstallFontEngine(nullptr);
  }
  bool Ok() const { return ok_; }
  QKernelC& Kernel() { return *kernel_; }

 private:
  TempProgramFolder folder_;
  HeadlessPlatform platform_;
  std::unique_ptr<QKernelC> kernel_;
  bool ok_ = false;
};

SampleFormProgram* g_program = nullptr;

void BM_PaintFirstPage(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  SendCommand(0, H_GMO(), CM_ZOOM, 1, zoom, 0);
  SendCommand(0, H_GMO(), CM_GOTOPAGE, 0, 0, 0);
  QImage image(g_shared.zoomedWidth, g_shared.zoomedHeight, QImage::Format_RGB32);
  const QColor paper(sample_form::kPaperRed, sample_form::kPaperGreen, sample_form::kPaperBlue);
  for (auto _ : state) {
    image.fill(paper);
    g_program->Kernel().fullRepaint = 1;
    QtImageDc dc(image);
    SendCommand(SENDER_SHELL, H_GMO(), CM_PAINTPAGE, 0, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
  }
  state.counters["pixels"] = static_cast<double>(image.width()) * image.height();
}
BENCHMARK(BM_PaintFirstPage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  {
    SampleFormProgram program;
    if (!program.Ok()) return 1;
    g_program = &program;
    benchmark::RunSpecifiedBenchmarks();
    g_program = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
