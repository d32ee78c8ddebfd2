// The mesh file of the unit cube split into n^3 hexahedra, written for the
// benchmarks that read it.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace bench_mesh
{
// Writes base + ".msh" in the own format and returns the base path (a
// temporary file of this process). distortion moves the inner nodes by up to
// that fraction of the spacing, so that no Jacobian is constant.
inline std::string WriteStructuredHexMesh(int n, double distortion = 0.0)
{
    const std::string base =
        (std::filesystem::temp_directory_path() /
         ("pmx_bench_hex_" + std::to_string(n) + "_" + std::to_string(getpid())))
            .string();
    std::FILE* f = std::fopen((base + ".msh").c_str(), "w");
    const long m = n + 1;
    std::fprintf(f, "#FEM_MSH\n$PCS_TYPE\nGROUNDWATER_FLOW\n$NODES\n%ld\n", m * m * m);
    const double h = 1.0 / n;
    long id = 0;
    for (long k = 0; k < m; ++k)
        for (long j = 0; j < m; ++j)
            for (long i = 0; i < m; ++i)
            {
                const bool inner = i > 0 && j > 0 && k > 0 && i < n && j < n && k < n;
                const double d = inner ? distortion * h * std::sin(1.7 * i + 2.3 * j + 3.1 * k) : 0.0;
                std::fprintf(f, "%ld %.12g %.12g %.12g\n", id++, i * h + d, j * h - d,
                             k * h + 0.5 * d);
            }
    std::fprintf(f, "$ELEMENTS\n%ld\n", static_cast<long>(n) * n * n);
    auto node = [m](long i, long j, long k) { return i + m * (j + m * k); };
    id = 0;
    for (long k = 0; k < n; ++k)
        for (long j = 0; j < n; ++j)
            for (long i = 0; i < n; ++i)
                std::fprintf(f, "%ld 0 hex %ld %ld %ld %ld %ld %ld %ld %ld\n", id++, node(i, j, k),
                             node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                             node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                             node(i, j + 1, k + 1));
    std::fprintf(f, "#STOP\n");
    std::fclose(f);
    return base;
}
}  // namespace bench_mesh
