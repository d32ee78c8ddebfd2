// The legacy VTK writer: file names, the layout, vector triples, the gas
// saturation, element values, medium properties and what it refuses.
#include "output/legacy_vtk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "output/output_test_support.h"

namespace
{
using namespace output_test;

// A unit quadrilateral and a triangle beside it.
const std::vector<Point> kNodes = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
// The last number of an element is its material group: 0 for the quadrilateral and 1 for the
// triangle. Tests that need medium data must therefore hold two media, or expect group 1 to have
// none.
const std::vector<ElementSpec> kElements = {{MshElemType::QUAD, {0, 1, 2, 3}, 0},
                                            {MshElemType::TRI, {1, 4, 2}, 1}};

// Each test starts from one mesh, one liquid flow with known values and one output request. A test
// changes the request's name lists or the global lists, calls Write and compares the text of the
// file with values computed by the same NodeValue and ElementValue that describe the filled
// columns.
class LegacyVtk : public OutputTest
{
protected:
    // A liquid flow: PRESSURE1 (columns 0, 1), HEAD (2), FLUX (3),
    // VELOCITY1_X..Z (4..6), VELOCITY_X1..Z1 (7..9); element values
    // CONDUCTIVITY (0, 1) and STORAGE (2, 3).
    void SetUp() override
    {
        OutputTest::SetUp();
        all_meshes.push_back(MakeMesh(kNodes, kElements));
        // The 5 and 2 are the mesh's node and element counts and must follow kNodes and kElements.
        // The process is held by the global list; flow only points to it.
        flow = &AddProcess(LIQUID_FLOW, {"PRESSURE1"},
                           {"HEAD", "FLUX", "VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z",
                            "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"},
                           {"CONDUCTIVITY", "STORAGE"}, 5, 2);
        // The 0 marks the values as those of this process: the tests get them back as NodeValue(0,
        // column, node) and ElementValue(0, column, element). Further processes are filled under
        // other numbers so that a value taken from the wrong process shows.
        FillValues(*flow, 0);
        // The process type enters the file name and is what the mesh is looked up by.
        output.SetPcsType(LIQUID_FLOW);
        output.file_base_name = dir / "run";
    }

    // Writes step 5 at the time and answers the file (empty when none).
    std::string Write(double time = 0.1)
    {
        // A new interface is made at every call, so changes a test makes to the name lists, the
        // mesh list or the base name between two calls take effect.
        LegacyVtkInterface legacy(nullptr, output.nod_value_names, output.ele_value_names,
                                  output.mmp_value_names, output.msh_type_name, &output);
        legacy.WriteVTKNodes(5, time, output.file_base_name);
        const std::string path = legacy.FileName(5, output.file_base_name);
        // The path is the same at every call with the same base name. A file left by an earlier
        // call would be read again if a later one wrote nothing, so a test of a refusal must not
        // write successfully before it.
        return std::filesystem::exists(path) ? pmx_test::ReadFile(path) : std::string();
    }
    // The part of the file from the line that begins with the text.
    static std::string From(const std::string& text, const std::string& line)
    {
        // This takes the first occurrence, so the text searched for must not appear earlier in the
        // file. The check for npos is needed because substr would throw on it; a missing line thus
        // gives an empty string and a readable failure.
        const std::size_t at = text.find(line);
        return at == std::string::npos ? std::string() : text.substr(at);
    }

