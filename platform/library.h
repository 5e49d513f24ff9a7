#pragma once
// Libraries loaded by name at run time: agents, script extensions and the
// card-terminal readers.
//
// Ordinals: Windows libraries export functions by number. Here the export of
// ordinal N is the C symbol named "QuollOrdinal_N" (decimal, no leading
// zeros): an agent's command receiver (ordinal 1) is
//   extern "C" Word QuollOrdinal_1(Word target, Word cmd, Word p1, Word p2, Word p3);
// and the database extension's logon (ordinal 2) is "QuollOrdinal_2". A
// library may export the same function under a descriptive name as well.
//
// Errors are values: a failed call answers false / null and Error() holds the
// reason (the dynamic linker's text where it gave one).
#include <cstddef>
#include <string>
#include <string_view>

// The exported symbol name of an ordinal ("QuollOrdinal_7").
std::string OrdinalSymbolName(int ordinal);

class Library {
 public:
  Library() = default;
  ~Library();  // frees the library
  Library(Library&& other) noexcept;
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Loads a library (RTLD_NOW | RTLD_LOCAL), freeing one loaded before. A
  // name with a folder ("/" or "\") goes through TranslatePath; a relative
  // one (".\agent.so", "./agent.so", "agents\a.so") is taken from the
  // program folder, so the dynamic linker always gets an absolute path for
  // it, never a bare name that it would look up in the system's library
  // path. A plain file name is taken from the program folder when it is there
  // (case-insensitive), else handed to the dynamic linker's own search
  // (system readers such as "libctapi.so").
  bool Load(std::string_view name);

  // The checked form for names given by scripts: a plain file name only (no
  // folder, no drive, not "." or ".."), loaded only from the program folder.
  bool LoadFromProgramFolder(std::string_view fileName);

  // The program itself (its exports need -rdynamic / ENABLE_EXPORTS).
  bool LoadProgram();

  // The address of an export by name, or null (Error() says why).
  void* Find(const char* symbol);
  // The address of the export of ordinal N ("QuollOrdinal_N"), or null.
  void* FindOrdinal(int ordinal);

  // How many bytes from address on lie in one loaded segment of this
  // library's own image (its code and static data); 0 when the address is
  // not in it (another library, the program, the heap, a stack, a small
  // number) or no library is loaded. Nothing at the address is read.
  std::size_t ImageBytesAt(const void* address) const;

  // Unloads; a library that is not loaded does nothing.
  void Free();

  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }  // what was handed to dlopen

 private:
  bool Open(const std::string& path, bool program);

  void* handle_ = nullptr;
  std::string error_;
  std::string path_;
};
