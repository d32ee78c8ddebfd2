// The Gauss-point stresses of the deformation process: the initial state,
// the commit of an accepted step's working copies, the node stresses and the
// last-step stresses.
#include <array>
#include <iostream>

#include "conditions/initial_condition.h"
#include "control/base/messages.h"
#include "fem/deformation_element.h"
#include "materials/solid_properties.h"
#include "mesh/mesh.h"
#include "mesh/node.h"
#include "processes/deformation_process.h"

namespace process
{
namespace
{
// The order matters: the first four entries are the components of a plane problem, so a loop over
// StressComponentCount() names is right in 2D and 3D alike.
const char* const kStrainNames[6] = {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ",
                                     "STRAIN_XY", "STRAIN_XZ", "STRAIN_YZ"};
const char* const kStressNames[6] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ",
                                     "STRESS_XY", "STRESS_XZ", "STRESS_YZ"};
// Same order as kStressNames; the index found here is also the row of the component in the stress
// matrices.
const PrimaryVariableId kStressVariables[6] = {STRESS_XX, STRESS_YY, STRESS_ZZ,
                                               STRESS_XY, STRESS_XZ, STRESS_YZ};

// A plane problem keeps the zz normal stress beside xx, yy and xy, hence 4 and not 3; xz and yz
// exist in 3D only.
int StressComponentCount()
{
    return deformation_dimension == 3 ? 6 : 4;
}

// Plasticity parameter k of the solid; a table too short ends the run.
double PlasticityParameter(const CSolidProperties& solid, int k)
{
    // Parameters count from 0, so parameter k needs k + 1 rows: k = 22 ends the run with a table
    // of 22 rows. A solid without a table is reported as having 0.
    if (!solid.plasticity_data || solid.plasticity_data->Rows() <= k)
        ExitWithError("Error in process::CNQProcessDeformation::InitializeStresses: the " +
                      solid.BlockName() + " gives " +
                      std::to_string(solid.plasticity_data ? solid.plasticity_data->Rows() : 0) +
                      " plasticity parameters; its initial state needs parameter " +
                      std::to_string(k));
    return solid.plasticity_data->At(k, 0);
}

// Clears the node values of the stress or strain names (as many as the
// problem has components) and STRAIN_PLS on the corner nodes.
void ZeroCornerColumns(CNQProcess& p, const char* const* names, const char* who)
{
    std::vector<int> columns;
    for (int k = 0; k < StressComponentCount(); ++k)
        columns.push_back(p.NodeValueColumn(names[k], who));
    columns.push_back(p.NodeValueColumn("STRAIN_PLS", who));
    for (long i = 0; i < p.mesh->corner_node_count; ++i)
        for (int c : columns) p.StoreNodeValue(i, c, 0.0);
}
}  // namespace

// Element e and record e belong together by position in the mesh's element list. Both a list that
// is too short and an empty entry end the run, so callers use the reference without a test.
ElementStressRecord& CNQProcessDeformation::RecordOf(std::size_t e) const
{
    if (e >= all_element_deformation_values.size() || !all_element_deformation_values[e])
        ExitWithError("Error in process::CNQProcessDeformation: element " + std::to_string(e) +
                      " of " + TypeName() + " has no stress record (" +
                      std::to_string(all_element_deformation_values.size()) + " records)");
    return *all_element_deformation_values[e];
}

void CNQProcessDeformation::ZeroStrainNodeValues()
{
    ZeroCornerColumns(*this, kStrainNames, "process::CNQProcessDeformation::InitializeStresses");
}

