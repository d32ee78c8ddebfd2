// The surface rasters of a PRECIPITATION term: the primary variable and
// the normal flux on the upward boundary triangles of a three-dimensional
// mesh sampled onto the grid of the current value file and written as ESRI
// ASCII grids next to it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "conditions/condition_binding.h"
#include "conditions/source_term.h"
#include "control/base/step_state.h"
#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "process_test_support.h"

namespace
{
using Point = std::array<double, 3>;
using Triangle = std::array<std::array<double, 2>, 3>;
using pmx_test::ReadFile;

// The header of a grid of 4 columns and 3 rows of unit cells from (0, 0).
const std::string kHeader =
    "ncols                  4\nnrows                  3\nxllcorner            0.0\n"
    "yllcorner            0.0\ncellsize               1\nNODATA_value      -9999\n";

// A value-file of the precipitation records: N, then N pairs of a node
// and a value, little-endian.
std::string ValueFile(const std::vector<std::pair<std::int32_t, double>>& pairs)
{
    std::string bytes;
    auto put = [&bytes](std::uint64_t bits, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    };
    put(static_cast<std::uint32_t>(pairs.size()), 4);
    for (const auto& [node, value] : pairs)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        put(static_cast<std::uint32_t>(node), 4);
        put(bits, 8);
    }
    return bytes;
}

// The head and the node velocity that the tests give every node: linear in
// x and y, so that the barycentric weights reproduce them inside a face.
double Head(double x, double y)
{
    return 3.0 + 2.0 * x + 5.0 * y;
}
Point Velocity(double x, double y)
{
    return {5.0, -7.0, 1e-4 * (1.0 + x + 2.0 * y)};
}

class RasterFiles : public process_test::ProcessTest
{
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        current_time = 0.0;
        Directory("");
    }
    void TearDown() override
    {
        ProcessTest::TearDown();
        model_directory.clear();
        current_time = 0.0;
    }
    // The value files lie in this folder below the test's folder.
    void Directory(const std::string& sub)
    {
        folder_ = sub.empty() ? dir_.path() : dir_ / sub;
        std::filesystem::create_directories(folder_);
        model_directory = folder_ + "/";
    }
    std::string InFolder(const std::string& name) const { return folder_ + "/" + name; }

    // A groundwater flow on one flat prism (z 0 to 1) under each triangle,
    // each prism with nodes of its own, with the test's head and velocity
    // at every node, and its PRECIPITATION term on the unit-cell grid.
    CNQProcess& Create(const std::vector<Triangle>& tops)
    {
        std::vector<Point> nodes;
        std::vector<std::string> elements;
        for (const Triangle& t : tops)
        {
            const int first = static_cast<int>(nodes.size());
            for (double z : {0.0, 1.0})
                for (const auto& corner : t) nodes.push_back({corner[0], corner[1], z});
            std::string e = "0 pris";
            for (int k = 0; k < 6; ++k) e += " " + std::to_string(first + k);
            elements.push_back(e);
        }
        AddMesh(nodes, elements);
        return CreateOnMesh();
    }
    CNQProcess& CreateOnMesh()
    {
        AddTimeControl("GROUNDWATER_FLOW");
        CNQProcess& p = AddProcess(GROUNDWATER_FLOW);
        ConfigureAndCreate();
        const int head = p.GetNodeValueIndex("HEAD") + 1;
        const int vx = p.GetNodeValueIndex("VELOCITY_X1");
        for (std::size_t n = 0; n < p.mesh->node_list.size(); ++n)
        {
            const Mesh_Group::CNode& node = *p.mesh->node_list[n];
            const Point v = Velocity(node.x, node.y);
            p.StoreNodeValue(static_cast<long>(n), head, Head(node.x, node.y));
            for (int d = 0; d < 3; ++d) p.StoreNodeValue(static_cast<long>(n), vx + d, v[d]);
        }
        auto term = std::make_unique<CSourceTerm>();
        term->SetPcsType(GROUNDWATER_FLOW);
        term->SetPrimaryVar(HEAD);
        term->SetDisType(PRECIPITATION);
        BindToOwningProcess(*term);  // as the reader binds it
        term->direct_file_name = dir_ / "rain.lst";
        term->precipitation_header = {4, 3, 0, 0, 1, -9999};
        source_terms.push_back(std::move(term));
        ValueFileName("rain_0001.asc");
        return p;
    }
    CSourceTerm& Term() { return *source_terms.back(); }
    // The term's one value file, written (without records).
    void ValueFileName(const std::string& name)
    {
        Term().direct_times = {0.0};
        Term().direct_files = {name};
        WriteValueFile(name, {});
    }
    void WriteValueFile(const std::string& name,
                        const std::vector<std::pair<std::int32_t, double>>& pairs) const
    {
        std::ofstream(InFolder(name), std::ios::binary) << ValueFile(pairs);
    }
    std::string Write(CNQProcess& p)
    {
        testing::internal::CaptureStdout();
        p.WriteRasterFiles();
        return testing::internal::GetCapturedStdout();
    }

    // The values of a written grid, row by row from the top.
    static std::vector<std::vector<double>> Values(const std::string& path)
    {
        std::istringstream in(ReadFile(path));
        std::string line;
        for (int k = 0; k < 6; ++k) std::getline(in, line);
        std::vector<std::vector<double>> rows;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            rows.emplace_back();
            for (double v; words >> v;) rows.back().push_back(v);
        }
        return rows;
    }

    pmx_test::TempDir dir_;
    std::string folder_;
};

