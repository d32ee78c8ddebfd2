// The VTK files as a viewer reads them: meshio and VTK's own readers open
// the .vtu (ASCII and appended), .vtk and .pvd files of a mesh with every
// element type, at step 0 and after a step with new node and element values.
#include <gtest/gtest.h>

#include "output/legacy_vtk.h"
#include "output/output_test_support.h"
#include "output/vtk_xml.h"

namespace
{
using namespace output_test;

// Writes one mesh through the XML and legacy VTK writers at two steps and has an external check
// compare the files with independently built expectations. Each step refills the processes,
// computes the expected arrays from the same value formulas, writes an ASCII .vtu, an appended
// .vtu and a legacy .vtk, and records what each should hold. The .pvd collections grow along with
// the steps and are checked at the end, together with all the step files.
class ViewerCheck : public OutputTest
{
};

TEST_F(ViewerCheck, EveryElementTypeAtTwoSteps)
{
    pmx_test::TempDir dir;
    const AllTypes fixture;
    all_meshes.push_back(fixture.Mesh());
    CFEMesh* mesh = all_meshes.back().get();
    const long nodes = static_cast<long>(fixture.nodes.size());
    const long elements = static_cast<long>(fixture.elements.size());
    // Two entries, matching the material groups 0 and 1 that the expected MatGroup array holds.
    medium_properties.push_back(std::make_unique<CMediumProperties>());
    medium_properties.push_back(std::make_unique<CMediumProperties>());

    // Columns: PRESSURE1 0 (old) and 1 (new), HEAD 2, FLUX 3, VELOCITY1_X..Z 4..6.
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"},
                                  {"HEAD", "FLUX", "VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"},
                                  {"CONDUCTIVITY"}, nodes, elements);
    // Columns: DISPLACEMENT_X1 0 and 1, _Y1 2 and 3, _Z1 4 and 5.
    CNQProcess& solid =
        AddProcess(DEFORMATION, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1"}, {}, {},
                   nodes, elements);

    // The components are requested as separate scalars, but the files are expected to hold them
    // joined as three-component vectors, one for the velocity and one for the displacement.
    const std::vector<std::string> names = {"PRESSURE1",
                                            "HEAD",
                                            "FLUX",
                                            "VELOCITY1_X",
                                            "VELOCITY1_Y",
                                            "VELOCITY1_Z",
                                            "DISPLACEMENT_X1",
                                            "DISPLACEMENT_Y1",
                                            "DISPLACEMENT_Z1"};
    COutput ascii(0), raw(1);
    for (COutput* o : {&ascii, &raw})
    {
        o->SetPcsType(LIQUID_FLOW);
        o->nod_value_names = names;
        o->ele_value_names = {"CONDUCTIVITY", "VELOCITY1_X"};
        o->mesh = mesh;
    }
    // Both outputs use the same process name and step numbers, so separate base names keep their
    // files from overwriting each other.
    ascii.file_base_name = dir / "run";
    raw.file_base_name = dir / "raw";
    ascii.vtk = std::make_unique<CVTK>();
    raw.vtk = std::make_unique<CVTK>();
    // The last argument selects the appended form for raw and ASCII for the other. The collections
    // are set up before the loop because each step adds an entry to them.
    ascii.vtk->InitCollection(ascii.file_base_name, "LIQUID_FLOW", false);
    raw.vtk->InitCollection(raw.file_base_name, "LIQUID_FLOW", true);

