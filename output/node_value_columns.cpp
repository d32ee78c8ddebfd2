#include "output/node_value_columns.h"

#include <algorithm>
#include <iostream>

#include "control/base/messages.h"
#include "materials/fluid_properties.h"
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
    if (name.empty() || name.back() < '1' || name.back() > '9') return -1;
    return name.back() - '1';
}
}  // namespace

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
            NodeValueColumn c = columns.back();
            c.kind = NodeValueColumn::Kind::SaturationComplement;
            c.label = "SATURATION2";
            c.quoted = false;
            columns.push_back(c);
        }
        if (file == NodeColumnFile::Polyline && name == "FLUX")
        {
            columns.push_back(Column(NodeValueColumn::Kind::InnerFlux, "FLUX_INNER", false, p));
        }
    }

    if (transport && file != NodeColumnFile::Polyline) return columns;
    for (const std::string& name : output.mfp_value_names)
    {
        const int phase = FluidPhaseOf(name);
        if (phase < 0 || phase >= static_cast<int>(fluid_properties.size()))
        {
            std::cout << "Warning in " << writer << " - no fluid phase for the property " << name
                      << "; the column is left out" << std::endl;
            continue;
        }
        columns.push_back(Column(NodeValueColumn::Kind::FluidProperty, name, true, nullptr));
        columns.back().phase = phase;
    }
    return columns;
}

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
        case NodeValueColumn::Kind::InnerFlux:
            break;
    }
    return 0.0;
}

void RefuseDeformationColumns(const char* writer)
{
    for (const std::unique_ptr<CNQProcess>& p : process_list)
        if (ProcessTypeIsDeformation(p->GetPcsType()))
            ExitNotBuilt(writer, "write the stress and strain invariants of a deformation process");
}
