// A growable array of a trivially copyable type in one block of memory that
// gives memory back when it shrinks: the pools of the sparse lines, which are
// packed in place after an assembly and would otherwise keep (std::vector)
// or copy (shrink_to_fit) the room of the unpacked lines.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class PoolArray
{
    static_assert(std::is_trivially_copyable_v<T>, "the pool moves its entries as bytes");

public:
    PoolArray() = default;
    PoolArray(const PoolArray& other) { *this = other; }
    PoolArray(PoolArray&& other) noexcept { Swap(other); }
    PoolArray& operator=(const PoolArray& other)
    {
        if (this == &other) return *this;
        Reallocate(other.size_);
        size_ = other.size_;
        if (size_) std::memcpy(data_, other.data_, size_ * sizeof(T));
        return *this;
    }
    PoolArray& operator=(PoolArray&& other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~PoolArray() { std::free(data_); }

    // n entries; new ones take the fill value. Grows the room at least
    // twofold (throws std::bad_alloc when memory runs out); a smaller n
    // keeps the room (ShrinkToFit gives it back).
    void resize(std::size_t n, T fill = T())
    {
        if (n > capacity_) Reallocate(n > 2 * capacity_ ? n : 2 * capacity_);
        for (std::size_t i = size_; i < n; ++i) data_[i] = fill;
        size_ = n;
    }
    // The room beyond the entries back to the memory system, without a copy
    // where the system can shrink the block in place.
    void ShrinkToFit()
    {
        if (capacity_ > size_) Reallocate(size_);
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

private:
    void Swap(PoolArray& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    void Reallocate(std::size_t capacity)
    {
        if (capacity == 0)
        {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
            return;
        }
        if (capacity > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* block = std::realloc(data_, capacity * sizeof(T));
        if (!block) throw std::bad_alloc();
        data_ = static_cast<T*>(block);
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
