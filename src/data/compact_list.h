// The lists an event command holds, kept small. A game's command lists hold hundreds of
// thousands of commands and every reset reads and compiles all of them, so each byte of the
// command record is written and read again per reset; most commands carry a handful of
// arguments and no texts, routes or compiled links.
//
// Both types keep the part of std::vector's interface the commands use (size, indexing,
// iteration, assignment from braces or a vector, resize, clear, push_back, insert) and its
// value semantics: copies copy the items, moves take them, == compares the items (also
// against a std::vector), and clear() keeps the storage for the next fill. Neither can hold
// more than its count type allows (std::length_error, as a vector past max_size()).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// A list that is one pointer wide: its count and capacity live in front of the items in the
// one heap block, and an empty list that never held anything owns no block.
template <typename T>
class Game_CompactList {
 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  Game_CompactList() noexcept = default;
  Game_CompactList(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
  Game_CompactList(const Game_CompactList& other) { assign(other.begin(), other.end()); }
  Game_CompactList(Game_CompactList&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)) {}
  ~Game_CompactList() { Release(); }

  Game_CompactList& operator=(const Game_CompactList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  Game_CompactList& operator=(Game_CompactList&& other) noexcept {
    if (this != &other) {
      Release();
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }
  Game_CompactList& operator=(std::initializer_list<T> items) {
    assign(items.begin(), items.end());
    return *this;
  }
  Game_CompactList& operator=(const std::vector<T>& items) {
    assign(items.begin(), items.end());
    return *this;
  }

  size_t size() const noexcept { return block_ ? block_->size : 0; }
  size_t capacity() const noexcept { return block_ ? block_->capacity : 0; }
  static constexpr size_t max_size() noexcept { return UINT32_MAX; }
  bool empty() const noexcept { return size() == 0; }
  T* data() noexcept { return block_ ? Items(block_) : nullptr; }
  const T* data() const noexcept { return block_ ? Items(block_) : nullptr; }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size(); }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size(); }
  T& operator[](size_t i) noexcept { return data()[i]; }
  const T& operator[](size_t i) const noexcept { return data()[i]; }
  T& at(size_t i) {
    if (i >= size()) throw std::out_of_range("Game_CompactList::at");
    return data()[i];
  }
  const T& at(size_t i) const {
    if (i >= size()) throw std::out_of_range("Game_CompactList::at");
    return data()[i];
  }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }
  T& back() noexcept { return data()[size() - 1]; }
  const T& back() const noexcept { return data()[size() - 1]; }

  void clear() noexcept {
    if (!block_) return;
    std::destroy_n(Items(block_), block_->size);
    block_->size = 0;
  }
  void reserve(size_t n) {
    if (n > capacity()) Regrow(n);
  }
  void resize(size_t n) {
    ResizeWith(n, [](T* at) { ::new (static_cast<void*>(at)) T(); });
  }
  void resize(size_t n, const T& value) {
    // A value inside the list itself stays valid: the new block is filled before the old
    // one goes.
    if (n > capacity()) {
      const T copy = value;
      ResizeWith(n, [&copy](T* at) { ::new (static_cast<void*>(at)) T(copy); });
    } else {
      ResizeWith(n, [&value](T* at) { ::new (static_cast<void*>(at)) T(value); });
    }
  }

  template <typename It>
  void assign(It first, It last) {
    const size_t n = static_cast<size_t>(std::distance(first, last));
    if (n > capacity()) {
      Header* fresh = Allocate(n);
      std::uninitialized_copy(first, last, Items(fresh));
      fresh->size = static_cast<uint32_t>(n);
      Release();
      block_ = fresh;
      return;
    }
    if (n == 0) {
      clear();
      return;
    }
    T* items = Items(block_);
    const size_t old = block_->size;
    const size_t common = std::min(old, n);
    It from = first;
    for (size_t i = 0; i < common; ++i, ++from) items[i] = *from;
    if (n > old) {
      std::uninitialized_copy(from, last, items + old);
    } else {
      std::destroy(items + n, items + old);
    }
    block_->size = static_cast<uint32_t>(n);
  }
  void assign(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
  void assign(size_t n, const T& value) {
    const T copy = value;
    clear();
    resize(n, copy);
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    const size_t n = size();
    if (n == capacity()) {
      // Made in the new block before the old items move, so an argument that refers into
      // the list is read while it is still there.
      Header* fresh = Allocate(std::max<size_t>(n == 0 ? 1 : 2 * n, n + 1));
      ::new (static_cast<void*>(Items(fresh) + n)) T(std::forward<Args>(args)...);
      MoveInto(fresh, n);
    } else {
      ::new (static_cast<void*>(Items(block_) + n)) T(std::forward<Args>(args)...);
    }
    block_->size = static_cast<uint32_t>(n + 1);
    return Items(block_)[n];
  }

  friend bool operator==(const Game_CompactList& a, const Game_CompactList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const Game_CompactList& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  struct Header {
    uint32_t size;
    uint32_t capacity;
  };
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  static constexpr size_t kItemsOffset =
      (sizeof(Header) + alignof(T) - 1) / alignof(T) * alignof(T);

  static T* Items(Header* h) noexcept {
    return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(h) + kItemsOffset));
  }
  static const T* Items(const Header* h) noexcept {
    return std::launder(
        reinterpret_cast<const T*>(reinterpret_cast<const char*>(h) + kItemsOffset));
  }
  static Header* Allocate(size_t capacity) {
    if (capacity > max_size()) throw std::length_error("Game_CompactList");
    void* raw = ::operator new(kItemsOffset + capacity * sizeof(T));
    return ::new (raw) Header{0, static_cast<uint32_t>(capacity)};
  }
  // Moves the first `n` items into `fresh` (whose items from n on are already made) and
  // makes it the list's block.
  void MoveInto(Header* fresh, size_t n) noexcept {
    if (block_) {
      T* items = Items(block_);
      std::uninitialized_move_n(items, n, Items(fresh));
      std::destroy_n(items, block_->size);
      ::operator delete(block_);
    }
    block_ = fresh;
  }
  void Regrow(size_t capacity) {
    const size_t n = size();
    Header* fresh = Allocate(capacity);
    MoveInto(fresh, n);
    block_->size = static_cast<uint32_t>(n);
  }
  template <typename Make>
  void ResizeWith(size_t n, Make make) {
    const size_t old = size();
    if (n <= old) {
      if (block_) {
        std::destroy(Items(block_) + n, Items(block_) + old);
        block_->size = static_cast<uint32_t>(n);
      }
      return;
    }
    if (n > capacity()) {
      Header* fresh = Allocate(std::max(n, 2 * capacity()));
      for (size_t i = old; i < n; ++i) make(Items(fresh) + i);
      MoveInto(fresh, old);
    } else {
      for (size_t i = old; i < n; ++i) make(Items(block_) + i);
    }
    block_->size = static_cast<uint32_t>(n);
  }
  void Release() noexcept {
    if (!block_) return;
    std::destroy_n(Items(block_), block_->size);
    ::operator delete(block_);
    block_ = nullptr;
  }

  Header* block_ = nullptr;
};