// The square [0, 2.2] x [0, 2.2] as two triangles: the centres of the cells
// of columns 0 and 1 in the two lower rows lie inside them.
const std::vector<Triangle> kSquare = {{{{0, 0}, {2.2, 0}, {0, 2.2}}},
                                       {{{2.2, 0}, {2.2, 2.2}, {0, 2.2}}}};

// Both files: the header, then the rows from the top edge (row 0 at y 2 to
// 3 lies above the mesh, the bottom row is the last), each value after a
// blank in its fixed width; cells beyond the mesh keep the no-data value.
// The primary variable is the head at the cell centre; the flux is 1000
// times the velocity's component along the upward normal (0, 0, 1).
TEST_F(RasterFiles, GridOfTheSquare)
{
    CNQProcess& p = Create(kSquare);
    EXPECT_EQ(Write(p), "");
    EXPECT_EQ(ReadFile(InFolder("rain_0001.pri.asc")),
              kHeader +
                  "    -9999.00    -9999.00    -9999.00    -9999.00\n"
                  "       11.50       13.50    -9999.00    -9999.00\n"
                  "        6.50        8.50    -9999.00    -9999.00\n");
    EXPECT_EQ(ReadFile(InFolder("rain_0001.flx.asc")),
              kHeader +
                  " -9999.0000 -9999.0000 -9999.0000 -9999.0000\n"
                  "    0.4500    0.5500 -9999.0000 -9999.0000\n"
                  "    0.2500    0.3500 -9999.0000 -9999.0000\n");
    // The upward faces were marked once; the centroids are the faces' own.
    EXPECT_TRUE(p.mesh->face_normals_oriented);
    int upward = 0;
    for (const auto& face : p.mesh->face_list)
        if (face->mark)
        {
            ++upward;
            EXPECT_NEAR(face->Transform()->entries[8], 1.0, 1e-15);
        }
    EXPECT_EQ(upward, 2);

    // Values of 1e7 and more stay apart from their neighbours.
    for (long n = 0; n < static_cast<long>(p.mesh->node_list.size()); ++n)
        p.StoreNodeValue(n, p.GetNodeValueIndex("HEAD") + 1, 12345678.0);
    Write(p);
    const auto rows = Values(InFolder("rain_0001.pri.asc"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (std::vector<double>{12345678.0, 12345678.0, -9999.0, -9999.0}));
}

// A face smaller than a cell, whose box holds no cell centre, gives the
// cell of its box the value at the corner its box clamps the centre to; a
// cell whose centre lies in a face keeps that face's value whichever face
// comes first.
TEST_F(RasterFiles, FacesSmallerThanACell)
{
    // The big face holds the centre (0.5, 0.5); the small one lies in the
    // same cell beside it. The lone small face in cell (column 2, bottom
    // row) clamps the centre (2.5, 0.5) onto its corner (2.4, 0.3).
    const Triangle big = {{{0, 0}, {1.2, 0}, {0, 1.2}}};
    const Triangle beside = {{{0.8, 0.8}, {0.9, 0.8}, {0.8, 0.9}}};
    const Triangle lone = {{{2.3, 0.3}, {2.4, 0.3}, {2.3, 0.4}}};
    for (const auto& tops :
         {std::vector<Triangle>{big, beside, lone}, std::vector<Triangle>{lone, beside, big}})
    {
        process_test::ResetRunState();
        CNQProcess& p = Create(tops);
        Write(p);
        const auto pri = Values(InFolder("rain_0001.pri.asc"));
        const auto flx = Values(InFolder("rain_0001.flx.asc"));
        ASSERT_EQ(pri.size(), 3u);
        EXPECT_EQ(pri[2], (std::vector<double>{Head(0.5, 0.5), -9999.0, Head(2.4, 0.3), -9999.0}));
        EXPECT_EQ(pri[1], std::vector<double>(4, -9999.0));
        EXPECT_NEAR(flx[2][0], 1000.0 * Velocity(0.5, 0.5)[2], 1e-12);
        EXPECT_NEAR(flx[2][2], 1000.0 * Velocity(2.4, 0.3)[2], 1e-12);
    }
}

// The names of the two files: the value file's name without its last two
// extensions, where a "." inside the file's own name (not at its start)
// counts; they lie next to the value file.
TEST_F(RasterFiles, FileNames)
{
    struct Case
    {
        const char* folder;
        const char* value_file;
        const char* base;  // of the two files, in the folder
    };
    const Case cases[] = {
        {"", "rain_0001.asc", "rain_0001"},
        {"model.v2", "rain_0001.asc", "rain_0001"},
        {"model.v2", "rain.2024.bin", "rain"},
        {"", "rain.a.b.c", "rain.a"},
        {"in.put", "rain", "rain"},
        {"", ".rain.asc", ".rain"},
        {"", "sub.d/rain", "sub.d/rain"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.folder) + " " + c.value_file);
        process_test::ResetRunState();
        Directory(c.folder);
        std::filesystem::create_directories(
            std::filesystem::path(InFolder(c.value_file)).parent_path());
        CNQProcess& p = Create(kSquare);
        ValueFileName(c.value_file);
        Write(p);
        for (const char* extension : {".pri.asc", ".flx.asc"})
        {
            const std::string file = InFolder(std::string(c.base) + extension);
            EXPECT_TRUE(std::filesystem::exists(file)) << file;
            std::filesystem::remove(file);
        }
    }
}