    pmx_test::TempDir dir;
    CNQProcess* flow = nullptr;
    COutput output;
};

TEST_F(LegacyVtk, FileNames)
{
    // The mesh type name is empty, so the mesh can only come from the request's process type.
    LegacyVtkInterface flow_file(nullptr, {}, {}, {}, "", &output);
    EXPECT_EQ(flow_file.mesh, all_meshes.front().get());
    EXPECT_EQ(flow_file.FileName(5, "out/run"), "out/run_LIQUID_FLOW5.vtk");
    // A request without a process type still has a type name, INVALID_PROCESS, but that name must
    // not get into the file name: step 5 gives run5.vtk.
    COutput untyped;
    LegacyVtkInterface plain(nullptr, {}, {}, {}, "", &untyped);
    EXPECT_EQ(plain.pcs_type_name, "INVALID_PROCESS");
    EXPECT_EQ(plain.FileName(5, "out/run"), "out/run5.vtk");
}

TEST_F(LegacyVtk, Layout)
{
    output.nod_value_names = {"PRESSURE1"};
    std::string points, pressure;
    for (long n = 0; n < 5; ++n)
    {
        points += Sci(kNodes[n][0]) + " " + Sci(kNodes[n][1]) + " " + Sci(kNodes[n][2]) + "\n";
        // PRESSURE1 is a primary variable with two columns, the old level in 0 and the new one in
        // 1.
        pressure += Sci(NodeValue(0, 1, n)) + "\n";  // the new level
    }
    // One medium and no element or medium names: no cell data.
    medium_properties.push_back(std::make_unique<CMediumProperties>());
    // The whole file is compared, so blank lines and the order of the sections count. In "CELLS 2
    // 9" the 9 is the number of integers that follow: 1 + 4 for the quadrilateral and 1 + 3 for
    // the triangle. The cell types 9 and 5 are VTK's codes for a quadrilateral and a triangle.
    EXPECT_EQ(Write(0.1),
              "# vtk DataFile Version 3.0\n"
              "Unstructured Grid from Tolvane\n"
              "ASCII\n"
              "DATASET UNSTRUCTURED_GRID\n"
              "FIELD TimesAndCycles 2\n"
              "TIME 1 1 double\n"
              "1.000000000000e-01\n"
              "CYLCE 1 1 long\n"
              "5\n"
              "POINTS 5 double\n" +
                  points +
                  "CELLS 2 9\n"
                  "4 0 1 2 3\n"
                  "3 1 4 2\n"
                  "\n"
                  "CELL_TYPES 2\n"
                  "9\n"
                  "5\n"
                  "\n"
                  "POINT_DATA 5\n"
                  "SCALARS PRESSURE1 double 1\n"
                  "LOOKUP_TABLE default\n" +
                  pressure);
}

TEST_F(LegacyVtk, ScalarsAndVectors)
{
    AddProcess(DEFORMATION, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1"}, {}, {}, 5,
               2);
    // Number 1 keeps the displacements apart from the flow's values, which were filled under 0.
    FillValues(*process_list.back(), 1);
    // The list mixes scalars with three vector triples in both spellings, the axis letter at the
    // end and the axis letter before the phase number. NOT_HELD belongs to no process and has to
    // be passed over without disturbing HEAD after it.
    output.nod_value_names = {"FLUX",
                              "VELOCITY1_X",
                              "VELOCITY1_Y",
                              "VELOCITY1_Z",
                              "DISPLACEMENT_X1",
                              "DISPLACEMENT_Y1",
                              "DISPLACEMENT_Z1",
                              "VELOCITY_X1",
                              "VELOCITY_Y1",
                              "VELOCITY_Z1",
                              "NOT_HELD",
                              "HEAD"};
    const std::string text = Write();
    std::vector<std::string> headers;
    // This walks from newline to newline, starting at the point data. The step past the newline is
    // what moves the search on; without it find would return the same position forever. After the
    // last newline the position equals the text's length, which compare still accepts. Without any
    // POINT_DATA the loop does not run and the list stays empty.
    for (std::size_t at = text.find("POINT_DATA"); (at = text.find('\n', at)) != std::string::npos;)
    {
        ++at;
        if (text.compare(at, 8, "SCALARS ") == 0 || text.compare(at, 8, "VECTORS ") == 0)
            headers.push_back(text.substr(at, text.find('\n', at) - at));
    }
    // Twelve names give five headers: each triple becomes one vector under the name of its x
    // component with the axis cut out. VELOCITY1_X gives VELOCITY1 and DISPLACEMENT_X1 gives
    // DISPLACEMENT1, while VELOCITY_X1 gives VELOCITY_ without its number.
    EXPECT_EQ(headers,
              (std::vector<std::string>{"SCALARS FLUX double 1", "VECTORS VELOCITY1 double",
                                        "VECTORS DISPLACEMENT1 double", "VECTORS VELOCITY_ double",
                                        "SCALARS HEAD double 1"}));
    // Three different components per node; displacements at their new level.
    EXPECT_NE(text.find("VECTORS VELOCITY1 double\n" + Sci(NodeValue(0, 4, 0)) + " " +
                        Sci(NodeValue(0, 5, 0)) + " " + Sci(NodeValue(0, 6, 0)) + "\n"),
              std::string::npos);
    // The displacements are primary variables with two columns each, so the new levels of x, y and
    // z are in columns 1, 3 and 5.
    EXPECT_NE(text.find("VECTORS DISPLACEMENT1 double\n" + Sci(NodeValue(1, 1, 0)) + " " +
                        Sci(NodeValue(1, 3, 0)) + " " + Sci(NodeValue(1, 5, 0)) + "\n"),
              std::string::npos);
}

TEST_F(LegacyVtk, VelocitiesOfTwoPhasesHaveNamesOfTheirOwn)
{
    // This second process has no primary variables, so its velocities start at column 0, whereas
    // those of the first phase start at column 7 of the flow.
    AddProcess(LIQUID_FLOW, {}, {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"}, {}, 5, 2);
    FillValues(*process_list.back(), 3);
    output.nod_value_names = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1",
                              "VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"};
    const std::string text = Write();
    // The first phase keeps the name without a number and the second gets VELOCITY_2. Under one
    // name the two arrays could not be told apart in the file.
    EXPECT_NE(text.find("VECTORS VELOCITY_ double\n" + Sci(NodeValue(0, 7, 0)) + " "),
              std::string::npos);
    EXPECT_NE(text.find("VECTORS VELOCITY_2 double\n" + Sci(NodeValue(3, 0, 0)) + " " +
                        Sci(NodeValue(3, 1, 0)) + " " + Sci(NodeValue(3, 2, 0)) + "\n"),
              std::string::npos)
        << text;
}

TEST_F(LegacyVtk, GasSaturationOfTwoPhaseFlow)
{
    // PRESSURE2 takes columns 0 and 1 and SATURATION1 columns 2 and 3, which is why the expected
    // values read column 3.
    CNQProcess& two_phase = AddProcess(TWO_PHASE_FLOW, {"PRESSURE2", "SATURATION1"}, {}, {}, 5, 2);
    two_phase.type_code = 1212;
    FillValues(two_phase, 2);
    // Only the pressure is asked for; the gas saturation is added because of the type code.
    output.nod_value_names = {"PRESSURE2"};
    std::string expected = "SCALARS SATURATION2 double 1\nLOOKUP_TABLE default\n";
    for (long n = 0; n < 5; ++n)
        expected += Sci(1.0 - NodeValue(2, 3, n)) + "\n";  // S2 = 1 - S1, new level of S1
    // The comparison runs to the end of the file, so the saturation must also be the last thing
    // written.
    EXPECT_EQ(From(Write(), "SCALARS SATURATION2"), expected);

    // Not for other type codes.
    two_phase.type_code = 1;
    // The same file is written a second time. The check holds only if it is started anew, since
    // the first text contained the saturation.
    EXPECT_EQ(Write().find("SATURATION2"), std::string::npos);
}

TEST_F(LegacyVtk, ElementValuesMediaAndMaterialGroups)
{
    // A medium's index is the material group it serves. The second medium has doubled
    // permeabilities and a porosity of 0.35, so a mix-up of the groups would show in the values.
    for (int m = 0; m < 2; ++m)
    {
        medium_properties.push_back(std::make_unique<CMediumProperties>());
        CMediumProperties& medium = *medium_properties.back();
        medium.geo_dimension = 3;
        medium.permeability_tensor_type = 1;
        medium.permeability_tensor = {1e-12 * (m + 1), 2e-12 * (m + 1), 3e-12 * (m + 1)};
        medium.porosity_model = 1;
        medium.porosity = 0.25 + 0.1 * m;
    }
    // PERMEABILITY is listed among the element values but comes from the media, as a vector;
    // NOT_HELD is left out.
    output.ele_value_names = {"STORAGE", "PERMEABILITY", "NOT_HELD"};
    output.mmp_value_names = {"POROSITY"};
    // STORAGE has columns 2 and 3, and column 2 is the one written. The material groups come last
    // without being asked for; they are written here with two media, and not in the cases with
    // one.
    EXPECT_EQ(From(Write(), "CELL_DATA"),
              "CELL_DATA 2\n"
              "SCALARS STORAGE double 1\n"
              "LOOKUP_TABLE default\n" +
                  Sci(ElementValue(0, 2, 0)) + "\n" + Sci(ElementValue(0, 2, 1)) +
                  "\n"
                  "VECTORS permeability double \n" +
                  Sci(1e-12) + " " + Sci(2e-12) + " " + Sci(3e-12) + " \n" + Sci(2e-12) + " " +
                  Sci(4e-12) + " " + Sci(6e-12) +
                  " \n"
                  "SCALARS POROSITY double 1\n"
                  "LOOKUP_TABLE default\n" +
                  Sci(0.25) + "\n" + Sci(0.35) +
                  "\n"
                  "SCALARS MatGroup int 1\n"
                  "LOOKUP_TABLE default\n"
                  "0\n"
                  "1\n");

    // A medium property other than the porosity is written as 0, with a
    // message per element.
    output.ele_value_names.clear();
    output.mmp_value_names = {"TORTUOSITY"};
    // One medium is left, although element 1 has group 1. Both elements still get a 0, and the
    // list of material groups disappears.
    medium_properties.pop_back();
    testing::internal::CaptureStdout();
    const std::string text = Write();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "COutput::WriteVTKValues: no MMP values specified\n"
              "COutput::WriteVTKValues: no MMP values specified\n");
    EXPECT_EQ(From(text, "CELL_DATA"),
              "CELL_DATA 2\nSCALARS TORTUOSITY double 1\nLOOKUP_TABLE default\n" + Sci(0.0) + "\n" +
                  Sci(0.0) + "\n");
}

TEST_F(LegacyVtk, WhatIsRefused)
{
    // No mesh of the process type.
    MSHDestroyAll();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Write(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in LegacyVtkInterface::WriteVTKNodes - no MSH data\n");

    // An element type without a VTK cell: nothing is written.
    all_meshes.push_back(MakeMesh(kNodes, kElements));
    // Only the second element is made invalid, so the valid first one must not lead to a partly
    // written file.
    all_meshes.back()->element_list[1]->type = MshElemType::INVALID;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Write(), "");
    // This message goes to standard error, unlike the warnings around it, so it has to be captured
    // there.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "COutput::WriteVTKElementData MshElemType not handled\n");
    // The type is restored because the cases below would otherwise stop at this element instead of
    // reaching their own error.
    all_meshes.back()->element_list[1]->type = MshElemType::TRI;

    // A file that cannot be opened.
    output.file_base_name = dir / "none/run";
    // The directory "none" does not exist in the temporary directory, so opening the file fails.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Write(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not open file for writing: " + (dir / "none/run_LIQUID_FLOW5.vtk") + "\n");

    // The permeability of an element whose material group has no medium.
    output.file_base_name = dir / "run";
    output.ele_value_names = {"PERMEABILITY"};
    // The medium serves group 0 only. Element 0 is fine and element 1, of group 1, causes the
    // refusal.
    medium_properties.push_back(std::make_unique<CMediumProperties>());
    testing::internal::CaptureStdout();
    EXPECT_EQ(Write(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in LegacyVtkInterface::WriteVTKNodes - no MMP data for material group 1\n");

    // Element velocities without the elements' Gauss-point velocities.
    output.ele_value_names = {"VELOCITY"};
    // This is a fatal error and not a warning, and element 0 is already the one named because no
    // element was given velocities.
    PMX_EXPECT_FATAL(Write(), "Error in LegacyVtkInterface::WriteVTKValues: element 0 has no "
                              "Gauss-point velocities");
}

TEST_F(LegacyVtk, ElementVelocitiesByCoordinateCode)
{
    // The velocity of the first Gauss point, its rows turned into x, y, z
    // by the mesh's coordinate code; a plane in x and y has no z velocity.
    SetElementVelocities(*all_meshes.front(), [](long e) { return Point{1.0 + e, 4.0, 5.0}; });
    output.ele_value_names = {"VELOCITY"};
    struct Case
    {
        int code;
        // These are the x, y and z values expected in the file, not the stored rows.
        Point first, second;  // the two elements' rows
    };
    // The stored rows are (1, 4, 5) for element 0 and (2, 4, 5) for element 1. Code 11 puts the
    // first row into y and the second into x, giving (4, 1, 5); code 12 exchanges the first and
    // third, giving (5, 4, 1); code 22 exchanges the second and third, giving (1, 5, 4). Code 21
    // sets z to 0, and codes 32 and 10 leave the rows as they are.
    const Case cases[] = {{11, {4, 1, 5}, {4, 2, 5}}, {12, {5, 4, 1}, {5, 4, 2}},
                          {21, {1, 4, 0}, {2, 4, 0}}, {22, {1, 5, 4}, {2, 5, 4}},
                          {32, {1, 4, 5}, {2, 4, 5}}, {10, {1, 4, 5}, {2, 4, 5}}};
    auto row = [](const Point& v) { return Sci(v[0]) + " " + Sci(v[1]) + " " + Sci(v[2]) + " \n"; };
    for (const Case& c : cases)
    {
        // The stored velocities stay the same for all cases; only the code changes, so the turning
        // has to happen while writing.
        all_meshes.front()->coordinate_code = c.code;
        EXPECT_EQ(From(Write(), "VECTORS velocity double"),
                  "VECTORS velocity double \n" + row(c.first) + row(c.second))
            << c.code;
    }
}
}  // namespace