    Expectations expected;
    std::vector<std::string> files;
    const double times[2] = {0.0, 15.0};
    for (int step = 0; step < 2; ++step)
    {
        // The fill depends on the step, so a file repeating the values of step 0 at step 1 would
        // be noticed.
        FillValues(flow, step);
        FillValues(solid, step);
        std::vector<double> pressure, head, flux, conductivity;
        std::vector<Point> velocity, displacement;
        for (long n = 0; n < nodes; ++n)
        {
            pressure.push_back(NodeValue(step, 1, n));  // the new level
            head.push_back(NodeValue(step, 2, n));
            flux.push_back(NodeValue(step, 3, n));
            velocity.push_back(
                {NodeValue(step, 4, n), NodeValue(step, 5, n), NodeValue(step, 6, n)});
            // Columns 1, 3 and 5 are the new levels; 0, 2 and 4 hold the old ones.
            displacement.push_back(
                {NodeValue(step, 1, n), NodeValue(step, 3, n), NodeValue(step, 5, n)});
        }
        for (long e = 0; e < elements; ++e) conductivity.push_back(ElementValue(step, 0, e));
        // Element velocities at the first Gauss point of every element.
        std::vector<Point> element_velocity;
        for (long e = 0; e < elements; ++e)
            element_velocity.push_back({0.5 * e + step, -1.25 * e, 3.0 + step});
        // The velocities must be in place before any writer runs. Element 2 at step 1, for
        // example, gets (2, -2.5, 4), so components, elements and steps can all be told apart.
        SetElementVelocities(*mesh, [&](long e) { return element_velocity[e]; });
        // One entry per element, so this list has to keep the length of the fixture's element
        // list.
        const std::vector<double> groups = {0, 1, 0, 1, 0, 1, 0};

        for (COutput* o : {&ascii, &raw})
        {
            // The output time is set before writing, and the same value then goes into the
            // collection entry.
            o->output_time = times[step];
            const std::string path = o->vtk->StepFileName(step);
            ASSERT_TRUE(o->vtk->WriteUnstructuredGridFile(path, *o, step));
            ASSERT_TRUE(o->vtk->AddCollectionEntry(o->output_time, step));
            files.push_back(path);
            // Cutting off the folder and the separator after it leaves a name such as
            // run_LIQUID_FLOW0.vtu, under which the expectation is filed.
            expected.BeginFile(path.substr(dir.path().size() + 1), fixture.nodes, nodes,
                               fixture.cells);
            expected.Arrays("point_data", {{"PRESSURE1", pressure}, {"HEAD", head}, {"FLUX", flux}},
                            {{"GL_NODAL_VELOCITY1", velocity}, {"DISPLACEMENT1", displacement}});
            expected.Arrays("cell_data", {{"CONDUCTIVITY", conductivity}, {"MatGroup", groups}},
                            {{"ELEMENT_VELOCITY", element_velocity}});
        }

        // The legacy writer takes the element velocity as VELOCITY instead of by a component name,
        // and its arrays are called VELOCITY1 and velocity where the XML files have
        // GL_NODAL_VELOCITY1 and ELEMENT_VELOCITY.
        LegacyVtkInterface legacy(mesh, names, {"CONDUCTIVITY", "VELOCITY"}, {}, "", &ascii);
        ASSERT_TRUE(legacy.WriteVTKNodes(step, times[step], ascii.file_base_name));
        files.push_back(legacy.FileName(step, ascii.file_base_name));
        expected.BeginFile("run_LIQUID_FLOW" + std::to_string(step) + ".vtk", fixture.nodes, nodes,
                           fixture.cells);
        expected.Arrays("point_data", {{"PRESSURE1", pressure}, {"HEAD", head}, {"FLUX", flux}},
                        {{"VELOCITY1", velocity}, {"DISPLACEMENT1", displacement}});
        expected.Arrays("cell_data", {{"CONDUCTIVITY", conductivity}, {"MatGroup", groups}},
                        {{"velocity", element_velocity}});
        // Time and step are expected inside the legacy file only; for the .vtu files the times are
        // checked through the collections below.
        expected.TimeAndStep(times[step], step);
    }
    // The entries name the step files without a folder, so a collection still works when its
    // folder is moved as a whole.
    expected.Collection("run_LIQUID_FLOW.pvd",
                        {{0.0, "run_LIQUID_FLOW0.vtu"}, {15.0, "run_LIQUID_FLOW1.vtu"}});
    expected.Collection("raw_LIQUID_FLOW.pvd",
                        {{0.0, "raw_LIQUID_FLOW0.vtu"}, {15.0, "raw_LIQUID_FLOW1.vtu"}});
    files.push_back(dir / "run_LIQUID_FLOW.pvd");
    files.push_back(dir / "raw_LIQUID_FLOW.pvd");

    // By now the list holds eight files: three for each of the two steps and the two collections.
    // One run checks them all, so every expectation must be recorded before this call.
    EXPECT_EQ(RunViewerCheck(dir, expected, files), 0);
}
}  // namespace
