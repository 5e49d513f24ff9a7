// The program's window takes input: synthetic Qt mouse and key events into a
// form view showing a form of two fields, the texts read back over the bus;
// double clicks reach the mouse handler as double clicks; the caret is one
// per view and blinks; the clipboard keeps CR LF inside the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QStyleHints>
#include <QTest>

#include <memory>
#include <string>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_frames.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "objects/field.h"
#include "objects/object_kinds.h"
#include "records/record_io.h"
#include "shell/form_view.h"
#include "tests/support/kernel_fixture.h"

namespace {

void EnsureApp() {
  if (QCoreApplication::instance() == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
}

class FormViewInput : public KernelFixture {
 protected:
  void SetUp() override {
    EnsureApp();
    RegisterFramesPicture();
    RegisterObjectKinds();
    InstallKernelHandlers(kernel());
    view_ = std::make_unique<FormView>();
    view_->resize(400, 300);
    kernel().InitGdi(0, view_.get());
    kernel().ConstructHandlers();
    kernel().Activate(1);
    for (int c = 0; c < 256; ++c) kernel().fontSlots.charWidths[0][c] = 7;
    kernel().fontSlots.fontHeights[0] = 15;
    first_ = Add(Rect32{20, 20, 220, 40});
    second_ = Add(Rect32{20, 80, 220, 100});
    view_->show();
  }
  void TearDown() override {
    kernel().DestructHandlers();
    kernel().viewWnd = nullptr;
    view_.reset();
  }

  Word Add(Rect32 rect) {
    FieldObjectC proto;
    proto.flags = OBJF_ENABLED;
    proto.pageRect = rect;
    std::uint8_t buffer[1024];
    const std::uint32_t size =
        EncodeRecord(FIELD, 0, [&](RecordCodec& c) { proto.Serialize(c); }, buffer, sizeof buffer);
    InputRecord record(buffer, size);
    return CreateObject(FIELD, 0, record);
  }
  std::string TextOf(Word id) {
    const Word handle = SendCommand(SENDER_SHELL, id, CM_GETDATA, 0, 0, 0);
    char text[200] = {};
    GlobToStr(text, static_cast<GlobalHandle>(handle), 1, sizeof text);
    return text;
  }
  // Delivers what the objects posted, as the tick does.
  void Tick() { kernel().Tick(); }

  std::unique_ptr<FormView> view_;
  Word first_ = -1, second_ = -1;
};

TEST_F(FormViewInput, ClicksAndKeysFillTwoFields) {
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 25));
  EXPECT_EQ(kernel().focusId, first_);
  QTest::keyClicks(view_.get(), "Hallo");
  QTest::keyClick(view_.get(), Qt::Key_Backspace);
  QTest::keyClick(view_.get(), Qt::Key_Tab);
  Tick();
  EXPECT_EQ(kernel().focusId, second_);
  QTest::keyClicks(view_.get(), "Welt");
  QTest::keyClick(view_.get(), Qt::Key_Home);
  QTest::keyClick(view_.get(), Qt::Key_Delete);
  QTest::keyClick(view_.get(), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(TextOf(first_), "Hall");
  EXPECT_EQ(TextOf(second_), "elt");

  // Back to the first field by a click behind its text; a double click
  // selects it whole and typing replaces it.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 25));
  EXPECT_EQ(kernel().focusId, first_);
  QTest::keyClick(view_.get(), Qt::Key_Exclam);
  EXPECT_EQ(TextOf(first_), "Hall!");
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 25));
  QTest::keyClicks(view_.get(), "Z");
  EXPECT_EQ(TextOf(first_), "Z");
}

TEST_F(FormViewInput, TheCaretIsOnePerViewAndBlinks) {
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 25));
  QImage shown = view_->grab().toImage();
  // The caret stands at the text origin: view left + border + 2.
  const FieldObjectC& f = *static_cast<FieldObjectC*>(kernel().Object(first_));
  const int x = f.viewRect.left + f.border + 2, y = f.viewRect.top + f.border + 5;
  EXPECT_EQ(qGray(shown.pixel(x, y)), 0) << "the inverted white inside of the field";
  // Half a blink period later it is off, then on again.
  const int half = QGuiApplication::styleHints()->cursorFlashTime() / 2;
  ASSERT_GT(half, 0);
  QTest::qWait(half + half / 2);
  EXPECT_EQ(qGray(view_->grab().toImage().pixel(x, y)), 255);
  QTest::qWait(half);
  EXPECT_EQ(qGray(view_->grab().toImage().pixel(x, y)), 0);
  // Focus to the other field: the first one's caret is gone.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 85));
  shown = view_->grab().toImage();
  EXPECT_EQ(qGray(shown.pixel(x, y)), 255);
}

TEST_F(FormViewInput, TheClipboardKeepsCrLfInsideTheProgram) {
  ASSERT_TRUE(view_->SetClipboardText("eins\r\nzwei \xE4"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("eins\nzwei ") + QChar(0xE4));
  QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\r\nc"));
  std::string text;
  ASSERT_TRUE(view_->GetClipboardText(&text));
  EXPECT_EQ(text, "a\r\nb\r\nc");
}

}  // namespace