// Needs fem_vec and the stress records to exist, which is why Setup calls it last but for the
// dynamic start. The order inside counts as well: point values by element, then the stress file
// over them, then node stresses from the result.
void CNQProcessDeformation::InitializeStresses()
{
    const int m = StressComponentCount();
    // The stress initial conditions, one per component (a later one replaces
    // an earlier one); any of the first m marks that initial stresses are
    // given.
    std::array<const CInitialCondition*, 6> conditions{};
    for (const auto& condition : initial_conditions)
        for (int k = 0; k < 6; ++k)
            if (condition->GetPrimaryVar() == kStressVariables[k]) conditions[k] = condition.get();
    // Only components the problem has are counted: in 2D a condition for STRESS_XZ alone leaves
    // this false, and the plasticity parameters still set the stresses.
    bool given = false;
    for (int k = 0; k < m; ++k) given = given || conditions[k];
    // This value also fails the reload_mode >= 2 test below, so a stress file can't overwrite
    // stresses given by conditions.
    if (given) reload_mode = -1000;
    ZeroStrainNodeValues();

    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
    {
        Mesh_Group::CElem* element = mesh->element_list[e].get();
        if (!element->mark) continue;
        ElementStressRecord& record = RecordOf(e);
        const CSolidProperties* solid = SolidOfGroup(element->material_group);
        // A group without a solid gets -1, which matches no model below; its stresses stay 0
        // unless conditions give them.
        const int model = solid ? solid->plasticity_model : -1;
        LoadVecElement(*element);
        record.last_stress->Fill(0.0);
        record.current_stress->Fill(0.0);
        // The initial stresses of the Cam-clay model, and the point values
        // of its two histories: the void ratio and the preconsolidation
        // pressure.
        std::array<double, 3> camclay_stress{};
        double preconsolidation = 0.0;
        if (model == 2) record.model_history->Fill(0.0);
        if (model == 3)
        {
            record.camclay_history_2->Fill(PlasticityParameter(*solid, 4));
            // With parameter 3 = 2 and parameter 5 = 100, every Gauss point of the element starts
            // at 200.
            preconsolidation = PlasticityParameter(*solid, 3) * PlasticityParameter(*solid, 5);
            for (int k = 0; k < 3; ++k) camclay_stress[k] = PlasticityParameter(*solid, 6 + k);
        }
        FiniteElement::CFiniteElementVec& fe = *fem_vec;
        Math_Group::Matrix& current = *record.current_stress;
        for (int j = 0; j < record.GaussPoints(); ++j)
        {
            // Without conditions, model 2 sets only the current stress and leaves the last-step
            // stress 0, while model 3 sets both. Shear rows stay 0 from the fills above, as the
            // parameters give normal stresses only.
            if (!given)
            {
                if (model == 2)
                    for (int k = 0; k < 3; ++k)
                        current.At(k, j) = PlasticityParameter(*solid, 20 + k);
                if (model == 3)
                {
                    for (int k = 0; k < 3; ++k) record.last_stress->At(k, j) = camclay_stress[k];
                    for (int k = 0; k < m; ++k) current.At(k, j) = record.last_stress->At(k, j);
                }
            }
            else
            {
                // s = a + b x + c y + d z at the point's real coordinates
                fe.GetGaussData(j);
                fe.EvaluateShapeFunctions(2);
                double x = 0.0, y = 0.0, z = 0.0;
                fe.GaussPointRealCoordinates(x, y, z);
                for (int p = 0; p < m; ++p)
                {
                    const CInitialCondition* c = conditions[p];
                    // A component without a condition keeps its 0, even if the solid's plasticity
                    // parameters hold a stress for it.
                    if (!c) continue;
                    for (std::size_t k = 0; k < c->subdomain_ids.size(); ++k)
                    {
                        // A condition lists material groups, each with its own coefficients.
                        // Groups not listed keep 0; for a group listed twice the later entry wins.
                        if (c->subdomain_ids[k] != element->material_group) continue;
                        // With a = -1000, c = 20 and the other coefficients 0, a point at y = -10
                        // gets -1000 + 20 * (-10) = -1200.
                        const double s = c->stress_constant[k] + c->stress_x_coefficient[k] * x +
                                         c->stress_y_coefficient[k] * y +
                                         c->stress_z_coefficient[k] * z;
                        current.At(p, j) = s;
                        record.last_stress->At(p, j) = s;
                    }
                }
            }
            // The second stress level, where the record has one, must start equal to the current
            // stress, or it would not hold the initial state set above.
            if (record.stress_level_2)
                for (int k = 0; k < m; ++k) record.stress_level_2->At(k, j) = current.At(k, j);
            // Parameters 0 to 6 become the seven history rows of each point, also when conditions
            // give the stresses. Model 2 thus needs at least 7 parameters, and 23 when its
            // stresses come from parameters 20 to 22.
            if (model == 2)
                for (int k = 0; k < 7; ++k)
                    record.hardening_history->At(k, j) = PlasticityParameter(*solid, k);
            if (model == 3) record.camclay_history_1->At(j, 0) = preconsolidation;
        }
        element->quadratic = false;
    }
    // Read after the loop, so that the fills above don't wipe the file's values, and before the
    // extrapolation, so that node stresses follow from them.
    if (reload_mode >= 2) ReadStressFile();
    // True unless the name begins with EXCAVATION; the word further inside the name doesn't count.
    if (num_type_name.rfind("EXCAVATION", 0) != 0) ExtrapolateStressStrain();
}

// Elements switched off are passed over, so their records keep the state they had.
void CNQProcessDeformation::UpdateGaussPointHistory()
{
    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
        if (mesh->element_list[e]->mark) RecordOf(e).CopyStressLevel(false);
}

// Corner columns are cleared first, so a node that belongs to no active element shows 0 instead of
// an older value. STRAIN_PLS is cleared along with the stresses.
void CNQProcessDeformation::ExtrapolateStressStrain()
{
    ZeroCornerColumns(*this, kStressNames,
                      "process::CNQProcessDeformation::ExtrapolateStressStrain");
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark) continue;
        LoadVecElement(*element);
        fem_vec->SelectElementMaterials();
        fem_vec->ExtrapolateStressStrain();
    }
}

// The matrices are assigned, not the pointers to them, so last and current stress remain two
// objects of the record. Inactive elements keep their last-step stress in both modes.
void CNQProcessDeformation::ResetLastStresses(bool zero)
{
    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
    {
        if (!mesh->element_list[e]->mark) continue;
        ElementStressRecord& record = RecordOf(e);
        if (zero)
            record.last_stress->Fill(0.0);
        else
            *record.last_stress = *record.current_stress;
    }
}
}  // namespace process
