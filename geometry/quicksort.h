// Quicksorts that move a companion array along with the sorted one.
//
// All sort the positions begin <= k < end in place, recursively on the left
// part and iteratively on the right. The partition takes the first element
// as pivot, moves the elements that belong left of it (see each sort) to the
// front and puts the pivot between the two parts. The sorts are not stable.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/geo_point.h"

// The quicksort over values with a companion array; belongs_left(element,
// pivot) tells on which side of the pivot an element goes.
template <typename T, typename C, typename BelongsLeft>
void quicksortWithCompanion(std::vector<T>& values, std::size_t begin, std::size_t end,
                            std::vector<C>& companion, BelongsLeft belongs_left)
{
    while (begin < end)
    {
        std::size_t j = begin + 1;
        std::size_t i = end - 1;
        const T& pivot = values[begin];  // stays in place until the last swap
        for (;;)
        {
            while (j < end && belongs_left(values[j], pivot)) ++j;
            while (i > begin && !belongs_left(values[i], pivot)) --i;
            if (j >= i) break;
            std::swap(values[i], values[j]);
            std::swap(companion[i], companion[j]);
        }
        std::swap(values[begin], values[i]);
        std::swap(companion[begin], companion[i]);
        quicksortWithCompanion(values, begin, i, companion, belongs_left);
        begin = i + 1;
    }
}

// Sorts point pointers by pointLexLess, swapping the permutation along.
inline void quicksortPointsWithPermutation(GEOLIB::PointVector& points, std::size_t begin,
                                           std::size_t end, std::vector<std::size_t>& perm)
{
    quicksortWithCompanion(
        points, begin, end, perm,
        [](const std::unique_ptr<GEOLIB::Point>& a, const std::unique_ptr<GEOLIB::Point>& b)
        { return GEOLIB::pointLexLess(*a, *b); });
}

// Sorts ids ascending (an element goes left when it is <= the pivot),
// swapping the points along.
inline void quicksortIdsWithPoints(std::vector<std::size_t>& ids, std::size_t begin,
                                   std::size_t end, GEOLIB::PointVector& points)
{
    quicksortWithCompanion(ids, begin, end, points,
                           [](std::size_t a, std::size_t b) { return a <= b; });
}

// Sorts values ascending (<= the pivot goes left), swapping the companion.
inline void quicksortWithPermutation(std::vector<std::size_t>& values, std::size_t begin,
                                     std::size_t end, std::vector<std::size_t>& companion)
{
    quicksortWithCompanion(values, begin, end, companion,
                           [](std::size_t a, std::size_t b) { return a <= b; });
}
