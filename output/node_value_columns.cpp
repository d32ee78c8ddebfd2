/*
 * Turns the names of an output request into a list of columns, each bound beforehand to a process,
 * column indices or a fluid phase, so that process values are read by index for every node.
 * NodeValueColumns builds the list, ColumnHeader gives an entry's header text and NodeColumnValue
 * its number at a node. The columns keep plain pointers to the processes and must not outlive
 * them. Inner fluxes are the exception: their number has to come from the caller.
 */
#include "output/node_value_columns.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "control/base/messages.h"
#include "materials/fluid_properties.h"
#include "materials/stress_tensor.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "output/output_request.h"
#include "processes/process.h"

bool HoldsNodeValue(const CNQProcess& process, const std::string& name)
{
    return std::find(process.node_value_names.begin(), process.node_value_names.end(), name) !=
           process.node_value_names.end();
}

namespace
{
NodeValueColumn Column(NodeValueColumn::Kind kind, const std::string& label, bool quoted,
                       CNQProcess* process)
{
    NodeValueColumn c;
    c.kind = kind;
    c.label = label;
    c.quoted = quoted;
    c.process = process;
    return c;
}

// The process must hold the name; callers test that first with HoldsNodeValue.
NodeValueColumn ValueColumn(CNQProcess& process, const std::string& name)
{
    NodeValueColumn c = Column(NodeValueColumn::Kind::Value, name, true, &process);
    c.column = OutputNodeValueColumn(process, name);
    return c;
}

// The fluid phase a property name ends in ("DENSITY1": 0); -1 when the
// name ends in no digit.
int FluidPhaseOf(const std::string& name)
{
    // Names count phases from 1, the result from 0. A final '0' is refused like a letter, and only
    // the last character is read, so "DENSITY12" gives phase 1.
    if (name.empty() || name.back() < '1' || name.back() > '9') return -1;
    return name.back() - '1';
}
}  // namespace

namespace
{
// The invariant columns of the first deformation process, if any.
void AppendDeformationColumns(std::vector<NodeValueColumn>& columns, const char* writer)
{
    CNQProcess* deformation = nullptr;
    for (const std::unique_ptr<CNQProcess>& p : process_list)
        if (ProcessTypeIsDeformation(p->GetPcsType()))
        {
            deformation = p.get();
            break;
        }
    if (!deformation) return;
    static const char* const kStresses[6] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ",
                                             "STRESS_XY", "STRESS_XZ", "STRESS_YZ"};
    static const char* const kStrains[6] = {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ",
                                            "STRAIN_XY", "STRAIN_XZ", "STRAIN_YZ"};
    // With index 2 all six components are used, otherwise the first four, which is why xz and yz
    // must stay last in both name lists.
    const int count = problem_dimension_index == 2 ? 6 : 4;
    struct Invariant
    {
        NodeValueColumn::Kind kind;
        const char* header;
        const char* separator;
        const char* const* names;
    };
    const Invariant invariants[3] = {
        {NodeValueColumn::Kind::MeanStress, " p_(1st_Invariant) ", " ", kStresses},
        {NodeValueColumn::Kind::DeviatoricStress, " q_(2nd_Invariant)  ", "  ", kStresses},
        {NodeValueColumn::Kind::EffectiveStrain, " Effective_Strain", " ", kStrains}};
    for (const Invariant& invariant : invariants)
    {
        NodeValueColumn c = Column(invariant.kind, invariant.header, false, deformation);
        // A non-empty header takes precedence over the label in ColumnHeader, so the blanks inside
        // these texts reach the file unchanged.
        c.header = invariant.header;
        c.separator = invariant.separator;
        c.component_count = count;
        // The order of the names is the order in which DeviatorNorm fills its tensor; the two must
        // change together.
        for (int k = 0; k < count; ++k)
            c.components[k] = deformation->NodeValueColumn(invariant.names[k], writer);
        columns.push_back(c);
    }
}
}  // namespace

