// Element-wise distributed medium properties: the distribution files in
// their three forms, the volume rows after a porosity file, the sorted
// copies and the Tecplot file, the failures, and a steady flow along a line
// whose halves take their permeability (and area) from files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "flow_model_support.h"
#include "materials/distributed_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_list.h"
#include "mesh/mesh_test_support.h"
#include "test_support.h"

namespace
{
using pmx_test::ReadFile;
using pmx_test::TempDir;

class DistributedProperties : public testing::Test
{
protected:
    void SetUp() override
    {
        Clear();
        // The sorted copies and the Tecplot file go to the working folder.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        Clear();
    }
    static void Clear()
    {
        medium_properties.clear();
        MSHDestroyAll();
    }
    // Two unit quadrilaterals side by side (centroids (0.5, 0.5) and
    // (1.5, 0.5)), the mesh of LIQUID_FLOW.
    static CFEMesh& TwoQuads()
    {
        all_meshes.push_back(mesh_test::BuildMesh(
            mesh_test::OwnFormat({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                                 {"0 quad 0 1 4 3", "0 quad 1 2 5 4"}, "$PCS_TYPE\nLIQUID_FLOW\n")));
        return *all_meshes.back();
    }
    CMediumProperties& AddMedium(const std::string& permeability_file,
                                 const std::string& porosity_file = "")
    {
        medium_properties.push_back(std::make_unique<CMediumProperties>());
        CMediumProperties& m = *medium_properties.back();
        m.name = "SAND";
        if (!permeability_file.empty())
        {
            m.permeability_file = dir_.Write(permeability_file + ".dis", files_[permeability_file]);
            m.permeability_model = 2;
        }
        if (!porosity_file.empty())
        {
            m.porosity_file = dir_.Write(porosity_file + ".dis", files_[porosity_file]);
            m.porosity_model = 11;
        }
        return m;
    }
    // Runs MMPSetDistributedProperties; answers its standard output.
    static std::string Distribute()
    {
        testing::internal::CaptureStdout();
        MMPSetDistributedProperties();
        return testing::internal::GetCapturedStdout();
    }
    static std::string ElementFile(const std::string& property, const std::string& values,
                                   const std::string& end = "#STOP\n")
    {
        return "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\nLIQUID_FLOW\n$MMP_TYPE\n" + property +
               "\n$DIS_TYPE\nELEMENT\n$DATA\n" + values + end;
    }

    TempDir dir_;
    std::filesystem::path previous_;
    std::map<std::string, std::string> files_;
};

// A permeability file and a porosity file of one mesh: two rows per element
// in file order, both names, both read back by the medium; the Tecplot file
// has two value columns with the means of the elements at each node.
TEST_F(DistributedProperties, TwoFilesGiveTwoRowsPerElement)
{
    CFEMesh& mesh = TwoQuads();
    files_["k"] = ElementFile("PERMEABILITY", "0 1e-12\n1 3e-12\n");
    files_["n"] = ElementFile("POROSITY", "1 0.25\n2 0.35\n");
    CMediumProperties& m = AddMedium("k", "n");
    const std::string out = Distribute();
    EXPECT_NE(out.find(" SetDistributedELEProperties: PERMEABILITY\n"), std::string::npos) << out;
    EXPECT_EQ(mesh.element_value_names, (std::vector<std::string>{"PERMEABILITY", "POROSITY"}));
    EXPECT_EQ(mesh.element_list[0]->MaterialValues(), (std::vector<double>{1e-12, 0.25}));
    EXPECT_EQ(mesh.element_list[1]->MaterialValues(), (std::vector<double>{3e-12, 0.35}));
    EXPECT_EQ(m.element_mesh, &mesh);
    EXPECT_EQ(m.Porosity(1, 1.0), 0.35);
    EXPECT_EQ(m.PermeabilityTensor(1)[0], 3e-12);
    // Gauss points take the medium's porosity.
    const std::string tec = ReadFile("SAND_LIQUID_FLOW_PROPERTIES.tec");
    EXPECT_EQ(tec.substr(0, tec.find('\n')), "VARIABLES = X,Y,Z,PERMEABILITY,POROSITY");
    EXPECT_NE(tec.find("ZONE T = SAND, N = 6, E = 2, F = FEPOINT, ET = QUADRILATERAL\n"),
              std::string::npos);
    // Node 1 lies in both elements.
    EXPECT_NE(tec.find("1.000000000000e+00 0.000000000000e+00 0.000000000000e+00 "
                       "2.000000000000e-12 3.000000000000e-01\n"),
              std::string::npos)
        << tec;
    EXPECT_NE(tec.find("\n1 2 5 4\n2 3 6 5\n"), std::string::npos) << tec;
    // Both files ended with "#STOP": no sorted copies.
    EXPECT_FALSE(std::filesystem::exists("PERMEABILITY_sorted"));
}

// A file that ends with its data writes the sorted copy of every property
// of the mesh; after a porosity file the volume rows follow (VOL_MAT
// without VOL_BIO takes 0 for it), also when "STOP" ends the file.
TEST_F(DistributedProperties, SortedCopiesAndVolumeRows)
{
    CFEMesh& mesh = TwoQuads();
    files_["n"] = ElementFile("POROSITY", "0 0.2\n1 0.3", "");
    CMediumProperties& m = AddMedium("", "n");
    m.vol_mat_model = 2;
    Distribute();
    EXPECT_EQ(mesh.element_value_names, (std::vector<std::string>{"POROSITY", "VOL_MAT"}));
    EXPECT_DOUBLE_EQ(mesh.element_list[1]->MaterialValues()[1], 0.7);
    EXPECT_EQ(ReadFile("POROSITY_sorted"), "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n  LIQUID_FLOW\n"
                                           "$MMP_TYPE\n  POROSITY\n$DIS_TYPE\n  ELEMENT\n$DATA\n"
                                           "0  0.2\n1  0.3\n#STOP\n");
    EXPECT_NE(ReadFile("VOL_MAT_sorted").find("$DATA\n0  0.8\n1  0.7\n#STOP\n"), std::string::npos);

    Clear();
    CFEMesh& other = TwoQuads();
    files_["n"] = ElementFile("POROSITY", "0 0.2\n1 0.3\n");
    CMediumProperties& both = AddMedium("", "n");
    both.vol_bio_model = 2;
    both.vol_bio = 0.05;
    both.vol_mat_model = 2;
    Distribute();
    EXPECT_EQ(other.element_value_names,
              (std::vector<std::string>{"POROSITY", "VOL_BIO", "VOL_MAT"}));
    EXPECT_DOUBLE_EQ(other.element_list[0]->MaterialValues()[2], 1.0 - 0.2 - 0.05);
}

// Scattered data: form G averages the points inside the triangle of an
// element's first three nodes, else takes the nearest point; form N takes
// the nearest point, both with the conversion factor.
TEST_F(DistributedProperties, ValuesFromDataPoints)
{
    CFEMesh& mesh = TwoQuads();
    // Element 0's triangle (0,0) (1,0) (1,1) holds the points of 2 and 4 and
    // one without value; element 1's holds none, the nearest point to its
    // centroid (1.5, 0.5) is (1.8, 0.9).
    files_["g"] = "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\nLIQUID_FLOW\n$MMP_TYPE\nPERMEABILITY\n"
                  "$DIS_TYPE\nGEOSTATISTICAL\n$DATA\n0.6 0.2 0 2\n0.9 0.5 0 4\n0.5 0.1 0 -999999\n"
                  "1.8 0.9 0 7\n0 0.9 0 9\nSTOP\n#STOP\n";
    files_["n"] = "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\nLIQUID_FLOW\n$MMP_TYPE\nPOROSITY\n"
                  "$DIS_TYPE\nNEAREST\n$CONVERSION_FACTOR\n1e-12\n$DATA\n2.5 0.5 0 5\n-1 0 0 3\nSTOP\n";
    AddMedium("g", "n");
    Distribute();
    EXPECT_DOUBLE_EQ(mesh.element_list[0]->MaterialValues()[0], 3.0);
    EXPECT_DOUBLE_EQ(mesh.element_list[1]->MaterialValues()[0], 7.0);
    EXPECT_DOUBLE_EQ(mesh.element_list[0]->MaterialValues()[1], 3e-12);
    EXPECT_DOUBLE_EQ(mesh.element_list[1]->MaterialValues()[1], 5e-12);
}

// An area file sets the elements' area factor, which the element object
// keeps; a prism is written as a brick of the positions 0 0 1 2 3 3 4 5.
TEST_F(DistributedProperties, AreaAndPrismZone)
{
    all_meshes.push_back(mesh_test::BuildMesh(
        mesh_test::OwnFormat({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
                             {"0 pris 0 1 2 3 4 5"}, "$PCS_TYPE\nGROUNDWATER_FLOW\n")));
    CFEMesh& mesh = *all_meshes.back();
    medium_properties.push_back(std::make_unique<CMediumProperties>());
    medium_properties.back()->geo_area_file =
        dir_.Write("a.dis", "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\nGROUNDWATER_FLOW\n"
                            "$MMP_TYPE\nGEOMETRY_AREA\n$DIS_TYPE\nELEMENT\n$DATA\n0 0.5\n#STOP\n");
    Distribute();
    EXPECT_EQ(mesh.element_list[0]->area, 0.5);
    const std::string tec = ReadFile("DEFAULT_GROUNDWATER_FLOW_PROPERTIES.tec");
    EXPECT_NE(tec.find("ET = BRICK\n"), std::string::npos) << tec;
    EXPECT_NE(tec.find("\n1 1 2 3 4 4 5 6\n"), std::string::npos) << tec;
}

// Files the reader passes over with a message; the medium then has no
// values.
TEST_F(DistributedProperties, FilesPassedOver)
{
    TwoQuads();
    files_["k"] = "#MEDIUM_PROPERTIES\n$DATA\n";
    CMediumProperties& m = AddMedium("k");
    m.permeability_model = 0;
    EXPECT_NE(Distribute().find("Keyword #MEDIUM_PROPERTIES_DISTRIBUTED not found"), std::string::npos);
    m.permeability_file = dir_ / "missing";
    EXPECT_NE(Distribute().find("Warning in CMediumProperties::SetDistributedELEProperties: no MMP "
                                "property data"),
              std::string::npos);
    // With two meshes the name must match a mesh's process type.
    TwoQuads();
    std::string text = ElementFile("PERMEABILITY", "0 1\n1 2\n");
    text.replace(text.find("LIQUID_FLOW"), 11, "HEAT_TRANSPORT");
    m.permeability_file = dir_.Write("x.dis", text);
    EXPECT_NE(Distribute().find("CMediumProperties::SetDistributedELEProperties: no MSH data"),
              std::string::npos);
    EXPECT_TRUE(all_meshes[0]->element_value_names.empty());
    EXPECT_EQ(m.element_mesh, nullptr);
}

using DistributedPropertiesDeathTest = DistributedProperties;

// Input that would leave elements without their values, or with values of
// another element, ends the run.
TEST_F(DistributedPropertiesDeathTest, Failures)
{
    TwoQuads();
    const std::string header = "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\nLIQUID_FLOW\n$MMP_TYPE\n"
                               "POROSITY\n";
    struct Case
    {
        std::string text;
        std::string message;
    } cases[] = {
        {ElementFile("POROSITY", "0 0.2\n"),
         "Error in CMediumProperties::SetDistributedELEProperties - no enough data sets: "},
        {ElementFile("POROSITY", "1 0.2\n3 0.3\n"), ":10: $DATA: element number 3 where element 2 "
                                                    "follows (the values run in element order)"},
        {ElementFile("POROSITY", "0 0.2\n1 x\n"), ":10: $DATA: \"x\" is not a finite value for element 1"},
        {"#MEDIUM_PROPERTIES_DISTRIBUTED\n$MMP_TYPE\nPOROSITY\n",
         ":2: $MMP_TYPE: comes before $MSH_TYPE: the property has no mesh"},
        {header + "#STOP\n", "Error in CMediumProperties::SetDistributedELEProperties - no enough "
                             "data sets: "},
        {header + "$DIS_TYPE\nNEAREST\n$DATA\n1e4 0 0 1\nSTOP\n",
         ":10: $DATA: no data point lies within a squared distance of 1e7 of element 0"},
        {header + "$DIS_TYPE\nG\n$DATA\n1e4 0 0 1\nSTOP\n",
         " Error getting nearest het_value location: element 0 of "},
        {header + "$DIS_TYPE\nG\n$DATA\n0.5 0.2 0\nSTOP\n",
         ":9: $DATA: a data point needs four finite numbers: x, y, z and the value"},
    };
    for (const Case& c : cases)
    {
        medium_properties.clear();
        files_["n"] = c.text;
        AddMedium("", "n");
        PMX_EXPECT_FATAL(MMPSetDistributedProperties(), c.message);
    }
    // A model that needs distributed values which the mesh does not have.
    medium_properties.clear();
    files_["n"] = ElementFile("PERMEABILITY", "0 1\n1 2\n");
    AddMedium("", "n");
    PMX_EXPECT_FATAL(MMPSetDistributedProperties(), "Error in CMediumProperties::Porosity: medium SAND has no "
                                   "element-wise POROSITY values on its mesh");
}

// A point list that ends with the file is taken as ended, with a warning.
TEST_F(DistributedProperties, PointListEndingWithTheFile)
{
    CFEMesh& mesh = TwoQuads();
    files_["n"] = "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\nLIQUID_FLOW\n$MMP_TYPE\nPOROSITY\n"
                  "$DIS_TYPE\nNEAREST\n$DATA\n0.5 0.5 0 0.1\n1.5 0.5 0 0.2\n";
    AddMedium("", "n");
    testing::internal::CaptureStderr();
    Distribute();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning in CMediumProperties::SetDistributedELEProperties: " +
                       (dir_ / "n.dis") + ":10: $DATA: the data points end with the file"),
              std::string::npos)
        << err;
    EXPECT_EQ(mesh.element_list[1]->MaterialValues(), (std::vector<double>{0.2}));
}

// --- A steady flow through two permeabilities -----------------------------

// LIQUID_FLOW along x through four line elements of length 1, pressure 1 at
// x = 0 and 0 at x = 4; the permeability file gives k1 to the first half
// and k2 to the second, the area file (when given) A1 and A2.
std::map<std::string, std::string> LineModel(bool areas)
{
    std::map<std::string, std::string> files = {
        {"m.msh", pmx_test::LineMesh(4, 4.0)},
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$TIM_TYPE\nSTEADY\n#STOP\n"},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n1 4 0 0 $NAME RIGHT\n#STOP\n"},
        {"m.bc", "#BOUNDARY_CONDITION\n$PCS_TYPE\nLIQUID_FLOW\n$PRIMARY_VARIABLE\nPRESSURE1\n"
                 "$GEO_TYPE\nPOINT LEFT\n$DIS_TYPE\nCONSTANT 1.0\n#BOUNDARY_CONDITION\n$PCS_TYPE\n"
                 "LIQUID_FLOW\n$PRIMARY_VARIABLE\nPRESSURE1\n$GEO_TYPE\nPOINT RIGHT\n$DIS_TYPE\n"
                 "CONSTANT 0.0\n#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$DENSITY\n1 1000.0\n$VISCOSITY\n1 2e-3\n#STOP\n"},
        {"m.mmp", std::string("#MEDIUM_PROPERTIES\n$POROSITY\n1 0.2\n$STORAGE\n1 0.0\n"
                              "$PERMEABILITY_DISTRIBUTION\nk.dis\n") +
                      (areas ? "$GEOMETRY_AREA\nFILE a.dis\n" : "") + "#STOP\n"},
        {"m.tim", "#TIME_STEPPING\n$PCS_TYPE\nLIQUID_FLOW\n$TIME_START\n0\n$TIME_END\n1\n"
                  "$TIME_STEPS\n1 1.0\n#STOP\n"},
        {"m.num", "#NUMERICS\n$PCS_TYPE\nLIQUID_FLOW\n$LINEAR_SOLVER\n2 1 1e-16 1000 1.0 1 2\n"
                  "#STOP\n"},
        {"k.dis", "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\nLIQUID_FLOW\n$MMP_TYPE\n"
                  "PERMEABILITY\n$DIS_TYPE\nELEMENT\n$DATA\n0 1e-3\n1 1e-3\n2 4e-3\n3 4e-3\n#STOP\n"},
        {"a.dis", "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\nLIQUID_FLOW\n$MMP_TYPE\n"
                  "GEOMETRY_AREA\n$DIS_TYPE\nELEMENT\n$DATA\n0 3\n1 3\n2 0.5\n3 0.5\n#STOP\n"},
    };
    return files;
}

// Darcy in series: the discharge is dp / (mu sum L_i / (k_i A_i)) and the
// pressure falls linearly in each half; exact for linear elements.
TEST(DistributedFlow, PermeabilityAndAreaOfTheHalves)
{
    const double dp = 1.0, mu = 2e-3, L = 2.0, k1 = 1e-3, k2 = 4e-3;
    for (bool areas : {false, true})
    {
        const double A1 = areas ? 3.0 : 1.0, A2 = areas ? 0.5 : 1.0;
        const double Q = dp / (mu * (L / (k1 * A1) + L / (k2 * A2)));
        // The pressure where the halves meet: the drop over the second half.
        const double p_mid = Q * mu * L / (k2 * A2);
        std::vector<double> pressures;
        pmx_test::FlowModel("", LineModel(areas)).RunDriver([&](CSimulationDriver&) {
            pressures = pmx_test::NodeColumn(*process_list.front(), "PRESSURE1", 1);
        });
        ASSERT_EQ(pressures.size(), 5u);
        const std::vector<double> exact = {1.0, 0.5 * (1.0 + p_mid), p_mid, 0.5 * p_mid, 0.0};
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(pressures[i], exact[i], 1e-10) << "areas " << areas << " node " << i;
        // The discharge through each half.
        EXPECT_NEAR(k1 * A1 / mu * (pressures[0] - pressures[2]) / L, Q, 1e-10 * Q);
        EXPECT_NEAR(k2 * A2 / mu * (pressures[2] - pressures[4]) / L, Q, 1e-10 * Q);
    }
}
}  // namespace
