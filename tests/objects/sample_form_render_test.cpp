// The sample form as the program draws it: the form written by the sample
// writer is read back by the form reader, and each page is painted onto an
// image through the Qt device context with the Qt font engine, as the view
// paints it. A few pixels of each kind are checked against what the kind
// draws there; one page is checked again at zoom 200.
//
// With QUOLL_SAMPLE_FORM_IMAGES naming a folder, the test also saves the
// images there (page<n>_zoom<z>.png) to look at.
#if QUOLL_OBJECTS_TESTS_QT
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <functional>
#include <string>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_frames.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "objects/object_kinds.h"
#include "platform/draw_fonts.h"
#include "platform/qt/qt_dc.h"
#include "platform/qt/qt_font_engine.h"
#include "tests/support/kernel_fixture.h"
#include "tools/sample_form/sample_form.h"

namespace {

using sample_form::ObjectRow;

constexpr ColorRef kPaper = Rgb(sample_form::kPaperRed, sample_form::kPaperGreen, sample_form::kPaperBlue);
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr ColorRef kLightGrey = Rgb(192, 192, 192);

ColorRef PixelAt(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return Rgb(qRed(p), qGreen(p), qBlue(p));
}

// Pixels of rect (left, top inclusive; right, bottom exclusive) for which
// the test holds.
int CountPixels(const QImage& image, const RecordRect& rect, const std::function<bool(ColorRef)>& test) {
  int n = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) n += test(PixelAt(image, x, y)) ? 1 : 0;
  }
  return n;
}

int Red(ColorRef c) { return static_cast<int>(c & 0xFF); }
int Green(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }
bool Dark(ColorRef c) { return Red(c) < 90 && Green(c) < 90 && Blue(c) < 90; }
bool Navy(ColorRef c) { return Red(c) < 70 && Green(c) < 70 && Blue(c) > 90; }

class SampleFormRender : public KernelFixture {
 protected:
  void SetUp() override {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QGuiApplication::instance() == nullptr) {
      // Kept to the end of the process: the fonts of the Qt font engine
      // belong to it.
      static int argc = 1;
      static char name[] = "objects_tests";
      static char* argv[] = {name, nullptr};
      new QGuiApplication(argc, argv);
    }
    InstallQtFontEngine();
    ASSERT_TRUE(RegisterFramesPicture());
    ASSERT_TRUE(RegisterDiversPicture());
    InstallKernelHandlers(kernel());
    StartView();
    RegisterObjectKinds();
    ASSERT_EQ(sample_form::WriteSampleForm(kernel(), folder().Path()), "");
    // The form as the program opens it: read back from its file.
    ASSERT_EQ(SendCommand(H_CMO(), H_CMO(), CM_LOADPAGE, 0, reinterpret_cast<Word>(sample_form::kFormFile), 0),
              RC_DONE);
    ASSERT_TRUE(PanicTexts().empty()) << PanicTexts().front();
  }
  void TearDown() override { InstallFontEngine(nullptr); }

  // The page painted at zoom onto an image of the zoomed page, over the
  // form's background, as an exposure of the whole view paints it.
  QImage Paint(int page, int zoom) {
    SendCommand(0, H_GMO(), CM_ZOOM, 1, zoom, 0);
    SendCommand(0, H_GMO(), CM_GOTOPAGE, page, 0, 0);
    QImage image(g_shared.zoomedWidth, g_shared.zoomedHeight, QImage::Format_RGB32);
    image.fill(QColor(Red(kPaper), Green(kPaper), Blue(kPaper)));
    kernel().fullRepaint = 1;
    {
      QtImageDc dc(image);
      SendCommand(SENDER_SHELL, H_GMO(), CM_PAINTPAGE, 0, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
    }
    if (const char* folder = std::getenv("QUOLL_SAMPLE_FORM_IMAGES")) {
      image.save(QString::asprintf("%s/page%d_zoom%d.png", folder, page + 1, zoom));
    }
    return image;
  }

  static const ObjectRow& Named(const std::string& name) {
    for (const ObjectRow& row : sample_form::Rows()) {
      if (row.name == name) return row;
    }
    ADD_FAILURE() << "no row named " << name;
    return sample_form::Rows().front();
  }
  // The first row of kind on page (of type, when type >= 0).
  static const ObjectRow& FirstOf(int kind, int page, int type = -1) {
    for (const ObjectRow& row : sample_form::Rows()) {
      if (row.kind == kind && row.page == page && (type < 0 || row.type == static_cast<std::uint32_t>(type))) {
        return row;
      }
    }
    ADD_FAILURE() << "no row of kind " << kind << " on page " << page;
    return sample_form::Rows().front();
  }
  static int CentreX(const RecordRect& r) { return (r.left + r.right) / 2; }
  static int CentreY(const RecordRect& r) { return (r.top + r.bottom) / 2; }
  // The 14 x 14 pixels at (x, y) are the picture's cell.
  static bool ShowsDiversCell(const QImage& image, int x, int y, DiversCell cell) {
    for (int dy = 0; dy < cell.h; ++dy) {
      for (int dx = 0; dx < cell.w; ++dx) {
        if (PixelAt(image, x + dx, y + dy) != DiversPicturePixel(cell.x + dx, cell.y + dy)) return false;
      }
    }
    return true;
  }
};

