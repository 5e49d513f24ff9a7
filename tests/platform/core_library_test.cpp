/*
 * Checks how shared libraries are found, loaded and asked for exports. A name is first resolved
 * against the program folder that HeadlessPlatform sets; after a load, exports are looked up by
 * name or by ordinal, which is turned into a symbol name. Failures come back as false or null with
 * a text in Error, and after Free or a move the object answers as one without a library.
 */
#include "platform/library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core_temp_folder.h"
#include "foundation/words.h"
#include "platform/headless_platform.h"

// The program's own export, found through LoadProgram (the suite links with exports on).
extern "C" int CoreLibraryTestProgramExport() { return 7; }

namespace {

using Receiver = Word (*)(Word, Word, Word, Word, Word);

TEST(Library, OrdinalNIsTheExportQuollOrdinalN) {
  EXPECT_EQ(OrdinalSymbolName(1), "QuollOrdinal_1");
  EXPECT_EQ(OrdinalSymbolName(16), "QuollOrdinal_16");
}

TEST(Library, LoadsByPathAndFindsExportsByNameAndOrdinal) {
  Library lib;
  ASSERT_TRUE(lib.Load(PLATFORM_TEST_LIB)) << lib.Error();
  // The lookup gives an untyped address, so the cast must match the signature of the export
  // exactly.
  auto receiver = reinterpret_cast<Receiver>(lib.FindOrdinal(1));
  ASSERT_NE(receiver, nullptr) << lib.Error();
  // 1 + 2 + 3 + 4 + 5 = 15 shows that all five arguments arrive.
  EXPECT_EQ(receiver(1, 2, 3, 4, 5), 15);
  auto answer = reinterpret_cast<int (*)()>(lib.Find("PlatformTestAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);

  EXPECT_EQ(lib.FindOrdinal(2), nullptr);
  // The error names the symbol that was looked for, so a missing ordinal can be told from a failed
  // load.
  EXPECT_NE(lib.Error().find("QuollOrdinal_2"), std::string::npos) << lib.Error();
  // Function pointers taken from the library must not be called after this.
  lib.Free();
  EXPECT_FALSE(lib.IsLoaded());
  EXPECT_EQ(lib.Find("PlatformTestAnswer"), nullptr);
}

TEST(Library, MissingLibraryIsAnErrorValue) {
  Library lib;
  EXPECT_FALSE(lib.Load("/nonexistent/agent.so"));
  EXPECT_FALSE(lib.IsLoaded());
  EXPECT_FALSE(lib.Error().empty());
  // An empty name is an error; the program itself is reached through LoadProgram.
  EXPECT_FALSE(lib.Load(""));
}

TEST(Library, PlainNameIsTakenFromTheProgramFolderIgnoringCase) {
  CoreTempFolder folder;
  std::filesystem::copy_file(PLATFORM_TEST_LIB, folder / "Agent.so");
  HeadlessPlatform platform(folder.Path(), false);
  Library lib;
  ASSERT_TRUE(lib.Load("AGENT.SO")) << lib.Error();
  // The path carries the spelling found on disk, not the one asked for.
  EXPECT_EQ(lib.Path(), folder / "Agent.so");
  EXPECT_NE(lib.FindOrdinal(1), nullptr);
}

TEST(Library, ARelativePathIsTakenFromTheProgramFolderAndReachesTheLinkerAbsolute) {
  // A path cut to the bare name would be looked up in the system's library
  // path; a path relative to the current directory would miss the program folder.
  CoreTempFolder folder;
  folder.MakeFolder("sub");
  folder.MakeFolder("elsewhere");
  std::filesystem::copy_file(PLATFORM_TEST_LIB, folder / "agent.so");
  std::filesystem::copy_file(PLATFORM_TEST_LIB, folder / "sub/Agent.so");
  HeadlessPlatform platform(folder.Path(), false);
  // Made before the directory changes, so the old one comes back even when a check ends the test
  // early.
  CoreCwdGuard cwd;
  // The current directory holds no library, so a load that looked there would fail.
  std::filesystem::current_path(folder / "elsewhere");
  struct Case {
    const char* name;
    const char* file;
  };
  // The cases cover both separators, a leading dot and wrong case. In the last one the ".." stays
  // in the path as written and is not folded away.
  for (const Case& c : {Case{".\\agent.so", "agent.so"}, Case{"./agent.so", "agent.so"},
                        Case{"sub\\agent.so", "sub/Agent.so"}, Case{".\\SUB\\AGENT.SO", "sub/Agent.so"},
                        Case{"sub/../agent.so", "sub/../agent.so"}}) {
    SCOPED_TRACE(c.name);
    // A new object in each round, so an earlier load cannot make a later case pass.
    Library lib;
    EXPECT_TRUE(lib.Load(c.name)) << lib.Error();
    EXPECT_EQ(lib.Path(), folder / c.file);
    EXPECT_NE(lib.FindOrdinal(1), nullptr);
  }
}

TEST(Library, ImageBytesAtCountsOnlyAddressesInTheLibrarysOwnLoadedSegments) {
  Library lib;
  EXPECT_EQ(lib.ImageBytesAt(&lib), 0u) << "no library loaded";
  ASSERT_TRUE(lib.Load(PLATFORM_TEST_LIB)) << lib.Error();
  const char* text = static_cast<const char*>(lib.Find("PlatformTestText"));
  ASSERT_NE(text, nullptr);
  // The count runs from the address to the end of the segment that holds it, so it covers at least
  // the 16 letters and the NUL.
  const std::size_t bytes = lib.ImageBytesAt(text);
  EXPECT_GE(bytes, sizeof "PlatformTestText");
  // If the count were 100, offset 99 would be the last byte and leave 1.
  EXPECT_EQ(lib.ImageBytesAt(text + bytes - 1), 1u) << "the count ends where the segment ends";
  // Addresses of code count as well as addresses of data.
  EXPECT_GT(lib.ImageBytesAt(lib.FindOrdinal(1)), 0u);

  // 64 characters are too long to be kept inside the string object, so the data lies on the heap.
  const std::string heap(64, 'h');
  const int local = 0;
  // Null, very low addresses, heap, stack and the program's own code all lie outside the library
  // and must give 0.
  for (const void* outside : {static_cast<const void*>(nullptr), reinterpret_cast<const void*>(1),
                              reinterpret_cast<const void*>(4095), static_cast<const void*>(heap.data()),
                              static_cast<const void*>(&local),
                              reinterpret_cast<const void*>(&CoreLibraryTestProgramExport)}) {
    EXPECT_EQ(lib.ImageBytesAt(outside), 0u) << outside;
  }
  Library program;
  ASSERT_TRUE(program.LoadProgram());
  // Each object answers only for its own image, although both are loaded in the same process.
  EXPECT_EQ(program.ImageBytesAt(text), 0u) << "another object's image";
  EXPECT_GT(program.ImageBytesAt(reinterpret_cast<const void*>(&CoreLibraryTestProgramExport)), 0u);
  lib.Free();
  // Only the address is passed on here; the text behind it must no longer be read.
  EXPECT_EQ(lib.ImageBytesAt(text), 0u) << "unloaded";
}

TEST(Library, ScriptNamedLibrariesLoadOnlyByPlainNameFromTheProgramFolder) {
  CoreTempFolder folder;
  folder.MakeFolder("sub");
  std::filesystem::copy_file(PLATFORM_TEST_LIB, folder / "ext.so");
  std::filesystem::copy_file(PLATFORM_TEST_LIB, folder / "sub/ext.so");
  HeadlessPlatform platform(folder.Path(), false);
  Library lib;
  EXPECT_TRUE(lib.LoadFromProgramFolder("EXT.so")) << lib.Error();
  // The file sub/ext.so exists, so it is refused for its path and not because it is missing.
  // "libm.so.6" is a plain name but not in the folder, which shows that the system's library path
  // is not used instead.
  for (const char* refused : {"sub\\ext.so", "sub/ext.so", "..\\ext.so", "/usr/lib/libc.so.6", "C:ext.so", "..",
                              "", "libm.so.6"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(lib.LoadFromProgramFolder(refused));
    // The object held ext.so before the loop, so a refused load also gives up the library loaded
    // earlier.
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_FALSE(lib.Error().empty());
  }
}

TEST(Library, ProgramsOwnExportsAreFoundByName) {
  Library self;
  ASSERT_TRUE(self.LoadProgram()) << self.Error();
  // The export is declared extern "C", so its symbol is the plain name without C++ decoration.
  auto f = reinterpret_cast<int (*)()>(self.Find("CoreLibraryTestProgramExport"));
  ASSERT_NE(f, nullptr) << self.Error();
  EXPECT_EQ(f(), 7);
}

TEST(Library, MovedLibraryStaysLoadedInItsNewOwner) {
  Library a;
  ASSERT_TRUE(a.Load(PLATFORM_TEST_LIB));
  // The move hands the library over and leaves the source empty, so only one object owns it.
  Library b = std::move(a);
  EXPECT_FALSE(a.IsLoaded());
  EXPECT_NE(b.FindOrdinal(1), nullptr);
}

}  // namespace
