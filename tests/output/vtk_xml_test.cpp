// The VTK XML writer: file names, the collection file, the .vtu layout in
// ASCII and appended mode, and which arrays a request writes.
#include "output/vtk_xml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "output/output_test_support.h"

namespace
{
using namespace output_test;

// Two unit quadrilaterals side by side, material groups 0 and 1.
const std::vector<Point> kQuadNodes = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                       {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
// Nodes run around each element, so its list is also the connectivity the writer has to print.
// Nodes 1 and 4 belong to both elements: six points serve two cells.
const std::vector<ElementSpec> kQuads = {{MshElemType::QUAD, {0, 1, 4, 3}, 0},
                                         {MshElemType::QUAD, {1, 2, 5, 4}, 1}};

// Fixture that holds one filled model and one writer. SetUp prepares the process, the mesh and the
// request; a test then adjusts the name lists, the media or the process type and calls Write,
// whose answer it compares as text. Tests that need another mesh point output.mesh at their own.
class VtkXml : public OutputTest
{
protected:
    // A groundwater flow on the two quadrilaterals: HEAD (columns 0, 1),
    // VELOCITY_X1..Z1 (2..4), FLUX (5); element value CONDUCTIVITY (0, 1).
    void SetUp() override
    {
        OutputTest::SetUp();
        mesh = MakeMesh(kQuadNodes, kQuads);
        // HEAD is a primary variable and takes two columns, old and new level, so the secondary
        // names start at column 2. The last two numbers match the six nodes and two elements
        // filled below.
        flow = &AddProcess(GROUNDWATER_FLOW, {"HEAD"},
                           {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1", "FLUX"}, {"CONDUCTIVITY"},
                           6, 2);
        for (long n = 0; n < 6; ++n)
        {
            // HEAD never takes the value -1.0 at the new level, so reading the wrong column would
            // show up in the file.
            flow->StoreNodeValue(n, 0, -1.0);  // the old level is not written
            flow->StoreNodeValue(n, 1, n + 0.5);
            // The three components use different factors and signs, so swapped or shifted
            // components change the text. Node 2, for example, gets (0.5, -1.0, 4.0).
            flow->StoreNodeValue(n, 2, 0.25 * n);
            flow->StoreNodeValue(n, 3, -0.5 * n);
            flow->StoreNodeValue(n, 4, 2.0 * n);
            flow->StoreNodeValue(n, 5, 8.0 + n);
        }
        flow->StoreElementValue(0, 0, 3.5);
        flow->StoreElementValue(1, 0, 4.5);
        output.SetPcsType(GROUNDWATER_FLOW);
        // The request only borrows the mesh through a raw pointer. The fixture keeps ownership,
        // and a test that swaps in a local mesh must keep it alive until its last Write.
        output.mesh = mesh.get();
        // A whole number shows the difference between the two modes: the ASCII file prints
        // 1.500000000000e+01, the appended one 15.
        output.output_time = 15.0;
    }

    // Writes the request at step 5 and answers the file.
    std::string Write(bool appended = false)
    {
        // This has to come first, because it sets the base name that StepFileName extends and the
        // mode in which the grid file is written.
        vtk.InitCollection(dir / "run", "GROUNDWATER_FLOW", appended);
        const std::string path = vtk.StepFileName(5);
        // An EXPECT is needed here, since the ASSERT macros return without a value and so cannot
        // be used in a function that returns a string.
        EXPECT_TRUE(vtk.WriteUnstructuredGridFile(path, output, 5));
        return pmx_test::ReadFile(path);
    }

    pmx_test::TempDir dir;
    std::unique_ptr<CFEMesh> mesh;
    CNQProcess* flow = nullptr;
    COutput output;
    CVTK vtk;
};

// Checks how a base path and a process type become names. The type is joined with an underscore,
// which is dropped when the type is empty; the stem loses its folder, while the collection path
// and the step file keep it.
TEST_F(VtkXml, CollectionAndFileNames)
{
    struct Case
    {
        std::string base, type, pvd, stem, step5;
    };
    // Both slash and backslash count as folder separators, and a base without a folder works too.
    const Case cases[] = {
        {"out/run", "LIQUID_FLOW", "out/run_LIQUID_FLOW.pvd", "run_LIQUID_FLOW",
         "out/run_LIQUID_FLOW5.vtu"},
        {"run", "GROUNDWATER_FLOW", "run_GROUNDWATER_FLOW.pvd", "run_GROUNDWATER_FLOW",
         "run_GROUNDWATER_FLOW5.vtu"},
        {"c:\\models\\run", "HEAT_TRANSPORT", "c:\\models\\run_HEAT_TRANSPORT.pvd",
         "run_HEAT_TRANSPORT", "c:\\models\\run_HEAT_TRANSPORT5.vtu"},
        {"out/run", "", "out/run.pvd", "run", "out/run5.vtu"},
    };
    for (const Case& c : cases)
    {
        CVTK writer;
        // A leftover entry from an earlier run, so that the check for an empty list below proves
        // that InitCollection clears it.
        writer.collection_entries.push_back({1.0, "old.vtu"});
        // The mode flag is true only for the row with the empty type, so the table covers both
        // values.
        writer.InitCollection(c.base, c.type, c.type.empty());
        EXPECT_EQ(writer.pvd_file_name, c.pvd);
        EXPECT_EQ(writer.vtu_base_name, c.stem);
        EXPECT_EQ(writer.StepFileName(5), c.step5);
        EXPECT_EQ(writer.appended, c.type.empty());
        EXPECT_TRUE(writer.collection_entries.empty());
    }
}

TEST_F(VtkXml, CollectionFileIsRewrittenAfterEveryStep)
{
    vtk.InitCollection(dir / "run", "LIQUID_FLOW", false);
    ASSERT_TRUE(vtk.AddCollectionEntry(0.0, 0));
    // The file name takes the step number, not the position in the list: the second entry is step
    // 3 and names run_LIQUID_FLOW3.vtu.
    ASSERT_TRUE(vtk.AddCollectionEntry(15.0, 3));
    // Read after the second entry, the file holds both data sets and one closing tag, so it was
    // written anew rather than extended. The data sets are named without their folder, relative to
    // the collection file beside them.
    EXPECT_EQ(pmx_test::ReadFile(dir / "run_LIQUID_FLOW.pvd"),
              "<?xml version=\"1.0\"?>\n"
              "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\" "
              "compressor=\"vtkZLibDataCompressor\">\n"
              "  <Collection>\n"
              "    <DataSet timestep=\"0.000000000000e+00\" group=\"\" part=\"0\" "
              "file=\"run_LIQUID_FLOW0.vtu\"/>\n"
              "    <DataSet timestep=\"1.500000000000e+01\" group=\"\" part=\"0\" "
              "file=\"run_LIQUID_FLOW3.vtu\"/>\n"
              "  </Collection>\n"
              "</VTKFile>\n");
    // A folder that does not exist: false, no message.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CVTK::RewriteCollectionFile(dir / "none/x.pvd", vtk.collection_entries));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Compares the whole file, so a change of indentation, attribute order or trailing blank fails
// here.
TEST_F(VtkXml, AsciiLayout)
{
    // FLUX is requested after the velocity but expected before it: scalar arrays are written
    // first, in list order, and the combined vector follows.
    output.nod_value_names = {"HEAD", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1", "FLUX"};
    output.ele_value_names = {"CONDUCTIVITY"};
    // Two media are needed for the MatGroup array at the end of the expected text; with a single
    // one it is left out.
    medium_properties.push_back(std::make_unique<CMediumProperties>());
    medium_properties.push_back(std::make_unique<CMediumProperties>());

    std::string points, head, velocity, flux;
    for (long n = 0; n < 6; ++n)
    {
        points += "          " + Sci(kQuadNodes[n][0]) + " " + Sci(kQuadNodes[n][1]) + " " +
                  Sci(kQuadNodes[n][2]) + "\n";
        // Each value is followed by a blank, the last one too, so the expected line ends in a
        // blank before its line break.
        head += Sci(n + 0.5) + " ";
        // The three components of one node stand together, as a three-component array requires,
        // instead of one run per component.
        velocity += Sci(0.25 * n) + " " + Sci(-0.5 * n) + " " + Sci(2.0 * n) + " ";
        flux += Sci(8.0 + n) + " ";
    }
    // The offsets are the running ends of the cells in the connectivity, hence 4 and 8 for two
    // four-node cells. Type 9 is VTK's linear quadrilateral.
    EXPECT_EQ(Write(),
              "<?xml version=\"1.0\"?>\n"
              "<!-- Time step: 5 | Time: 1.500000000000e+01 -->\n"
              "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
              "  <UnstructuredGrid>\n"
              "    <Piece NumberOfPoints=\"6\" NumberOfCells=\"2\">\n"
              "      <Points>\n"
              "        <DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"ascii\">\n" +
                  points +
                  "        </DataArray>\n"
                  "      </Points>\n"
                  "      <Cells>\n"
                  "        <DataArray type=\"Int32\" Name=\"connectivity\" format=\"ascii\">\n"
                  "          0 1 4 3 \n"
                  "          1 2 5 4 \n"
                  "        </DataArray>\n"
                  "        <DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">\n"
                  "          4 8 \n"
                  "        </DataArray>\n"
                  "        <DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n"
                  "          9 9 \n"
                  "        </DataArray>\n"
                  "      </Cells>\n"
                  "      <PointData Scalars=\"HEAD\">\n"
                  "        <DataArray type=\"Float64\" Name=\"HEAD\" format=\"ascii\">\n"
                  "          " +
                  head +
                  "\n"
                  "        </DataArray>\n"
                  "        <DataArray type=\"Float64\" Name=\"FLUX\" format=\"ascii\">\n"
                  "          " +
                  flux +
                  "\n"
                  "        </DataArray>\n"
                  "        <DataArray type=\"Float64\" Name=\"NODAL_VELOCITY1\" "
                  "NumberOfComponents=\"3\" format=\"ascii\">\n"
                  "          " +
                  velocity +
                  "\n"
                  "        </DataArray>\n"
                  "      </PointData>\n"
                  "      <CellData>\n"
                  "        <DataArray type=\"Float64\" Name=\"CONDUCTIVITY\" format=\"ascii\">\n"
                  "          " +
                  Sci(3.5) + " " + Sci(4.5) +
                  " \n"
                  "        </DataArray>\n"
                  "        <DataArray type=\"Int32\" Name=\"MatGroup\" format=\"ascii\">\n"
                  "          0 1 \n"
                  "        </DataArray>\n"
                  "      </CellData>\n"
                  "    </Piece>\n"
                  "  </UnstructuredGrid>\n"
                  "</VTKFile>\n");
}

// Reads the little-endian value at the position and advances it.
template <typename T>
T Take(const std::string& text, std::size_t& at)
{
    // At least sizeof(T) bytes must remain from the position on. Copying them out avoids reading a
    // number from an address that may not be aligned for it.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, text.data() + at, sizeof(T));
    at += sizeof(T);
    std::uint64_t bits = 0;
    // Starts at the last byte, the most significant one, and shifts it up. The bytes 144, 0, 0, 0
    // thus give 144.
    for (std::size_t i = sizeof(T); i-- > 0;) bits = (bits << 8) | bytes[i];
    T value;
    // Copies the bit pattern instead of converting the number, so a double comes back exactly as
    // stored.
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

TEST_F(VtkXml, AppendedLayoutAndBlocks)
{
    // One point array and neither element names nor media keep the data down to five blocks.
    output.nod_value_names = {"HEAD"};
    const std::string text = Write(true);

    // Time in the stream's default format; offsets grow by 4 + length.
    EXPECT_NE(text.find("<!-- Time step: 5 | Time: 15 -->\n"), std::string::npos);
    // The points take 6 * 3 * 8 = 144 bytes, so the next block starts at 148. Connectivity adds 4
    // + 32 to reach 184, the offsets 4 + 8 to reach 196, and the types 4 + 2 to reach 202.
    const char* tags[] = {
        "        <DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"appended\" "
        "offset=\"0\" />\n",
        "        <DataArray type=\"Int32\" Name=\"connectivity\" format=\"appended\" "
        "offset=\"148\" />\n",
        "        <DataArray type=\"Int32\" Name=\"offsets\" format=\"appended\" offset=\"184\" "
        "/>\n",
        "        <DataArray type=\"UInt8\" Name=\"types\" format=\"appended\" offset=\"196\" />\n",
        "        <DataArray type=\"Float64\" Name=\"HEAD\" format=\"appended\" offset=\"202\" "
        "/>\n"};
    // Each tag must lie behind the one before it, which checks the order of the arrays as well as
    // their presence.
    std::size_t last = 0;
    for (const char* tag : tags)
    {
        const std::size_t at = text.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        EXPECT_GT(at, last);
        last = at;
    }
    EXPECT_NE(text.find("      <CellData>\n      </CellData>\n    </Piece>\n  </UnstructuredGrid>\n"
                        "  <AppendedData encoding=\"raw\">\n    _"),
              std::string::npos);

    // Skips four blanks and the underscore. The underscore marks the start of the raw data, and
    // offset 0 is the byte right after it.
    std::size_t at = text.find("    _") + 5;
    // The length in front of a block counts the data only, not its own four bytes. The blocks are
    // read in sequence, so a wrong length stops the test before later reads go astray.
    ASSERT_EQ(Take<std::uint32_t>(text, at), 144u);
    for (long n = 0; n < 6; ++n)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Take<double>(text, at), kQuadNodes[n][k]);
    ASSERT_EQ(Take<std::uint32_t>(text, at), 32u);
    for (int node : {0, 1, 4, 3, 1, 2, 5, 4}) EXPECT_EQ(Take<std::int32_t>(text, at), node);
    ASSERT_EQ(Take<std::uint32_t>(text, at), 8u);
    EXPECT_EQ(Take<std::int32_t>(text, at), 4);
    EXPECT_EQ(Take<std::int32_t>(text, at), 8);
    // The cell types are single bytes without padding, so the next length follows directly at an
    // odd multiple of two.
    ASSERT_EQ(Take<std::uint32_t>(text, at), 2u);
    EXPECT_EQ(Take<std::uint8_t>(text, at), 9);
    EXPECT_EQ(Take<std::uint8_t>(text, at), 9);
    ASSERT_EQ(Take<std::uint32_t>(text, at), 48u);
    for (long n = 0; n < 6; ++n) EXPECT_EQ(Take<double>(text, at), n + 0.5);
    // Nothing may be left between the last value and the closing tags, so the blocks read above
    // account for all the raw data.
    EXPECT_EQ(text.substr(at), "\n  </AppendedData>\n</VTKFile>\n");
}

// Which point arrays a list of node value names writes, in order, and the
// name the PointData line gives.
TEST_F(VtkXml, PointArraysOfNameLists)
{
    // A second process holds a deformation, so that its primary variables
    // are written at their new level.
    CNQProcess& solid = AddProcess(
        DEFORMATION, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1"}, {}, {}, 6, 2);
    // Fills the columns with the values that NodeValue(0, column, node) gives, which the last
    // check of this test recomputes.
    FillValues(solid, 0);
    struct Case
    {
        std::vector<std::string> names;
        std::string scalars;
        std::vector<std::string> arrays;
    };
    // VELOCITY_X1 alone brings in the whole vector, wherever it stands in the list, while
    // VELOCITY_Y1 alone writes nothing. Displacements merge into a vector only when all three are
    // named; two stay scalars. PRESSURE1, which neither process here holds, is left out. The
    // PointData line names the first array written, or the word scalars if there is none.
    const Case cases[] = {
        {{}, "scalars", {}},
        {{"VELOCITY_Y1"}, "scalars", {}},
        {{"VELOCITY_X1"}, "NODAL_VELOCITY1", {"NODAL_VELOCITY1"}},
        {{"VELOCITY_Z1", "VELOCITY_X1", "VELOCITY_Y1", "HEAD"},
         "HEAD",
         {"HEAD", "NODAL_VELOCITY1"}},
        {{"FLUX", "HEAD"}, "FLUX", {"FLUX", "HEAD"}},
        {{"PRESSURE1", "FLUX"}, "FLUX", {"FLUX"}},
        {{"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1"},
         "DISPLACEMENT1",
         {"DISPLACEMENT1"}},
        {{"DISPLACEMENT_X1", "DISPLACEMENT_Y1"},
         "DISPLACEMENT_X1",
         {"DISPLACEMENT_X1", "DISPLACEMENT_Y1"}},
    };
    for (const Case& c : cases)
    {
        output.nod_value_names = c.names;
        // Output printed during the write is caught and dropped; this test makes no claim about
        // it.
        testing::internal::CaptureStdout();
        const std::string text = Write();
        testing::internal::GetCapturedStdout();
        EXPECT_NE(text.find("      <PointData Scalars=\"" + c.scalars + "\">\n"), std::string::npos)
            << c.scalars;
        const std::size_t begin = text.find("<PointData"), end = text.find("</PointData>");
        std::vector<std::string> arrays;
        // Starting at the PointData tag leaves out the names of the cell arrays. The loop also
        // ends when nothing more is found, since npos is larger than end. The 7 is the length of
        // the searched text, so the name starts right behind the opening quote.
        for (std::size_t at = text.find(" Name=\"", begin); at < end;
             at = text.find(" Name=\"", at + 1))
            arrays.push_back(text.substr(at + 7, text.find('"', at + 7) - at - 7));
        EXPECT_EQ(arrays, c.arrays) << c.scalars;
    }
    // The displacement vector takes the new level of every component.
    output.nod_value_names = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1"};
    const std::string text = Write();
    // Columns 1, 3 and 5 are the new levels of the three two-column variables. The fourth number
    // is already the x component of node 1, which shows that the values are grouped by node.
    EXPECT_NE(text.find("          " + Sci(NodeValue(0, 1, 0)) + " " + Sci(NodeValue(0, 3, 0)) +
                        " " + Sci(NodeValue(0, 5, 0)) + " " + Sci(NodeValue(0, 1, 1)) + " "),
              std::string::npos);
}

TEST_F(VtkXml, OneMediumWritesNoMaterialGroups)
{
    // The elements still carry groups 0 and 1; it is the number of media that decides whether the
    // array is written.
    medium_properties.push_back(std::make_unique<CMediumProperties>());
    const std::string text = Write();
    EXPECT_EQ(text.find("MatGroup"), std::string::npos);
    EXPECT_NE(text.find("      <CellData>\n      </CellData>\n"), std::string::npos);
}

TEST_F(VtkXml, QuadraticMeshWritesItsCornersAsLinearCells)
{
    // A nine-node quadrilateral: corners 0-3, then edge middles and centre.
    const std::vector<Point> nodes = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 0, 0},
                                      {2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {1, 1, 0}};
    std::unique_ptr<CFEMesh> quadratic =
        MakeMesh(nodes, {{MshElemType::QUAD, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0, true}}, 4);
    // The process has values at all nine nodes, while the file may use only those of the four
    // corners.
    CNQProcess& heat = AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"}, {}, {}, 9, 1);
    FillValues(heat, 0);
    output.SetPcsType(HEAT_TRANSPORT);
    output.mesh = quadratic.get();
    output.nod_value_names = {"TEMPERATURE1"};
    const std::string text = Write();
    EXPECT_NE(text.find("NumberOfPoints=\"4\" NumberOfCells=\"1\""), std::string::npos);
    EXPECT_NE(text.find("format=\"ascii\">\n          " + Sci(0) + " " + Sci(0) + " " + Sci(0) +
                        "\n          " + Sci(2) + " " + Sci(0) + " " + Sci(0) + "\n          " +
                        Sci(2) + " " + Sci(2) + " " + Sci(0) + "\n          " + Sci(0) + " " +
                        Sci(2) + " " + Sci(0) + "\n        </DataArray>\n      </Points>"),
              std::string::npos);
    // The middle and centre nodes 4 to 8 must not appear, because they are not among the points
    // written.
    EXPECT_NE(text.find("          0 1 2 3 \n        </DataArray>"), std::string::npos);
    EXPECT_NE(text.find("          4 \n"), std::string::npos);
    // The cell is the linear type 9, in keeping with its four points, although the element has
    // nine nodes.
    EXPECT_NE(text.find("          9 \n"), std::string::npos);
    std::string values;
    // Column 1 is the new level of the temperature. The corners come first in the node numbering,
    // so nodes 0 to 3 are the ones expected.
    for (long n = 0; n < 4; ++n) values += Sci(NodeValue(0, 1, n)) + " ";
    EXPECT_NE(text.find("Name=\"TEMPERATURE1\" format=\"ascii\">\n          " + values + "\n"),
              std::string::npos);
}

TEST_F(VtkXml, FilesThatCannotBeWritten)
{
    testing::internal::CaptureStdout();
    // The folder is missing, so the file cannot be opened: the call returns false and prints one
    // warning with the path.
    EXPECT_FALSE(vtk.WriteUnstructuredGridFile(dir / "none/run5.vtu", output, 5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "***Warning: Cannot open the output file, " + (dir / "none/run5.vtu") + "\n");

    // An element type without a VTK cell: an error line and cell type 0.
    std::unique_ptr<CFEMesh> odd = MakeMesh(kQuadNodes, kQuads);
    // Changed only after the mesh has been built from valid quadrilaterals, so that the writer is
    // the first to meet the unknown type.
    odd->element_list[1]->type = MshElemType::INVALID;
    output.mesh = odd.get();
    testing::internal::CaptureStderr();
    // Write also expects success, so the unknown type is reported but does not stop the file from
    // being completed.
    const std::string text = Write();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "***ERROR: NO CORRESPONDING VTK CELL TYPE FOUND. (ELEMENT TYPE=-1)\n");
    EXPECT_NE(text.find("          9 0 \n"), std::string::npos);

    // Element velocities without the elements' Gauss-point velocities.
    output.mesh = mesh.get();
    output.ele_value_names = {"VELOCITY1_X"};
    PMX_EXPECT_FATAL(Write(), "Error in CVTK::WriteCellData: element 0 has no Gauss-point "
                              "velocities");
}

TEST_F(VtkXml, ElementVelocities)
{
    // A velocity name writes the first Gauss point's velocity of every
    // element; a fluid momentum request also its element velocities.
    mesh->coordinate_code = 22;  // an x-z plane: the second row is z
    // Element e gets (1 + e, 2, 0). With the second component taken as z, the file should hold (1,
    // 0, 2) and (2, 0, 2).
    SetElementVelocities(*mesh, [](long e) { return Point{1.0 + e, 2.0, 0.0}; });
    CNQProcess& momentum =
        AddProcess(FLUID_MOMENTUM, {}, {}, {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"}, 6, 2);
    // The set number 3 differs from the one used in other tests and must match the ElementValue
    // calls below.
    FillValues(momentum, 3);
    output.ele_value_names = {"VELOCITY1_X", "CONDUCTIVITY"};
    std::string text = Write();
    const std::string tag = "<DataArray type=\"Float64\" Name=\"ELEMENT_VELOCITY\" "
                            "NumberOfComponents=\"3\" format=\"ascii\">\n          ";
    EXPECT_NE(text.find(tag + Sci(1) + " " + Sci(0) + " " + Sci(2) + " " + Sci(2) + " " + Sci(0) +
                        " " + Sci(2) + " \n"),
              std::string::npos)
        << text;
    // The momentum process exists already, but the request is still for groundwater flow, so its
    // element velocities stay out.
    EXPECT_EQ(text.find("GLOBAL_VELOCITY"), std::string::npos);
    // Only the process type changes; the name list stays the same, which ties the additional array
    // to the type.
    output.SetPcsType(FLUID_MOMENTUM);
    text = Write();
    std::string global = "Name=\"GLOBAL_VELOCITY\" NumberOfComponents=\"3\" format=\"ascii\">\n          ";
    // Columns 1, 3 and 5 are the new levels of the three velocity components, written together for
    // one element after the other.
    for (long e = 0; e < 2; ++e)
        for (int column : {1, 3, 5}) global += Sci(ElementValue(3, column, e)) + " ";
    EXPECT_NE(text.find(global + "\n"), std::string::npos) << text;
}
}  // namespace
