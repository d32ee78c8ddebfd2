// Tecplot files of the whole domain: the node values with the connectivity,
// one file per element type, and the element values.
//
//   B_domain[_M][_P]<type>.tec       node values ("_line", "_quad", ...)
//   B_domain_ele[_P][_M].tec         element values
//   B_domain_PCON[_M][_P]<type>.tec  node files of a $PCON_VALUES request
//
// Every output appends a header and one zone to each file. Node files are
// finite-element point zones over all corner nodes, with the marked
// elements of the file's type as cells.
#include <iostream>

#include "control/base/messages.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "output/element_velocity.h"
#include "output/node_value_columns.h"
#include "output/output_request.h"
#include "output/tecplot_file.h"
#include "processes/process.h"

namespace
{
struct ElementTypeFile
{
    MshElemType type;
    const char* suffix;
    const char* zone_type;
};

// The element types in type order, with the file suffix and zone type.
const ElementTypeFile kElementTypeFiles[] = {
    {MshElemType::LINE, "_line", "QUADRILATERAL"}, {MshElemType::QUAD, "_quad", "QUADRILATERAL"},
    {MshElemType::HEX, "_hex", "BRICK"},           {MshElemType::TRI, "_tri", "QUADRILATERAL"},
    {MshElemType::TET, "_tet", "TETRAHEDRON"},     {MshElemType::PRIS, "_pris", "BRICK"},
    {MshElemType::PYRA, "_pyra", "BRICK"}};

long CountElements(const CFEMesh& mesh, MshElemType type, bool marked_only)
{
    long n = 0;
    for (const auto& e : mesh.element_list)
        if (e->type == type && (e->mark || !marked_only)) ++n;
    return n;
}

// The displacement added to the node coordinates: amplifier times the
// displacement of a deformation process, in the first components up to the
// problem dimension.
struct Displacement
{
    const CNQProcess* process = nullptr;
    int columns[3] = {-1, -1, -1};
    int components = 0;
    double amplifier = 0.0;

    explicit Displacement(double amplifier_) : amplifier(amplifier_)
    {
        if (!(deformation_present || dynamic_deformation_present) || problem_dimension_index < 0)
            return;
        process = FindProcessByVariableName("DISPLACEMENT_X1");
        if (!process) return;
        static const char* const names[] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1",
                                            "DISPLACEMENT_Z1"};
        components = std::min(problem_dimension_index + 1, 3);
        for (int k = 0; k < components; ++k)
        {
            if (!HoldsNodeValue(*process, names[k]))
            {
                process = nullptr;
                return;
            }
            columns[k] = OutputNodeValueColumn(*process, names[k]);
        }
    }
    // x + amplifier u
    void Coordinates(const Mesh_Group::CNode& node, long n, double* xyz) const
    {
        xyz[0] = node.x;
        xyz[1] = node.y;
        xyz[2] = node.z;
        if (!process) return;
        for (int k = 0; k < components; ++k)
            xyz[k] += amplifier * process->FetchNodeValue(n, columns[k]);
    }
};

void WriteTecplotDomainHeader(std::ostream& os, const COutput& output, MshElemType type,
                              const char* zone_type, const std::vector<NodeValueColumn>& columns)
{
    os << "VARIABLES  = \"X\",\"Y\",\"Z\"";
    for (const NodeValueColumn& c : columns)
        os << (c.quoted ? ", \"" + c.label + "\"" : ", " + c.label);
    os << "\n";
    os << "ZONE T=\"" << output.output_time << "s\", N=" << output.mesh->corner_node_count
       << ", E=" << CountElements(*output.mesh, type, true) << ", F=FEPOINT, ET=" << zone_type
       << "\n";
}

// One row per corner node: the (displaced) coordinates and the columns,
// every number followed by a blank.
void WriteNodeValuesTEC(std::ostream& os, const COutput& output,
                        const std::vector<NodeValueColumn>& columns)
{
    const CFEMesh& mesh = *output.mesh;
    const Displacement displacement(output.amplifier);
    const long n = std::min<long>(mesh.corner_node_count, static_cast<long>(mesh.node_list.size()));
    for (long i = 0; i < n; ++i)
    {
        double xyz[3];
        displacement.Coordinates(*mesh.node_list[i], i, xyz);
        os << xyz[0] << " " << xyz[1] << " " << xyz[2] << " ";
        for (const NodeValueColumn& c : columns) os << NodeColumnValue(c, i) << " ";
        os << "\n";
    }
}

void WriteElementsOfType(std::ostream& os, const CFEMesh& mesh, MshElemType type)
{
    for (const auto& e : mesh.element_list)
        if (e->mark && e->type == type) e->PrintTecplotConnectivity(os);
}

// The node files of the element types present, named B + part + the types
// of the request + the type suffix; PCON files leave out the last type.
void WriteNodeFiles(COutput& output, const char* writer, const std::string& part, int type_count)
{
    if (!output.mesh)
    {
        std::cout << "Warning in COutput::NODWriteDOMDataTEC() - no MSH data" << std::endl;
        return;
    }
    const std::vector<NodeValueColumn> columns =
        NodeValueColumns(output, NodeColumnFile::Domain, writer);
    std::string types;
    if (!output.msh_type_name.empty()) types += "_" + output.msh_type_name;
    if (output.GetPcsType() != INVALID_PROCESS) types += "_" + ProcessTypeName(output.GetPcsType());
    for (int t = 0; t < type_count; ++t)
    {
        const ElementTypeFile& file = kElementTypeFiles[t];
        if (CountElements(*output.mesh, file.type, false) == 0) continue;
        std::ofstream os;
        const std::string name = output.file_base_name + part + types + file.suffix + ".tec";
        if (!OpenTecplotFile(output, name, writer, os)) continue;
        WriteTecplotDomainHeader(os, output, file.type, file.zone_type, columns);
        WriteNodeValuesTEC(os, output, columns);
        WriteElementsOfType(os, *output.mesh, file.type);
    }
}
}  // namespace

