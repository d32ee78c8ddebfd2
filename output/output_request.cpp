/*
 * Binds output requests to processes and a mesh, and turns the value names they list into column
 * numbers for the writers. The lookups share one order: the process type of the request comes
 * first, then $MSH_TYPE, and the functions that look for a value name end with a search by that
 * name. They read the global process and mesh lists, so those have to be filled before a request
 * is bound, checked or asked for columns. The requests themselves live in one global list that
 * owns them.
 */
#include "output/output_request.h"

#include <algorithm>
#include <iostream>

#include "control/base/messages.h"
#include "mesh/mesh_list.h"
#include "output/vtk_xml.h"
#include "processes/process.h"

std::vector<std::unique_ptr<COutput>> output_requests;

namespace
{
bool Lists(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

COutput::COutput(int id_) : id(id_)
{
    // The geometry that stays when the block has no $GEO_TYPE.
    SetGeomType(GEO_DOMAIN);
}

// Defined here and not in the header, where CVTK is only declared: deleting the vtk member needs
// the complete class.
COutput::~COutput() = default;

int OutputNodeValueColumn(const CNQProcess& process, const std::string& name)
{
    const int column = process.GetNodeValueIndex(name);
    // With a primary variable at column 4 the result is 5, with another value at column 4 it is 4.
    // A negative index is passed on without the shift, so callers can test for it.
    if (column >= 0 && Lists(process.primary_names, name)) return column + 1;
    return column;
}

void COutput::init()
{
    if (GetPcsType() == INVALID_PROCESS)
    {
        std::cerr << "COutput::init(): could not initialize process pointer (process type "
                     "INVALID_PROCESS) and appropriate mesh"
                  << std::endl;
        std::cerr << "COutput::init(): trying to fetch process pointer using msh_type_name ... "
                  << std::endl;
        // A $MSH_TYPE name without a process is an error, while a request with neither type nor
        // name just gets the message and goes on.
        if (!msh_type_name.empty())
        {
            SetPcs(FindProcessByTypeName(msh_type_name));
            if (!GetPcs())
            {
                std::cerr << " failed" << std::endl;
                ExitWithError("Error in COutput::init: the output request " + std::to_string(id) +
                              " names the process type " + msh_type_name +
                              " in $MSH_TYPE, but the model has no such process");
            }
            std::cerr << " successful" << std::endl;
        }
        else
            std::cerr << " failed" << std::endl;
    }
    // The type is asked for after the binding above. The result is not tested here; the Tecplot
    // domain writers test mesh for null themselves.
    mesh = MSHFindByProcessName(ProcessTypeName(GetPcsType()));
}

CNQProcess* COutput::GetBoundProcess() const
{
    // The pointer set by init is preferred; before that the process is searched by type, which can
    // still give null.
    if (GetPcsType() != INVALID_PROCESS)
        return GetPcs() ? GetPcs() : FindProcessByType(GetPcsType());
    if (!msh_type_name.empty()) return FindProcessByTypeName(msh_type_name);
    return nullptr;
}

CNQProcess* COutput::GetProcessByNodeValue(const std::string& name) const
{
    CNQProcess* process = nullptr;
    if (GetPcsType() != INVALID_PROCESS)
        process = FindProcessByType(GetPcsType());
    else if (!msh_type_name.empty())
        process = FindProcessByTypeName(msh_type_name);
    // A process found by type or $MSH_TYPE is returned without a test that it has the name.
    return process ? process : FindProcessByVariableName(name);
}

CNQProcess* ProcessForElementValue(ProcessTypeId type, const std::string& msh_type_name,
                                   const std::string& name)
{
    CNQProcess* process = nullptr;
    if (type != INVALID_PROCESS)
        process = FindProcessByType(type);
    else if (!msh_type_name.empty())
        process = FindProcessByTypeName(msh_type_name);
    // The name is not tested here either. The Tecplot element writer tests it and, on a miss,
    // calls again with INVALID_PROCESS and an empty type name, which leads straight to the search
    // below.
    if (process) return process;
    for (const std::unique_ptr<CNQProcess>& candidate : process_list)
        if (Lists(candidate->element_value_names, name)) return candidate.get();
    return nullptr;
}

CNQProcess* COutput::GetProcessByElementValue(const std::string& name) const
{
    return ProcessForElementValue(GetPcsType(), msh_type_name, name);
}

void COutput::GetNodeIndexVector(std::vector<int>& columns) const
{
    const std::size_t n = std::min(columns.size(), nod_value_names.size());
    auto no_process = [](const std::string& name)
    { std::cout << "Warning in COutput::GetNodeIndexVector - no PCS data: " << name << std::endl; };

    if (GetPcsType() != INVALID_PROCESS)
    {
        CNQProcess* bound = FindProcessByType(GetPcsType());
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::string& name = nod_value_names[i];
            // Mass transport is looked up anew for each name, by the first variable of the
            // process; for other types one process serves all names.
            CNQProcess* process = GetPcsType() == MASS_TRANSPORT
                                      ? FindProcessByTypeAndFirstVariable(MASS_TRANSPORT, name)
                                      : bound;
            if (!process)
            {
                no_process(name);
                // Ends the filling: if the second of three names has no process, the second and
                // third entries keep the caller's values.
                return;
            }
            columns[i] = OutputNodeValueColumn(*process, name);
            // The coupling value is written at its new level as well.
            if (name == "COUPLING" && columns[i] >= 0) ++columns[i];
        }
        return;
    }
    if (!msh_type_name.empty())
    {
        CNQProcess* process = FindProcessByTypeName(msh_type_name);
        if (!process)
        {
            std::cout << "Warning in COutput::GetNodeIndexVector - no PCS data" << std::endl;
            return;
        }
        for (std::size_t i = 0; i < n; ++i)
            columns[i] = OutputNodeValueColumn(*process, nod_value_names[i]);
        return;
    }
    // Without type and $MSH_TYPE, names are searched across all processes only if the model has
    // exactly one mesh; otherwise columns stays as the caller filled it.
    if (all_meshes.size() != 1) return;
    for (std::size_t i = 0; i < n; ++i)
    {
        CNQProcess* process = FindProcessByVariableName(nod_value_names[i]);
        if (!process)
        {
            no_process(nod_value_names[i]);
            return;
        }
        columns[i] = OutputNodeValueColumn(*process, nod_value_names[i]);
    }
}

void COutput::GetElementIndexVector(std::vector<int>& columns) const
{
    if (ele_value_names.empty() || ele_value_names.front().empty()) return;
    // The first name picks the process for the whole list; a later name that this process lacks
    // gets -1, even if another process has it.
    CNQProcess* process = GetProcessByElementValue(ele_value_names.front());
    const std::size_t n = std::min(columns.size(), ele_value_names.size());
    for (std::size_t i = 0; i < n; ++i)
        columns[i] = process ? process->FindElementValueIndex(ele_value_names[i]) : -1;
}

void COutput::checkConsistency()
{
    if (nod_value_names.empty()) return;
    // A name is kept once when any process holds it.
    std::vector<std::string> kept;
    for (const std::string& name : nod_value_names)
    {
        // Every process counts, not just the bound one. With an empty process_list no name is
        // held, so a check made too early would empty the list.
        const bool held = std::any_of(process_list.begin(), process_list.end(),
                                      [&name](const std::unique_ptr<CNQProcess>& process)
                                      { return Lists(process->node_value_names, name); });
        if (held)
        {
            kept.push_back(name);
            continue;
        }
        std::cout << "Warning - no PCS data for output variable " << name << " in ";
        const std::string geometry = GetGeomTypeName();
        if (geometry.empty())
            std::cout << "WARNING: COutput::checkConsistency - invalid geo type" << std::endl;
        else
            std::cout << geometry << " " << geo_name << std::endl;
    }
    // Names are only ever dropped, so a smaller count is enough to show a change; file order and
    // repeated names survive.
    if (kept.size() < nod_value_names.size())
    {
        std::cout << " Reducing output to variables with existing PCS-data " << std::endl;
        nod_value_names = kept;
    }
    if (process_list.empty() && !GetBoundProcess())
        std::cout << "Warning in OUTData - no PCS data" << std::endl;
}

OutputFormat OutputFormatOf(const std::string& dat_type_name)
{
    if (dat_type_name == "TECPLOT" || dat_type_name == "MATLAB") return OutputFormat::Tecplot;
    if (dat_type_name == "VTK") return OutputFormat::LegacyVtk;
    // The comparison is case-sensitive: "PVD_A" matches here, "pvd" falls through to None, which
    // ReadDatType rejects during input.
    if (dat_type_name.find("PVD") != std::string::npos) return OutputFormat::VtkXml;
    return OutputFormat::None;
}

void OUTValidate()
{
    std::cout << "Checking output data " << std::endl;
    for (const std::unique_ptr<COutput>& request : output_requests) request->checkConsistency();
}

void OUTClear()
{
    // Pointers handed out by FindOutputForParticleValue dangle after this, and the ids given by
    // OUTRead start again at 0.
    output_requests.clear();
}

COutput* FindOutputForParticleValue(const std::string& name)
{
    for (const std::unique_ptr<COutput>& request : output_requests)
        if (Lists(request->rwpt_value_names, name)) return request.get();
    return nullptr;
}
