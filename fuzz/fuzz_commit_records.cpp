// The record protocol's commit records as a server sends them: the input is
// cut into 280-byte records. Status and text are never read beyond their
// fields, and a record built from what was read reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "transmit/tpip_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TpipCommit commit;
  // Any other size is no commit.
  if (ParseTpipCommit(data, size, &commit) != (size == TPIP_COMMIT_SIZE)) __builtin_trap();
  for (std::size_t at = 0; at + TPIP_COMMIT_SIZE <= size; at += TPIP_COMMIT_SIZE) {
    if (!ParseTpipCommit(data + at, TPIP_COMMIT_SIZE, &commit)) __builtin_trap();
    if (std::strlen(commit.status) > TPIP_STATUS_SIZE || std::strlen(commit.text) > TPIP_TEXT_MAX) __builtin_trap();
    if (commit.accepted != (std::strcmp(commit.status, "YES") == 0)) __builtin_trap();
    const auto again = BuildTpipCommit(commit.status, commit.text, commit.ktsuid, commit.par, commit.ts);
    TpipCommit reread;
    if (!ParseTpipCommit(again.data(), again.size(), &reread)) __builtin_trap();
    if (std::strcmp(reread.text, commit.text) != 0 || reread.par != commit.par || reread.ts != commit.ts ||
        reread.ktsuid != commit.ktsuid || std::strcmp(reread.status, commit.status) != 0) {
      __builtin_trap();
    }
  }
  return 0;
}
