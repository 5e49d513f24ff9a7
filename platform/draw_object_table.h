#pragma once
// Internal to the drawing layer: the typed, generation-checked table behind
// each kind of drawing object. An id is (generation << 20) | (slot + 1), so
// it is never 0 and a deleted slot's old id no longer matches once the slot
// is reused. Thread-safe.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

template <class Desc>
class GdiObjectTable {
 public:
  // Stores desc; answers its id, or 0 when the table is full.
  std::uint32_t Add(Desc desc, bool stock = false) {
    std::lock_guard lock(mutex_);
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() >= kMaxSlots) return 0;
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.used = true;
    slot.stock = stock;
    slot.desc = std::move(desc);
    if (!stock) ++live_;
    return (slot.generation << kIndexBits) | (index + 1);
  }

  std::optional<Desc> Get(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    const Slot* slot = Find(id);
    if (!slot) return std::nullopt;
    return slot->desc;
  }

  // Frees the object; false for an unknown id or a stock object.
  bool Remove(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    Slot* slot = const_cast<Slot*>(Find(id));
    if (!slot || slot->stock) return false;
    slot->used = false;
    slot->desc = Desc{};
    slot->generation = (slot->generation + 1) & kGenerationMask;
    free_.push_back((id & kIndexMask) - 1);
    --live_;
    return true;
  }

  int Live() const {
    std::lock_guard lock(mutex_);
    return live_;
  }

 private:
  static constexpr unsigned kIndexBits = 20;
  static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
  static constexpr std::uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;
  static constexpr std::size_t kMaxSlots = kIndexMask - 1;

  struct Slot {
    std::uint32_t generation = 0;
    bool used = false;
    bool stock = false;
    Desc desc{};
  };

  const Slot* Find(std::uint32_t id) const {
    const std::uint32_t index = id & kIndexMask;
    if (index == 0 || index > slots_.size()) return nullptr;
    const Slot& slot = slots_[index - 1];
    if (!slot.used || slot.generation != (id >> kIndexBits)) return nullptr;
    return &slot;
  }

  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  int live_ = 0;
};

// Live bitmaps (draw_bitmaps.cpp), for LiveGdiObjects.
int LiveBitmapObjects();