// A requested name can give no column, one or two, so positions in the result do not match
// positions in nod_value_names.
std::vector<NodeValueColumn> NodeValueColumns(const COutput& output, NodeColumnFile file,
                                              const char* writer)
{
    std::vector<NodeValueColumn> columns;
    auto no_process = [&](const std::string& name)
    {
        if (file != NodeColumnFile::Domain)
            std::cout << "Warning in " << writer << " - no PCS data for " << name << std::endl;
    };
    const bool transport = output.GetPcsType() == MASS_TRANSPORT;
    CNQProcess* bound = output.GetBoundProcess();

    for (const std::string& name : output.nod_value_names)
    {
        if (transport)
        {
            // The transport process of the component, at its new level.
            CNQProcess* p = FindProcessByTypeAndFirstVariable(MASS_TRANSPORT, name);
            if (p && HoldsNodeValue(*p, name))
                columns.push_back(ValueColumn(*p, name));
            else
                no_process(name);
            continue;
        }
        // Tested before the ordinary lookup, so FLUX in a point file is the inner flux even where
        // a process holds a node value of that name; an OVERLAND_FLOW request takes the stored
        // value instead.
        if (file == NodeColumnFile::Point && name == "FLUX" && output.GetPcsType() != OVERLAND_FLOW)
        {
            if (!bound)
            {
                no_process(name);
                continue;
            }
            columns.push_back(Column(NodeValueColumn::Kind::InnerFlux, name, true, bound));
            continue;
        }
        CNQProcess* p = bound && HoldsNodeValue(*bound, name) ? bound : FindProcessByVariableName(name);
        if (!p || !HoldsNodeValue(*p, name))
        {
            no_process(name);
            continue;
        }
        columns.push_back(ValueColumn(*p, name));
        if (p->type_code == TYPE_CODE_MULTI_PHASE_FLOW && Holds(name, "SATURATION"))
        {
            // A copy rather than a reference, since push_back may move the vector's elements. It
            // keeps the process and column index, so both columns read the same stored number: 0.3
            // gives 0.3 and then 0.7.
            NodeValueColumn c = columns.back();
            c.kind = NodeValueColumn::Kind::SaturationComplement;
            c.label = "SATURATION2";
            c.quoted = false;
            columns.push_back(c);
        }
        // The stored FLUX has its column already; this adds the inner flux beside it.
        if (file == NodeColumnFile::Polyline && name == "FLUX")
        {
            columns.push_back(Column(NodeValueColumn::Kind::InnerFlux, "FLUX_INNER", false, p));
        }
    }

    // Transport requests for domain and point files end here; those for polyline files go on to
    // the fluid properties and the invariants.
    if (transport && file != NodeColumnFile::Polyline) return columns;
    for (const std::string& name : output.mfp_value_names)
    {
        const int phase = FluidPhaseOf(name);
        // With a single fluid, "DENSITY2" means phase 1 and fails the upper bound. Unlike
        // no_process, this warning also appears for domain files.
        if (phase < 0 || phase >= static_cast<int>(fluid_properties.size()))
        {
            std::cout << "Warning in " << writer << " - no fluid phase for the property " << name
                      << "; the column is left out" << std::endl;
            continue;
        }
        columns.push_back(Column(NodeValueColumn::Kind::FluidProperty, name, true, nullptr));
        columns.back().phase = phase;
    }
    if (file != NodeColumnFile::Domain) AppendDeformationColumns(columns, writer);
    return columns;
}

namespace
{
// sqrt(3/2 d:d) of the deviator of the node's tensor in the columns; the
// mean of its normal entries into mean.
double DeviatorNorm(const NodeValueColumn& c, long node, double& mean)
{
    // Entries past component_count stay zero, so four components mean a tensor without xz and yz
    // shear.
    double s[6] = {0, 0, 0, 0, 0, 0};
    for (int k = 0; k < c.component_count; ++k) s[k] = c.process->FetchNodeValue(node, c.components[k]);
    // The call leaves the deviator in s and returns the sum of the normal entries, so it must come
    // before the contraction. Normal entries -3, -6, -9 without shear give the sum -18, the mean
    // -6 and the deviator 3, 0, -3; d:d is then 18 and the result sqrt(27), about 5.196.
    mean = RemoveMeanStress(s) / 3.0;
    // Integer division keeps the leading digit of a two-digit code: 32 gives 3.
    const int dimension = c.process->mesh ? c.process->mesh->coordinate_code / 10 : 0;
    return std::sqrt(1.5 * TensorDoubleContraction(s, s, dimension));
}
}  // namespace

double NodeColumnValue(const NodeValueColumn& column, long node)
{
    switch (column.kind)
    {
        case NodeValueColumn::Kind::Value:
            return column.process->FetchNodeValue(node, column.column);
        case NodeValueColumn::Kind::SaturationComplement:
            // S2 = 1 - S1
            return 1.0 - column.process->FetchNodeValue(node, column.column);
        case NodeValueColumn::Kind::FluidProperty:
            return MFPGetNodeValue(node, column.label, column.phase);
        case NodeValueColumn::Kind::MeanStress:
        {
            double mean = 0.0;
            DeviatorNorm(column, node, mean);
            // The sign is reversed: a mean of -6 is written as 6.
            return -mean;
        }
        // Stresses and strains share one formula, including the factor 3/2; they differ only in
        // the columns that were bound.
        case NodeValueColumn::Kind::DeviatoricStress:
        case NodeValueColumn::Kind::EffectiveStrain:
        {
            double mean = 0.0;
            return DeviatorNorm(column, node, mean);
        }
        case NodeValueColumn::Kind::InnerFlux:
            break;
    }
    return 0.0;
}

std::string ColumnHeader(const NodeValueColumn& column, NodeColumnFile file)
{
    if (!column.header.empty()) return column.header;
    if (!column.quoted) return column.label + " ";
    return (file == NodeColumnFile::Point ? " \"" : "\"") + column.label + "\" ";
}

