// Font descriptions as a font list file and a form's font list record give
// them, taken apart and built into fonts at a zoom as loading does: the input
// is two bytes of zoom and the lines of the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/kernel_setup.h"
#include "kernel/kernel.h"
#include "records/font_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  FuzzKernelReset();
  // 1 .. 1000 percent, as the zoom commands allow, with a fraction.
  const float zoom = 1.0f + static_cast<float>((data[0] | data[1] << 8) % 99900) / 100.0f;
  data += 2;
  size -= 2;

  std::FILE* out = std::fopen("fuzz.fo", "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  FONTCLASS& list = g_kernel->fontList;
  list.LoadFile("fuzz.fo");
  FuzzSetZoom(zoom);
  list.BuildFonts(static_cast<int>(zoom), 1);
  for (int i = 0; i < list.count; ++i) {
    FontSpec desc;
    if (ParseFontDescription(list.Description(i), &desc)) {
      (void)ZoomFontHeight(desc.height, static_cast<int>(zoom), 1);
      (void)ZoomFontHeight(desc.height, static_cast<int>(zoom), 0);
    }
    (void)g_kernel->fontSlots.WidthsAt(i);
  }
  // A zoom change builds them again; the list is saved as the font dialog does.
  list.BuildFonts(100, 0);
  list.SaveFile("fuzz_saved.fo");
  return 0;
}