// A two-dimensional mesh loads the step's value file but writes no raster.
TEST_F(RasterFiles, TwoDimensionalMeshWritesNone)
{
    AddQuadMesh();
    CNQProcess& p = CreateOnMesh();
    WriteValueFile("rain_0001.asc", {{4, 0.5}});
    Write(p);
    ASSERT_EQ(p.st_nodes.size(), 1u);
    EXPECT_EQ(p.st_nodes[0]->msh_node_number, 4);
    EXPECT_EQ(p.st_nodes[0]->node_value, 0.5);
    EXPECT_FALSE(std::filesystem::exists(InFolder("rain_0001.pri.asc")));
    EXPECT_FALSE(std::filesystem::exists(InFolder("rain_0001.flx.asc")));
    EXPECT_TRUE(p.mesh->face_normals_oriented);
}

// A process without node velocities: the flux raster holds no-data, after
// one warning.
TEST_F(RasterFiles, NoNodeVelocities)
{
    CNQProcess& p = Create(kSquare);
    p.node_value_names[static_cast<std::size_t>(p.GetNodeValueIndex("VELOCITY_Y1"))] = "SPEED";
    EXPECT_EQ(Write(p),
              "Warning in CNQProcess::WriteRasterFiles: GROUNDWATER_FLOW has no node "
              "velocities; " +
                  InFolder("rain_0001") + ".flx.asc holds no-data only\n");
    for (const auto& row : Values(InFolder("rain_0001.flx.asc")))
        EXPECT_EQ(row, std::vector<double>(4, -9999.0));
    EXPECT_EQ(Values(InFolder("rain_0001.pri.asc"))[2][0], 6.5);
}