TEST_F(SampleFormRender, EveryKindOfTheFirstPageShowsWhereTheTablePutsIt) {
  const QImage image = Paint(0, 100);
  ASSERT_EQ(image.width(), 1050);

  // TEXT: the title in navy; the page around it untouched.
  const ObjectRow& title = FirstOf(TEXT, 0);
  EXPECT_GT(CountPixels(image, title.rect, Navy), 200);
  EXPECT_EQ(PixelAt(image, 20, 20), kPaper);

  // LINE under the title, 2 pixels wide.
  const ObjectRow& rule = FirstOf(LINE, 0);
  EXPECT_EQ(PixelAt(image, 500, rule.rect.top), kBlack);
  EXPECT_EQ(PixelAt(image, 500, rule.rect.top - 4), kPaper);

  // RECTANGLE: the outline around the amounts, its inside left as it was.
  const ObjectRow& box = FirstOf(RECTANGLE, 0);
  EXPECT_EQ(PixelAt(image, box.rect.left, CentreY(box.rect)), kBlack);
  EXPECT_EQ(PixelAt(image, box.rect.left + 4, CentreY(box.rect)), kPaper);

  // FIELD: the empty mandatory field in the mandatory frame, an optional one
  // in the normal frame; both white inside.
  const RecordRect name = Named("NAME").rect, firstName = Named("VORNAME").rect;
  const int cell = 2 * FrameBorderWidth(0) + FRAME_PIECE;
  EXPECT_EQ(PixelAt(image, name.left, name.top), FramesPicturePixel(4 * cell, FrameRowY(0)));
  EXPECT_EQ(PixelAt(image, firstName.left, firstName.top), FramesPicturePixel(1 * cell, FrameRowY(0)));
  EXPECT_NE(FramesPicturePixel(4 * cell, FrameRowY(0)), FramesPicturePixel(1 * cell, FrameRowY(0)));
  EXPECT_EQ(PixelAt(image, name.right - 10, name.top + 8), kWhite);

  // COMBOFIELD: its text drawn, the light grey button at its right end.
  const RecordRect combo = Named("ZAHLUNGSART").rect;
  EXPECT_GT(CountPixels(image, {combo.left + 3, combo.top + 3, combo.left + 80, combo.top + 19}, Dark), 20);
  EXPECT_EQ(PixelAt(image, combo.right - 4, combo.top + 3), kLightGrey);
  EXPECT_EQ(PixelAt(image, combo.right - 30, combo.top + 8), kWhite);

  // CHECKBOX: the radio group's first box ticked (a black cross through its
  // middle), the second one empty and white.
  const RecordRect on = Named("LEDIG").rect, off = Named("VERHEIRATET").rect;
  EXPECT_EQ(PixelAt(image, CentreX(on), CentreY(on)), kBlack);
  EXPECT_EQ(PixelAt(image, CentreX(off), CentreY(off)), kWhite);

  // ALTTEXT: light grey inside, the first alternative written on it.
  const RecordRect salutation = Named("ANREDE").rect;
  EXPECT_EQ(PixelAt(image, salutation.right - 8, CentreY(salutation)), kLightGrey);
  EXPECT_GT(CountPixels(image, {salutation.left + 2, salutation.top + 2, salutation.left + 40, salutation.bottom - 2},
                        Dark),
            20);

  // CALCULATOR and INFO: their icons cut from the picture sheet.
  const RecordRect calculator = Named("RECHNER").rect;
  EXPECT_TRUE(ShowsDiversCell(image, calculator.left, calculator.top, DiversCalculatorCell(false)));
  const RecordRect info = FirstOf(INFO, 0).rect;
  EXPECT_TRUE(ShowsDiversCell(image, info.left, info.top, DiversInfoCell(0, false)));

  // BUTTON: a light grey face inside its frame with the label in the middle.
  const RecordRect next = Named("WEITER").rect;
  const int border = FrameBorderWidth(1);
  EXPECT_EQ(PixelAt(image, next.left + border + 2, next.top + border + 2), kLightGrey);
  EXPECT_GT(CountPixels(image, {next.left + 40, next.top + 8, next.right - 40, next.bottom - 8}, Dark), 100);

  // DATAOBJECT and HIDDENDATA: nothing outside the layout editor.
  for (const char* holder : {"SYS_SCRIPT", "FORMULARNUMMER"}) {
    EXPECT_EQ(CountPixels(image, Named(holder).rect, [](ColorRef c) { return c != kPaper; }), 0) << holder;
  }
}

