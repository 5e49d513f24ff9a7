#pragma once
// A sorted array of fixed-size records with deferred sorting: the symbol
// tables of the script compiler. Each inserted record is copied into an
// allocation of its own, owned by the array, so pointers to items stay valid
// until the array is cleared. Small arrays (up to the threshold) and arrays
// that defer their sorting are searched linearly, newest item first; larger
// ones by bisection.
#include <cstddef>
#include <cstdint>

class SortedPtrArray {
 public:
  // Orders two items given as pointers to item pointers: negative, zero, positive.
  using Compare = int (*)(const void* const* left, const void* const* right);

  // Results of Insert besides success.
  static constexpr int kFull = -4;
  static constexpr int kDuplicate = -2;
  static constexpr int kNoMemory = -3;

  SortedPtrArray() = default;
  virtual ~SortedPtrArray();
  SortedPtrArray(const SortedPtrArray&) = delete;
  SortedPtrArray& operator=(const SortedPtrArray&) = delete;

  // (Re)initialises: clears an initialised array first. False when the
  // pointer array cannot be allocated.
  bool Init(int capacity, int itemSize, Compare compare, int loadPercent, int growthPercent);
  // Copies item (itemSize bytes) into the array; *out (may be null) receives
  // the copy and stays untouched on failure. kFull, kDuplicate, kNoMemory, or
  // another value on success.
  int Insert(const void* item, void** out);
  // Index of an item that compares equal to item, or -1.
  int Find(const void* item);
  // The item at index, or null outside 0 .. count - 1.
  void* Get(int index) const;
  // While deferred, inserts do not sort; switching it off sorts once.
  void SetDeferred(bool deferred);
  bool Deferred() const { return deferred_ != 0; }
  // For n > 0: sorts when n is below the threshold and the count exceeds n;
  // then the threshold becomes n.
  void SetThreshold(int threshold);
  // Frees every item and the pointer array; count 0.
  void Clear();

  int Count() const { return count_; }
  bool Sorted() const { return sorted_ != 0; }
  void SetDuplicatesAllowed(bool allowed) { duplicates_ = allowed ? 1 : 0; }

 private:
  void Sort();
  int Bisect(const void* item) const;
  bool Grow(int newCapacity);

  std::uint8_t autoGrow_ = 1;
  std::uint8_t duplicates_ = 1;
  std::uint8_t sorted_ = 0;
  std::uint8_t initialised_ = 0;
  std::uint8_t deferred_ = 0;
  int count_ = 0;
  int threshold_ = 10;
  Compare compare_ = nullptr;
  int growthPercent_ = 0;
  int loadPercent_ = 0;
  int itemSize_ = 0;
  int capacity_ = 0;
  void** items_ = nullptr;
};