using RasterFilesDeathTest = RasterFiles;

TEST_F(RasterFilesDeathTest, HeadersThatGiveNoGrid)
{
    CNQProcess& p = Create(kSquare);
    const std::string text =
        "Error in CNQProcess::WriteRasterFiles: the raster header of the "
        "PRECIPITATION file " +
        (dir_ / "rain.lst") + " gives no grid (ncols ";
    const std::string needs =
        "); it needs ncols >= 1, nrows >= 1, cellsize > 0, finite values "
        "and at most 100000000 cells\n";
    const struct
    {
        std::array<double, 6> header;
        const char* shown;
    } cases[] = {
        {{0, 3, 0, 0, 1, -9999}, "0, nrows 3, cellsize 1"},
        {{4, -3, 0, 0, 1, -9999}, "4, nrows -3, cellsize 1"},
        {{4, 3, 0, 0, 0, -9999}, "4, nrows 3, cellsize 0"},
        {{4, 3, 0, 0, -1, -9999}, "4, nrows 3, cellsize -1"},
        {{20000, 5001, 0, 0, 1, -9999}, "20000, nrows 5001, cellsize 1"},
        {{4, 3, 0, 0, 1, std::nan("")}, "4, nrows 3, cellsize 1"},
    };
    for (const auto& c : cases)
    {
        Term().precipitation_header = c.header;
        PMX_EXPECT_FATAL(p.WriteRasterFiles(), text + c.shown + needs) << c.shown;
    }
}

TEST_F(RasterFilesDeathTest, FileThatCannotBeOpened)
{
    CNQProcess& p = Create(kSquare);
    std::filesystem::create_directories(InFolder("rain_0001.flx.asc"));
    PMX_EXPECT_FATAL(p.WriteRasterFiles(),
                     "Failure to open file: " + InFolder("rain_0001.flx.asc") + "\n");
}
}  // namespace

namespace
{
// A whole steady groundwater run on 16 prisms: three node layers of the
// 3 x 3 grid x, y in {0, 1.2, 2.4}, sheared so that every layer lies on
// z = z0 + 0.75 x (the upward normal of the top is (-0.6, 0, 0.8)). Every
// node but the middle one carries the linear head h = 10 + 2x + 4y + 4z,
// which the finite elements reproduce: the solution is h everywhere and
// the velocity -K grad h = -1e-4 (2, 4, 4). On the top, z = 1 + 0.75 x, so
// the raster of the head holds 14 + 5x + 4y at a cell centre and the flux
// raster 1000 v . n = -0.2.
struct ShearedBlock
{
    static double Z(double x, int layer) { return 0.5 * layer + 0.75 * x; }
    static double H(double x, double y, double z) { return 10.0 + 2.0 * x + 4.0 * y + 4.0 * z; }

    static std::string Mesh()
    {
        std::ostringstream os;
        os.precision(17);
        os << "#FEM_MSH\n$PCS_TYPE\nGROUNDWATER_FLOW\n$NODES\n27\n";
        for (int n = 0; n < 27; ++n)
        {
            const double x = 1.2 * (n % 3), y = 1.2 * (n / 3 % 3);
            os << n << " " << x << " " << y << " " << Z(x, n / 9) << "\n";
        }
        os << "$ELEMENTS\n16\n";
        int e = 0;
        for (int layer = 0; layer < 2; ++layer)
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c)
                {
                    const int n = 9 * layer + 3 * r + c;
                    for (const std::array<int, 3>& t : {std::array<int, 3>{n, n + 1, n + 3},
                                                        std::array<int, 3>{n + 1, n + 4, n + 3}})
                        os << e++ << " 0 pris " << t[0] << " " << t[1] << " " << t[2] << " "
                           << t[0] + 9 << " " << t[1] + 9 << " " << t[2] + 9 << "\n";
                }
        os << "#STOP\n";
        return os.str();
    }
    static std::string Conditions()
    {
        std::ostringstream os;
        os.precision(17);
        for (int n = 0; n < 27; ++n)
        {
            if (n == 13) continue;  // the middle node is solved for
            const double x = 1.2 * (n % 3), y = 1.2 * (n / 3 % 3);
            os << "#BOUNDARY_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  "
                  "HEAD\n"
                  " $DIS_TYPE\n  CONSTANT "
               << H(x, y, Z(x, n / 9)) << "\n $MSH_TYPE\n  NODE " << n << "\n";
        }
        os << "#STOP\n";
        return os.str();
    }
};

