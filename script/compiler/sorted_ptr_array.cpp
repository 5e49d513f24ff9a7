/*
 * Keeps pointers to privately copied records and puts them in order only once their count reaches
 * a threshold. Insert grows the array when it is loaded enough, looks for an equal item if
 * duplicates are off, then copies the record and appends it or puts it in its sorted place. Find
 * chooses between bisection and a backward scan by the count, the threshold and the flags. Insert
 * and Find refuse to work until Init has succeeded, and again after Clear.
 */
#include "script/compiler/sorted_ptr_array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

SortedPtrArray::~SortedPtrArray() { Clear(); }

bool SortedPtrArray::Init(int capacity, int itemSize, Compare compare, int loadPercent, int growthPercent) {
  // The old content is gone even if the new arguments are then refused. The duplicate, deferral
  // and threshold settings survive a new Init.
  if (initialised_) Clear();
  initialised_ = 0;
  if (capacity <= 0 || itemSize <= 0 || compare == nullptr) return false;
  items_ = static_cast<void**>(std::calloc(static_cast<std::size_t>(capacity), sizeof(void*)));
  if (items_ == nullptr) return false;
  capacity_ = capacity;
  itemSize_ = itemSize;
  compare_ = compare;
  loadPercent_ = loadPercent;
  growthPercent_ = growthPercent;
  count_ = 0;
  sorted_ = 1;
  initialised_ = 1;
  return true;
}

bool SortedPtrArray::Grow(int newCapacity) {
  if (newCapacity <= capacity_) return false;
  auto* grown = static_cast<void**>(std::realloc(items_, static_cast<std::size_t>(newCapacity) * sizeof(void*)));
  // A failed realloc leaves the old block valid, so items_ is replaced only after success.
  if (grown == nullptr) return false;
  items_ = grown;
  capacity_ = newCapacity;
  return true;
}

int SortedPtrArray::Insert(const void* item, void** out) {
  if (!initialised_ || item == nullptr) return kNoMemory;
  // With capacity 100, load 80 and growth 50, the insert that finds 80 items enlarges the array to
  // 150. If growing fails, inserts go on until the count reaches the capacity.
  if (autoGrow_ && static_cast<long long>(count_) * 100 / capacity_ >= loadPercent_) {
    Grow(capacity_ + capacity_ * growthPercent_ / 100);
  }
  if (count_ >= capacity_) return kFull;
  if (!duplicates_ && Find(item) >= 0) return kDuplicate;
  void* copy = std::malloc(static_cast<std::size_t>(itemSize_));
  if (copy == nullptr) return kNoMemory;
  std::memcpy(copy, item, static_cast<std::size_t>(itemSize_));
  // With threshold 10 the tenth insert sorts, and Find bisects from eleven items on, so the order
  // is ready before it is needed. Arrays that allow duplicates are sorted by Find instead.
  if (!deferred_ && !duplicates_ && count_ + 1 >= threshold_) {
    if (sorted_) {
      // Already sorted: putting the new item in its place gives the same
      // order as sorting everything again (no two items compare equal).
      void** end = items_ + count_;
      // Inserting 7 into 2, 5, 9 stops at 9, and one pointer moves up. The capacity check above
      // guarantees the free slot.
      void** at = std::upper_bound(items_, end, copy, [this](const void* a, const void* b) {
        return compare_(&a, &b) < 0;
      });
      std::memmove(at + 1, at, static_cast<std::size_t>(end - at) * sizeof(void*));
      *at = copy;
      ++count_;
    } else {
      items_[count_++] = copy;
      Sort();
    }
  } else {
    items_[count_++] = copy;
    sorted_ = 0;
  }
  if (out != nullptr) *out = copy;
  // Success gives the new count, not the item's index; it is positive, so it cannot be mistaken
  // for an error code.
  return count_;
}

void SortedPtrArray::Sort() {
  if (count_ > 1) {
    std::stable_sort(items_, items_ + count_, [this](const void* a, const void* b) {
      return compare_(&a, &b) < 0;
    });
  }
  sorted_ = 1;
}

int SortedPtrArray::Bisect(const void* item) const {
  int low = 0;
  int high = count_ - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const void* probe = items_[middle];
    const int order = compare_(&item, &probe);
    if (order == 0) return middle;
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return -1;
}

int SortedPtrArray::Find(const void* item) {
  if (!initialised_ || item == nullptr) return -1;
  if (!deferred_ && count_ > threshold_) {
    if (sorted_) return Bisect(item);
    if (!duplicates_) return -1;
    Sort();
    return Bisect(item);
  }
  for (int i = count_ - 1; i >= 0; --i) {
    const void* probe = items_[i];
    if (compare_(&item, &probe) == 0) return i;
  }
  return -1;
}

void* SortedPtrArray::Get(int index) const {
  if (index < 0 || index >= count_) return nullptr;
  return items_[index];
}

void SortedPtrArray::SetDeferred(bool deferred) {
  const std::uint8_t flag = deferred ? 1 : 0;
  if (deferred_ && !flag && initialised_) Sort();
  deferred_ = flag;
}

void SortedPtrArray::SetThreshold(int threshold) {
  if (threshold <= 0) return;
  // Lowering the threshold can bring the present count into bisection range, which needs sorted
  // items.
  if (threshold < threshold_ && count_ > threshold && initialised_) Sort();
  threshold_ = threshold;
}

void SortedPtrArray::Clear() {
  for (int i = 0; i < count_; ++i) std::free(items_[i]);
  std::free(items_);
  items_ = nullptr;
  count_ = 0;
  capacity_ = 0;
  sorted_ = 0;
  initialised_ = 0;
}