void COutput::NODWriteDOMDataTEC()
{
    if (nod_value_names.empty() && mfp_value_names.empty()) return;
    WriteNodeFiles(*this, "COutput::NODWriteDOMDataTEC", "_domain", 7);
}

void COutput::WriteDomainPCONValuesTEC()
{
    // The PCON names have no values anywhere; the files hold the
    // coordinates and the node and fluid columns of the request.
    WriteNodeFiles(*this, "COutput::WriteDomainPCONValuesTEC", "_domain_PCON", 6);
}

namespace
{
// A column of the element file: an element value of a process, or a
// component of the element velocity.
struct ElementColumn
{
    std::string label;
    bool quoted = false;  // the header writes the label between double quotes
    const CNQProcess* process = nullptr;  // null: the Gauss-point velocity
    int column = -1;                      // the component for a velocity
};

bool HoldsVelocity(const std::string& name)
{
    return name.find("VELOCITY") != std::string::npos;
}

bool HoldsElementValue(const CNQProcess& process, const std::string& name)
{
    return process.FindElementValueIndex(name) >= 0;
}

// The element columns of the request: the velocity (VX, VY, VZ) when a
// name holds "VELOCITY", then every other name that a process holds.
std::vector<ElementColumn> ElementColumns(const COutput& output)
{
    std::vector<ElementColumn> columns;
    bool velocity = false;
    for (const std::string& name : output.ele_value_names) velocity = velocity || HoldsVelocity(name);
    if (velocity)
    {
        static const char* const labels[] = {"VX", "VY", "VZ"};
        static const char* const names[] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
        const CNQProcess* momentum = FindProcessByType(FLUID_MOMENTUM);
        for (int k = 0; k < 3; ++k)
        {
            ElementColumn c;
            c.label = labels[k];
            c.quoted = true;
            c.column = k;
            if (momentum)
            {
                // The new level of the fluid momentum's element velocity.
                const int column = momentum->FindElementValueIndex(names[k]);
                if (column < 0)
                    ExitWithError("Error in COutput::WriteDomainElementValuesTEC: the "
                                  "FLUID_MOMENTUM process has no element value " +
                                  std::string(names[k]));
                c.process = momentum;
                c.column = column + 1;
            }
            columns.push_back(c);
        }
    }
    for (const std::string& name : output.ele_value_names)
    {
        if (HoldsVelocity(name)) continue;
        const CNQProcess* p = output.GetProcessByElementValue(name);
        if (!p || !HoldsElementValue(*p, name))
            p = ProcessForElementValue(INVALID_PROCESS, std::string(), name);
        if (!p) continue;
        columns.push_back({name, false, p, p->FindElementValueIndex(name)});
    }
    return columns;
}

void WriteTecplotVelocityHeader(std::ostream& os, const COutput& output,
                                const std::vector<ElementColumn>& columns)
{
    os << "VARIABLES = \"X\",\"Y\",\"Z\"";
    for (const ElementColumn& c : columns)
        os << (c.quoted ? ",\"" + c.label + "\"" : "," + c.label);
    os << "\n";
    os << "ZONE T=\"" << output.output_time << "s\", I=" << output.mesh->element_list.size()
       << ", F=POINT, C=BLACK\n";
}

void WriteElementValuesTEC(std::ostream& os, const COutput& output,
                           const std::vector<ElementColumn>& columns)
{
    const CFEMesh& mesh = *output.mesh;
    bool gauss_point_velocity = false;
    for (const ElementColumn& c : columns) gauss_point_velocity = gauss_point_velocity || !c.process;
    for (std::size_t e = 0; e < mesh.element_list.size(); ++e)
    {
        const Mesh_Group::CElem& element = *mesh.element_list[e];
        os << element.centroid[0] << " " << element.centroid[1] << " " << element.centroid[2]
           << " ";
        std::array<double, 3> velocity{};
        if (gauss_point_velocity)
            velocity = ElementVelocity(mesh, static_cast<long>(e), "COutput::WriteDomainElementValuesTEC");
        for (const ElementColumn& c : columns)
            os << (c.process ? c.process->FetchElementValue(static_cast<long>(e), c.column)
                             : velocity[c.column])
               << " ";
        os << "\n";
    }
}
}  // namespace

void COutput::WriteDomainElementValuesTEC()
{
    if (ele_value_names.empty()) return;
    if (!mesh)
    {
        std::cout << "Warning in COutput::WriteDomainElementValuesTEC - no MSH data" << std::endl;
        return;
    }
    const std::vector<ElementColumn> columns = ElementColumns(*this);
    std::string name = file_base_name + "_domain_ele";
    if (GetPcsType() != INVALID_PROCESS) name += "_" + ProcessTypeName(GetPcsType());
    if (msh_type_name.size() > 1) name += "_" + msh_type_name;
    name += ".tec";
    std::ofstream os;
    if (!OpenTecplotFile(*this, name, "COutput::WriteDomainElementValuesTEC", os)) return;
    WriteTecplotVelocityHeader(os, *this, columns);
    WriteElementValuesTEC(os, *this, columns);
}