// A command's arguments: up to kInline of them inside the command itself (the code is read
// for every command a list runs or a compilation visits, and most commands have few), more in
// one heap block.
class Game_CommandArgs {
 public:
  using value_type = int32_t;
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using reference = int32_t&;
  using const_reference = const int32_t&;
  using pointer = int32_t*;
  using const_pointer = const int32_t*;
  using iterator = int32_t*;
  using const_iterator = const int32_t*;
  static constexpr size_t kInline = 6;

  Game_CommandArgs() noexcept = default;
  Game_CommandArgs(std::initializer_list<int32_t> items) { assign(items.begin(), items.end()); }
  Game_CommandArgs(const Game_CommandArgs& other) { assign(other.begin(), other.end()); }
  Game_CommandArgs(Game_CommandArgs&& other) noexcept { Take(other); }
  ~Game_CommandArgs() { Release(); }

  Game_CommandArgs& operator=(const Game_CommandArgs& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  Game_CommandArgs& operator=(Game_CommandArgs&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  Game_CommandArgs& operator=(std::initializer_list<int32_t> items) {
    assign(items.begin(), items.end());
    return *this;
  }
  Game_CommandArgs& operator=(const std::vector<int32_t>& items) {
    assign(items.begin(), items.end());
    return *this;
  }

  size_t size() const noexcept { return size_; }
  size_t capacity() const noexcept { return capacity_; }
  static constexpr size_t max_size() noexcept { return UINT16_MAX; }
  bool empty() const noexcept { return size_ == 0; }
  int32_t* data() noexcept { return OnHeap() ? Heap() : words_; }
  const int32_t* data() const noexcept { return OnHeap() ? Heap() : words_; }
  int32_t* begin() noexcept { return data(); }
  int32_t* end() noexcept { return data() + size_; }
  const int32_t* begin() const noexcept { return data(); }
  const int32_t* end() const noexcept { return data() + size_; }
  int32_t& operator[](size_t i) noexcept { return data()[i]; }
  const int32_t& operator[](size_t i) const noexcept { return data()[i]; }
  int32_t& at(size_t i) {
    if (i >= size_) throw std::out_of_range("Game_CommandArgs::at");
    return data()[i];
  }
  const int32_t& at(size_t i) const {
    if (i >= size_) throw std::out_of_range("Game_CommandArgs::at");
    return data()[i];
  }
  int32_t& front() noexcept { return data()[0]; }
  const int32_t& front() const noexcept { return data()[0]; }
  int32_t& back() noexcept { return data()[size_ - 1]; }
  const int32_t& back() const noexcept { return data()[size_ - 1]; }

  void clear() noexcept { size_ = 0; }
  void reserve(size_t n) {
    if (n > capacity_) Regrow(n);
  }
  void resize(size_t n, int32_t value = 0) {
    if (n > capacity_) Regrow(std::max(n, 2 * static_cast<size_t>(capacity_)));
    if (n > size_) std::fill(data() + size_, data() + n, value);
    size_ = static_cast<uint16_t>(n);
  }
  template <typename It>
  void assign(It first, It last) {
    const size_t n = static_cast<size_t>(std::distance(first, last));
    if (n > capacity_) {
      size_ = 0;
      Regrow(n);
    }
    std::copy(first, last, data());
    size_ = static_cast<uint16_t>(n);
  }
  void assign(std::initializer_list<int32_t> items) { assign(items.begin(), items.end()); }
  void assign(size_t n, int32_t value) {
    size_ = 0;
    resize(n, value);
  }
  // n items whose values the caller writes next (a reader fills them from the file), so
  // they are not set to 0 first; the first of them.
  int32_t* ResizeForOverwrite(size_t n) {
    if (n > capacity_) {
      size_ = 0;
      Regrow(n);
    }
    size_ = static_cast<uint16_t>(n);
    return data();
  }

  void push_back(int32_t value) {
    if (size_ == capacity_) Regrow(2 * static_cast<size_t>(capacity_));
    data()[size_++] = value;
  }
  // Inserts [first, last) (which must not lie in this list) before `at`.
  template <typename It>
  int32_t* insert(const int32_t* at, It first, It last) {
    const size_t offset = static_cast<size_t>(at - data());
    const size_t n = static_cast<size_t>(std::distance(first, last));
    const size_t total = size_ + n;
    if (total > capacity_) Regrow(std::max(total, 2 * static_cast<size_t>(capacity_)));
    int32_t* items = data();
    std::memmove(items + offset + n, items + offset, (size_ - offset) * sizeof(int32_t));
    std::copy(first, last, items + offset);
    size_ = static_cast<uint16_t>(total);
    return items + offset;
  }
  int32_t* insert(const int32_t* at, std::initializer_list<int32_t> items) {
    return insert(at, items.begin(), items.end());
  }
  int32_t* insert(const int32_t* at, int32_t value) { return insert(at, &value, &value + 1); }

  friend bool operator==(const Game_CommandArgs& a, const Game_CommandArgs& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const Game_CommandArgs& a, const std::vector<int32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  bool OnHeap() const noexcept { return capacity_ > kInline; }
  // The heap block's address lies in the inline words while the items are on the heap.
  int32_t* Heap() const noexcept {
    int32_t* p;
    std::memcpy(&p, words_, sizeof p);
    return p;
  }
  void Regrow(size_t capacity) {
    if (capacity > max_size()) throw std::length_error("Game_CommandArgs");
    int32_t* fresh = new int32_t[capacity];
    if (size_ != 0) std::memcpy(fresh, data(), size_ * sizeof(int32_t));
    Release();
    std::memcpy(words_, &fresh, sizeof fresh);
    capacity_ = static_cast<uint16_t>(capacity);
  }
  void Take(Game_CommandArgs& other) noexcept {
    std::memcpy(words_, other.words_, sizeof words_);
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.size_ = 0;
    other.capacity_ = kInline;
  }
  void Release() noexcept {
    if (OnHeap()) delete[] Heap();
    capacity_ = kInline;
  }

  int32_t words_[kInline] = {};
  uint16_t size_ = 0;
  uint16_t capacity_ = kInline;
};
static_assert(sizeof(void*) <= sizeof(int32_t) * Game_CommandArgs::kInline);
