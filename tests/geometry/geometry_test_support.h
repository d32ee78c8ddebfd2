// Geometry files for the geometry tests, and running a reader with its
// standard output and standard error captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "test_support.h"

namespace geometry_test
{
struct Output
{
    std::string out;
    std::string err;
};

inline Output Capture(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run();
    std::fflush(stdout);
    Output o;
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

// The square of the unit points 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1) as the
// closed polyline SQ bounding the type-3 surface S1.
inline const char* SquareGli()
{
    return "#POINTS\n"
           "0 0 0 0\n"
           "1 1 0 0\n"
           "2 1 1 0\n"
           "3 0 1 0\n"
           "#POLYLINE\n"
           "$NAME\n"
           "SQ\n"
           "$POINTS\n"
           "0\n"
           "1\n"
           "2\n"
           "3\n"
           "0\n"
           "#SURFACE\n"
           "$NAME\n"
           "S1\n"
           "$TYPE\n"
           "3\n"
           "$POLYLINES\n"
           "SQ\n"
           "#STOP\n";
}
}  // namespace geometry_test
