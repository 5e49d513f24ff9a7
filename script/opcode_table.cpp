/*
 * Finds opcode rows by number or by mnemonic through two indexes, each built from OPCODE_TABLE on
 * its first use, and tells how many operand bytes a record needs. The indexes hold pointers to the
 * table's rows, not copies.
 */
#include "script/opcode_table.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace {

// Number -> first row, built once.
const std::array<const OpcodeRow*, OPCODE_NUMBER_MAX + 1>& RowsByNumber() {
  static const std::array<const OpcodeRow*, OPCODE_NUMBER_MAX + 1> rows = [] {
    std::array<const OpcodeRow*, OPCODE_NUMBER_MAX + 1> table{};
    for (const OpcodeRow& row : OPCODE_TABLE) {
      // Where rows share a number, the first in table order wins, and its operand class decides
      // how the loader reads the line. Numbers without a row stay null. Every row's opcode must be
      // at most OPCODE_NUMBER_MAX, as it is used as an index here.
      if (table[row.opcode] == nullptr) table[row.opcode] = &row;
    }
    return table;
  }();
  return rows;
}

const std::unordered_map<std::string_view, const OpcodeRow*>& RowsByMnemonic() {
  static const std::unordered_map<std::string_view, const OpcodeRow*> rows = [] {
    std::unordered_map<std::string_view, const OpcodeRow*> table;
    for (const OpcodeRow& row : OPCODE_TABLE) table.emplace(row.mnemonic, &row);  // keeps the first
    return table;
  }();
  return rows;
}

}  // namespace

const OpcodeRow* FindOpcodeByMnemonic(std::string_view mnemonic) {
  const auto& rows = RowsByMnemonic();
  const auto found = rows.find(mnemonic);
  return found == rows.end() ? nullptr : found->second;
}

const OpcodeRow* FindOpcodeByNumber(std::uint32_t opcode) {
  return opcode <= OPCODE_NUMBER_MAX ? RowsByNumber()[opcode] : nullptr;
}

std::uint32_t OperandRecordBytes(std::uint32_t operandClass, std::size_t textLength) {
  switch (operandClass) {
    case OPERAND_TEXT:
      // Counts the terminating zero, so "abc" takes 4 bytes; the loader copies exactly that many.
      return static_cast<std::uint32_t>(textLength + 1);
    case OPERAND_NUMBER:
    case OPERAND_LABEL:
      return 4;
    case OPERAND_TWO_NUMBERS:
    case OPERAND_FUNCTION:
      return 8;
    default:
      return 0;
  }
}