TEST_F(SampleFormRender, TheSecondPageShowsItsShapesLinesAndTexts) {
  const QImage image = Paint(1, 100);

  // The shapes: filled in their colours, the quarter circle in its upper
  // right quarter only, the outline three pixels wide and empty inside.
  const ObjectRow& outline = FirstOf(RECTANGLE, 1, 0);
  EXPECT_EQ(PixelAt(image, outline.rect.left, CentreY(outline.rect)), kBlack);
  EXPECT_EQ(PixelAt(image, outline.rect.left + 1, CentreY(outline.rect)), kBlack);
  EXPECT_EQ(PixelAt(image, outline.rect.left + 5, CentreY(outline.rect)), kPaper);
  const RecordRect grey = FirstOf(RECTANGLE, 1, 1).rect;
  EXPECT_EQ(PixelAt(image, CentreX(grey), CentreY(grey)), Rgb(220, 220, 220));
  const RecordRect filled = FirstOf(RECTANGLE, 1, 2).rect;
  EXPECT_EQ(PixelAt(image, CentreX(filled), CentreY(filled)), Rgb(200, 220, 255));
  const RecordRect quarter = FirstOf(RECTANGLE, 1, 3).rect;
  EXPECT_EQ(PixelAt(image, CentreX(quarter) + 10, CentreY(quarter) - 10), Rgb(60, 160, 60));
  EXPECT_EQ(PixelAt(image, CentreX(quarter) - 10, CentreY(quarter) + 10), kPaper);
  const RecordRect triangle = FirstOf(RECTANGLE, 1, 4).rect;
  EXPECT_EQ(PixelAt(image, CentreX(triangle), triangle.bottom - 10), Rgb(230, 140, 30));
  EXPECT_EQ(PixelAt(image, triangle.left + 3, triangle.top + 3), kPaper);
  const RecordRect ellipse = FirstOf(RECTANGLE, 1, 5).rect;
  EXPECT_EQ(PixelAt(image, CentreX(ellipse), CentreY(ellipse)), Rgb(250, 230, 120));
  EXPECT_EQ(PixelAt(image, ellipse.left + 2, ellipse.top + 2), kPaper);

  // The lines: the falling one through its middle, the vertical one at its
  // left edge, three pixels wide.
  const RecordRect falling = FirstOf(LINE, 1, 0).rect;
  EXPECT_GT(CountPixels(image, {CentreX(falling) - 2, CentreY(falling) - 2, CentreX(falling) + 3, CentreY(falling) + 3},
                        [](ColorRef c) { return c == kBlack; }),
            0);
  EXPECT_EQ(PixelAt(image, falling.right - 3, falling.top + 3), kPaper);
  const RecordRect vertical = FirstOf(LINE, 1, 2).rect;
  EXPECT_EQ(PixelAt(image, vertical.left, CentreY(vertical)), kBlack);
  EXPECT_EQ(PixelAt(image, vertical.left + 8, CentreY(vertical)), kPaper);

  // Texts: the justified paragraph fills its width on its first line, the
  // upward text stands in its narrow column, and the text on the grey box
  // keeps the grey around its letters.
  const RecordRect justified = FirstOf(TEXT, 1, 7).rect;
  EXPECT_GT(CountPixels(image, {justified.left, justified.top, justified.left + 20, justified.top + 20}, Dark), 10);
  EXPECT_GT(CountPixels(image, {justified.right - 20, justified.top, justified.right, justified.top + 20}, Dark), 10);
  const RecordRect upward = FirstOf(TEXT, 1, 3).rect;
  EXPECT_GT(CountPixels(image, upward, [](ColorRef c) { return c != kPaper; }), 200);
  const RecordRect office = [] {
    for (const ObjectRow& row : sample_form::Rows()) {
      if (row.kind == RECTANGLE && row.page == 1 && row.type == 1 && row.rect.top > 700) return row.rect;
    }
    return RecordRect{};
  }();
  EXPECT_EQ(PixelAt(image, office.right - 40, office.top + 12), Rgb(235, 235, 235));

  // The page-turning button.
  const RecordRect back = Named("ZURUECK").rect;
  EXPECT_GT(CountPixels(image, {back.left + 30, back.top + 8, back.right - 30, back.bottom - 8}, Dark), 100);
}

TEST_F(SampleFormRender, AtZoom200TheFirstPageIsTwiceAsLarge) {
  const QImage image = Paint(0, 200);
  ASSERT_EQ(image.width(), 2100);
  const RecordRect name = Named("NAME").rect, combo = Named("ZAHLUNGSART").rect, on = Named("LEDIG").rect;
  const int cell = 2 * FrameBorderWidth(0) + FRAME_PIECE;
  EXPECT_EQ(PixelAt(image, 2 * name.left, 2 * name.top), FramesPicturePixel(4 * cell, FrameRowY(0)));
  EXPECT_EQ(PixelAt(image, 2 * name.right - 20, 2 * name.top + 12), kWhite);
  EXPECT_EQ(PixelAt(image, 2 * combo.right - 4, 2 * combo.top + 3), kLightGrey);
  EXPECT_EQ(PixelAt(image, 2 * CentreX(on), 2 * CentreY(on)), kBlack);
  EXPECT_GT(CountPixels(image,
                        {2 * FirstOf(TEXT, 0).rect.left, 2 * FirstOf(TEXT, 0).rect.top, 2 * FirstOf(TEXT, 0).rect.right,
                         2 * FirstOf(TEXT, 0).rect.bottom},
                        Navy),
            800);
}

}  // namespace
#endif