TEST(RasterRun, SteadyFlowOnPrisms)
{
    pmx_test::TempDir top;
    const std::string dir = top / "model.v2";
    std::filesystem::create_directories(dir);
    auto write = [&dir](const std::string& name, const std::string& text)
    { std::ofstream(dir + "/" + name, std::ios::binary) << text; };
    write("m.pcs", "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIM_TYPE\nSTEADY\n#STOP\n");
    write("m.msh", ShearedBlock::Mesh());
    write("m.bc", ShearedBlock::Conditions());
    write("m.mmp",
          "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n3\n$POROSITY\n1 0.25\n$STORAGE\n"
          "1 0.0\n$PERMEABILITY_TENSOR\nISOTROPIC 1e-4\n#STOP\n");
    write("m.num",
          "#NUMERICS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$LINEAR_SOLVER\n2 1 1e-16 1000 1.0 1 2\n"
          "#STOP\n");
    write("m.tim",
          "#TIME_STEPPING\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIME_START\n0\n$TIME_END\n2\n"
          "$TIME_STEPS\n2 1.0\n#STOP\n");
    write("m.st",
          "#SOURCE_TERM\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
          " $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  PRECIPITATION rain.lst\n#STOP\n");
    // Step 1 (t = 1) takes the first file, step 2 (t = 2) the second.
    write("rain.lst",
          "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n"
          "0 rain_0001.asc\n1.5 rain_0002.asc\n");
    write("rain_0001.asc", ValueFile({}));
    write("rain_0002.asc", ValueFile({}));

    const ProgramResult run = pmx_test::RunPmxProgram({"m"}, "", dir);
    ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;

    // Written at the start of step 1: the initial head 0 and no velocity
    // yet; at the start of step 2: the solution of step 1.
    for (const char* name : {"rain_0001.pri.asc", "rain_0001.flx.asc"})
    {
        const std::string text = ReadFile(dir + "/" + name);
        ASSERT_EQ(text.substr(0, kHeader.size()), kHeader) << name;
    }
    EXPECT_EQ(ReadFile(dir + "/rain_0001.pri.asc").substr(kHeader.size()),
              "    -9999.00    -9999.00    -9999.00    -9999.00\n"
              "        0.00        0.00    -9999.00    -9999.00\n"
              "        0.00        0.00    -9999.00    -9999.00\n");
    EXPECT_EQ(ReadFile(dir + "/rain_0002.pri.asc").substr(kHeader.size()),
              "    -9999.00    -9999.00    -9999.00    -9999.00\n"
              "       22.50       27.50    -9999.00    -9999.00\n"
              "       18.50       23.50    -9999.00    -9999.00\n");
    EXPECT_EQ(ReadFile(dir + "/rain_0002.flx.asc").substr(kHeader.size()),
              " -9999.0000 -9999.0000 -9999.0000 -9999.0000\n"
              "   -0.2000   -0.2000 -9999.0000 -9999.0000\n"
              "   -0.2000   -0.2000 -9999.0000 -9999.0000\n");

    // A GIS reader of the grid finds each value at its cell's coordinates.
    std::vector<std::string> args = {std::string(PMX_TEST_DATA) + "/../processes/check_raster.py",
                                     dir + "/rain_0002.pri.asc"};
    for (double y : {0.5, 1.5, 2.5})
        for (double x : {0.5, 1.5, 2.5, 3.5})
        {
            const bool inside = x < 2.4 && y < 2.4;
            args.insert(args.end(), {std::to_string(x), std::to_string(y),
                                     inside ? std::to_string(14.0 + 5.0 * x + 4.0 * y) : "nodata"});
        }
    ProgramOptions options;
    options.capture = true;
    const ProgramResult check = RunProgram("/usr/bin/python3", args, options);
    EXPECT_EQ(check.exit_code, 0) << check.output << check.errors;
}
}  // namespace
