// Fixed-size arrays of the mesh entities and the element code: node and edge
// lists, neighbour pointers, node positions. A `vec` is sized on construction
// and resized only on request; resizing discards the contents. A vector of
// pointers owns only the pointer array, never the objects pointed to.
#pragma once

#include <cassert>
#include <new>
#include <ostream>
#include <type_traits>
#include <vector>

namespace Math_Group
{
template <typename T>
class vec
{
    static_assert(!std::is_same<T, bool>::value, "vec<bool> cannot hand out entry pointers");

public:
    // n entries, value-initialised (0, null).
    explicit vec(int n = 0) { Reallocate(n); }

    // n new value-initialised entries in place of the old ones.
    void Reallocate(int n)
    {
        if (n < 0) throw std::bad_alloc();
        items = std::vector<T>(static_cast<std::size_t>(n), T());
    }

    int Size() const { return static_cast<int>(items.size()); }

    // Entry i; the index is checked in debug builds only.
    T& operator[](int i)
    {
        assert(i >= 0 && i < Size());
        return items[i];
    }
    const T& operator[](int i) const
    {
        assert(i >= 0 && i < Size());
        return items[i];
    }
    T* At(int i) { return &(*this)[i]; }
    const T* At(int i) const { return &(*this)[i]; }

    T* begin() { return items.data(); }
    T* end() { return items.data() + items.size(); }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + items.size(); }

    // items[i] = other[i] for every entry that both vectors have.
    void CopyFrom(const vec& other)
    {
        assert(other.Size() >= Size());
        const int n = other.Size() < Size() ? other.Size() : Size();
        for (int i = 0; i < n; ++i) items[i] = other.items[i];
    }

    void Fill(const T& value)
    {
        for (T& item : items) item = value;
    }

    // Every entry followed by two blanks, then an end of line.
    void Print(std::ostream& os) const
    {
        for (const T& item : items) os << item << "  ";
        os << '\n';
    }

private:
    std::vector<T> items;
};

}  // namespace Math_Group
