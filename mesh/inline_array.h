// A vector of a trivially copyable type whose first N entries live inside
// the object: the per-element lists of the mesh (node numbers and objects,
// edges, orientations, neighbours) hold a handful of entries for linear
// elements and need no heap block for them; longer lists (the nodes of
// quadratic elements) move to the heap.
//
// The interface is the part of std::vector the mesh code uses, and the
// array compares equal to a std::vector with the same entries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

template <class T, int N>
class InlineArray
{
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved as bytes");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    InlineArray() = default;
    InlineArray(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    InlineArray(const std::vector<T>& values) { assign(values.begin(), values.end()); }
    InlineArray(const InlineArray& other) { assign(other.begin(), other.end()); }
    InlineArray& operator=(const InlineArray& other)
    {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    // (From a vector of another arithmetic type too: the orientation signs
    // kept as bytes take the lists of ints the mesh code builds.)
    template <class U>
    InlineArray& operator=(const std::vector<U>& values)
    {
        assign(values.begin(), values.end());
        return *this;
    }
    InlineArray& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }
    ~InlineArray()
    {
        if (OnHeap()) std::free(heap_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return OnHeap() ? heap_ : inline_; }
    const T* data() const { return OnHeap() ? heap_ : inline_; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T& operator[](std::size_t k) { return data()[k]; }
    const T& operator[](std::size_t k) const { return data()[k]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    void clear() { size_ = 0; }
    // n entries; new ones take the fill value.
    void resize(std::size_t n, T fill = T())
    {
        Reserve(n);
        T* d = data();
        for (std::size_t k = size_; k < n; ++k) d[k] = fill;
        size_ = static_cast<uint32_t>(n);
    }
    void assign(std::size_t n, T value)
    {
        clear();
        resize(n, value);
    }
    // The entries of [first, last), which may lie in this array.
    template <class Iterator, class = typename std::iterator_traits<Iterator>::iterator_category>
    void assign(Iterator first, Iterator last)
    {
        const std::size_t n = static_cast<std::size_t>(std::distance(first, last));
        if (n > capacity_)
        {
            const std::size_t room =
                std::max<std::size_t>(n, 2 * static_cast<std::size_t>(capacity_));
            T* block = Allocate(room);
            std::copy(first, last, block);
            if (OnHeap()) std::free(heap_);
            heap_ = block;
            capacity_ = static_cast<uint32_t>(room);
        }
        else
            std::copy(first, last, data());  // forward: a source inside starts at or after data()
        size_ = static_cast<uint32_t>(n);
    }
    void push_back(T value)
    {
        Reserve(static_cast<std::size_t>(size_) + 1);
        data()[size_++] = value;
    }

    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

    friend bool operator==(const InlineArray& a, const InlineArray& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator!=(const InlineArray& a, const InlineArray& b) { return !(a == b); }
    template <class U>
    friend bool operator==(const InlineArray& a, const std::vector<U>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    template <class U>
    friend bool operator==(const std::vector<U>& b, const InlineArray& a)
    {
        return a == b;
    }
    template <class U>
    friend bool operator!=(const InlineArray& a, const std::vector<U>& b)
    {
        return !(a == b);
    }

private:
    bool OnHeap() const { return capacity_ > N; }
    static T* Allocate(std::size_t room)
    {
        T* block = static_cast<T*>(std::malloc(room * sizeof(T)));
        if (!block) throw std::bad_alloc();
        return block;
    }
    // Room for n entries, the entries kept.
    void Reserve(std::size_t n)
    {
        if (n <= capacity_) return;
        const std::size_t room = std::max<std::size_t>(n, 2 * static_cast<std::size_t>(capacity_));
        T* block = Allocate(room);
        std::copy(begin(), end(), block);
        if (OnHeap()) std::free(heap_);
        heap_ = block;
        capacity_ = static_cast<uint32_t>(room);
    }

    union
    {
        T inline_[N] = {};
        T* heap_;
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = N;
};
