/*
 * Writes the results of one process at one step as a legacy VTK text file. The constructor settles
 * the process name and its mesh, and WriteVTKNodes drives the rest: it checks that the mesh and
 * media can be written, opens the file, and then writes header, points, cells, point values and
 * cell values in the order the format needs. Node values are looked up by variable name across the
 * processes, while ordinary element values come from a single process. A value that cannot be
 * found is left out, and the rest of the file is still written.
 */
#include "output/legacy_vtk.h"

#include <fstream>
#include <iomanip>
#include <iostream>

#include "control/base/names.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "output/element_velocity.h"
#include "output/files_not_written.h"
#include "output/number_format.h"
#include "output/output_request.h"
#include "output/vector_triples.h"
#include "output/vtk_cells.h"
#include "processes/process.h"

namespace
{
// The points and point values written: the corner nodes, which lead the
// node list.
long PointCount(const CFEMesh& mesh)
{
    // The smaller of the two counts keeps the loops over points inside the node list.
    return std::min<long>(mesh.NodeCount(false), static_cast<long>(mesh.node_list.size()));
}

// The medium of an element; the caller has checked that there is one.
CMediumProperties& MediumOf(const Mesh_Group::CElem& element)
{
    return *medium_properties[static_cast<std::size_t>(element.material_group)];
}
}  // namespace

LegacyVtkInterface::LegacyVtkInterface(CFEMesh*, const std::vector<std::string>& nod_value_names_,
                                       const std::vector<std::string>& ele_value_names_,
                                       const std::vector<std::string>& mmp_value_names_,
                                       const std::string& msh_type_name_,
                                       const ProcessInfo* process_info_)
    : nod_value_names(nod_value_names_),
      ele_value_names(ele_value_names_),
      mmp_value_names(mmp_value_names_),
      msh_type_name(msh_type_name_),
      process_info(process_info_)
{
    // The name must be set before the next line, which finds the mesh by it. The mesh may come out
    // null, which WriteVTKNodes tests before anything uses it.
    pcs_type_name = ProcessTypeName(process_info ? process_info->GetPcsType() : INVALID_PROCESS);
    mesh = MSHFindByProcessName(pcs_type_name);
}

// The step follows the process name without a separator: base "run", process "P" and step 3 give
// "run_P3.vtk", and without a valid process "run3.vtk".
std::string LegacyVtkInterface::FileName(int step, const std::string& base_path) const
{
    const std::string process_part =
        pcs_type_name == "INVALID_PROCESS" ? std::string() : "_" + pcs_type_name;
    return base_path + process_part + std::to_string(step) + ".vtk";
}

CNQProcess* LegacyVtkInterface::FindProcessForValue(const std::string& name) const
{
    return ProcessForElementValue(process_info ? process_info->GetPcsType() : INVALID_PROCESS,
                                  msh_type_name, name);
}

// Runs before the file is opened, so a refused mesh neither leaves a partial file nor empties an
// existing one. The mesh must not be null.
bool LegacyVtkInterface::CanWrite() const
{
    for (const auto& e : mesh->element_list)
        if (VtkCellType(e->type) == 0)
        {
            std::cerr << "COutput::WriteVTKElementData MshElemType not handled" << std::endl;
            return false;
        }
    // Only the first medium value name counts, since WriteElementValues writes no other, whereas
    // PERMEABILITY may stand anywhere among the element values.
    bool media_needed = !mmp_value_names.empty() && mmp_value_names.front() == "POROSITY";
    for (const std::string& name : ele_value_names)
        media_needed = media_needed || name == "PERMEABILITY";
    // MediumOf indexes the media without a check, so each element's group must be within range
    // here.
    if (media_needed)
        for (const auto& e : mesh->element_list)
            if (e->material_group < 0 ||
                static_cast<std::size_t>(e->material_group) >= medium_properties.size())
            {
                std::cout << "Warning in LegacyVtkInterface::WriteVTKNodes - no MMP data for "
                             "material group "
                          << e->material_group << std::endl;
                return false;
            }
    return true;
}

// A file that cannot be opened or completed is also noted for the end of the run; a missing mesh
// or a failed CanWrite only gives false.
bool LegacyVtkInterface::WriteVTKNodes(int step, double time, const std::string& base_path) const
{
    if (!mesh)
    {
        std::cout << "Warning in LegacyVtkInterface::WriteVTKNodes - no MSH data" << std::endl;
        return false;
    }
    if (!CanWrite()) return false;
    const std::string name = FileName(step, base_path);
    // Binary mode keeps the line ends the same on all platforms, and an older file of the same
    // name is replaced.
    std::ofstream os(name, std::ios::binary | std::ios::trunc);
    if (!os)
    {
        std::cout << "Could not open file for writing: " << name << std::endl;
        NoteFileNotWritten(name);
        return false;
    }
    UseFastNumberFormatting(os);
    os << std::scientific << std::setprecision(12);
    WriteFileHeader(os, step, time);
    WritePoints(os);
    WriteVTKElementData(os);
    WriteVTKValues(os);
    // Closing flushes the buffered text, so that a late failure such as a full disk shows up in
    // the test below.
    os.close();
    if (os.fail())
    {
        std::cout << "Could not write file: " << name << std::endl;
        NoteFileNotWritten(name);
        return false;
    }
    return true;
}

void LegacyVtkInterface::WriteFileHeader(std::ostream& os, int step, double time) const
{
    os << "# vtk DataFile Version 3.0\n";
    os << "Unstructured Grid from Tolvane\n";
    os << "ASCII\n";
    os << "DATASET UNSTRUCTURED_GRID\n";
    // The 2 announces the number of arrays that follow, here the time and the step, and must
    // change with them.
    os << "FIELD TimesAndCycles 2\n";
    os << "TIME 1 1 double\n";
    os << time << "\n";
    os << "CYLCE 1 1 long\n";
    os << step << "\n";
}

void LegacyVtkInterface::WritePoints(std::ostream& os) const
{
    const long n = PointCount(*mesh);
    os << "POINTS " << n << " double\n";
    for (long i = 0; i < n; ++i)
    {
        const Mesh_Group::CNode& node = *mesh->node_list[i];
        os << node.x << " " << node.y << " " << node.z << "\n";
    }
}

void LegacyVtkInterface::WriteVTKElementData(std::ostream& os) const
{
    // The second number of the CELLS line counts all integers of the section, that is each cell's
    // corner count plus its corner nodes. Two triangles and one quadrilateral give 4 + 4 + 5 = 13.
    long entries = 0;
    for (const auto& e : mesh->element_list) entries += VtkCornerCount(*e) + 1;
    os << "CELLS " << mesh->element_list.size() << " " << entries << "\n";
    for (const auto& e : mesh->element_list)
    {
        os << VtkCornerCount(*e);
        for (int k = 0; k < VtkCornerCount(*e); ++k) os << " " << VtkCornerNode(*e, k);
        os << "\n";
    }
    os << "\n";
    os << "CELL_TYPES " << mesh->element_list.size() << "\n";
    // The types are matched to the cells by position, so this loop must run over the elements in
    // the same order as the one above.
    for (const auto& e : mesh->element_list) os << VtkCellType(e->type) << "\n";
    os << "\n";
}

void LegacyVtkInterface::WriteVTKValues(std::ostream& os) const
{
    WriteNodeValues(os);
    WriteElementValues(os);
}

// Goes through the names in the order of the request. A vector is written at the position of its
// leading name, and its other components are skipped when their turn comes.
void LegacyVtkInterface::WriteNodeValues(std::ostream& os) const
{
    const long n = PointCount(*mesh);
    os << "POINT_DATA " << n << "\n";
    const NodeValueLayout layout = FindNodeValueVectors(nod_value_names);
    std::size_t next_vector = 0;
    for (std::size_t i = 0; i < nod_value_names.size(); ++i)
    {
        const std::string& name = nod_value_names[i];
        // The index moves on only after a match, so the vectors of the layout must be sorted by
        // rising position; one out of order would block those after it.
        if (next_vector < layout.vectors.size() && layout.vectors[next_vector].position == i)
        {
            const NodeValueVector& vector = layout.vectors[next_vector++];
            const CNQProcess* processes[3] = {};
            int columns[3] = {};
            bool complete = true;
            // Each component may live in a different process, so process and column are kept per
            // component. The search ends at the first one missing.
            for (int k = 0; k < 3 && complete; ++k)
            {
                processes[k] = FindProcessByVariableName(vector.components[k]);
                columns[k] =
                    processes[k] ? OutputNodeValueColumn(*processes[k], vector.components[k]) : -1;
                complete = columns[k] >= 0;
            }
            // Decided before the VECTORS line is written, because a header without its values
            // would make the file unreadable.
            if (!complete) continue;
            // A velocity of the table is named by its x name without the
            // axis part ("VELOCITY1_X" gives "VELOCITY1", "VELOCITY_X1"
            // "VELOCITY_"); the second phase keeps its digit ("VELOCITY_2"),
            // so that the two phases' arrays have names of their own.
            std::string array_name =
                vector.velocity_row >= 0 ? name.substr(0, name.size() - 2) : vector.stem_name;
            if (vector.velocity_row == 1) array_name += name.back();
            os << "VECTORS " << array_name << " double\n";
            for (long node = 0; node < n; ++node)
                os << processes[0]->FetchNodeValue(node, columns[0]) << " "
                   << processes[1]->FetchNodeValue(node, columns[1]) << " "
                   << processes[2]->FetchNodeValue(node, columns[2]) << "\n";
            continue;
        }
        if (layout.in_vector[i]) continue;
        const CNQProcess* p = FindProcessByVariableName(name);
        const int column = p ? OutputNodeValueColumn(*p, name) : -1;
        // A name without a process or a column is passed over without a message.
        if (column < 0) continue;
        os << "SCALARS " << name << " double 1\n";
        os << "LOOKUP_TABLE default\n";
        for (long node = 0; node < n; ++node) os << p->FetchNodeValue(node, column) << "\n";
    }

    // The gas saturation of a two-phase flow, from the liquid saturation.
    if (nod_value_names.empty()) return;
    // The process of the first requested name alone decides whether this array is added;
    // SATURATION1 itself need not be requested.
    const CNQProcess* first = FindProcessByVariableName(nod_value_names.front());
    if (!first || first->type_code != TYPE_CODE_MULTI_PHASE_FLOW) return;
    const int column = OutputNodeValueColumn(*first, "SATURATION1");
    if (column < 0) return;
    os << "SCALARS SATURATION2 double 1\n";
    os << "LOOKUP_TABLE default\n";
    for (long node = 0; node < n; ++node)
        // S2 = 1 - S1
        os << 1.0 - first->FetchNodeValue(node, column) << "\n";
}

// Writes up to three groups of cell arrays: the requested element values, the first medium value
// and the material groups.
void LegacyVtkInterface::WriteElementValues(std::ostream& os) const
{
    const std::size_t elements = mesh->element_list.size();
    bool header_written = false;
    // CELL_DATA may appear only once and must precede the first cell array. Each group calls this
    // helper, so whichever comes first writes the line, and with no group there is no section.
    auto header = [&]
    {
        if (!header_written) os << "CELL_DATA " << elements << "\n";
        header_written = true;
    };

    if (!ele_value_names.empty())
    {
        header();
        // The process found for the first name serves all names in the loop except VELOCITY and
        // PERMEABILITY, which do not use it. A name this process lacks is left out.
        const CNQProcess* g = FindProcessForValue(ele_value_names.front());
        for (const std::string& name : ele_value_names)
        {
            if (name == "VELOCITY")
            {
                // The velocity at each element's first Gauss point.
                os << "VECTORS velocity double \n";
                for (std::size_t e = 0; e < elements; ++e)
                {
                    // The components arrive already turned to x, y, z, so they need no further
                    // reordering here.
                    for (double v : ElementVelocity(*mesh, static_cast<long>(e),
                                                    "LegacyVtkInterface::WriteVTKValues"))
                        os << v << " ";
                    os << "\n";
                }
                continue;
            }
            if (name == "PERMEABILITY")
            {
                os << "VECTORS permeability double \n";
                for (std::size_t e = 0; e < elements; ++e)
                {
                    const std::array<double, 9> k =
                        MediumOf(*mesh->element_list[e]).PermeabilityTensor(static_cast<long>(e));
                    // Entries 0, 4 and 8 are the diagonal of the 3 by 3 tensor; the off-diagonal
                    // entries are not written.
                    os << k[0] << " " << k[4] << " " << k[8] << " \n";
                }
                continue;
            }
            const int column = g ? g->FindElementValueIndex(name) : -1;
            if (column < 0) continue;
            os << "SCALARS " << name << " double 1\n";
            os << "LOOKUP_TABLE default\n";
            for (std::size_t e = 0; e < elements; ++e)
                os << g->FetchElementValue(static_cast<long>(e), column) << "\n";
        }
    }

    if (!mmp_value_names.empty())
    {
        header();
        // Any name other than POROSITY gets a zero for each element, which keeps the array at the
        // length CELL_DATA announced.
        const bool porosity = mmp_value_names.front() == "POROSITY";
        os << "SCALARS " << mmp_value_names.front() << " double 1\n";
        os << "LOOKUP_TABLE default\n";
        for (std::size_t e = 0; e < elements; ++e)
        {
            if (porosity)
                os << MediumOf(*mesh->element_list[e]).Porosity(static_cast<long>(e), 0.0) << "\n";
            else
            {
                os << 0.0 << "\n";
                std::cout << "COutput::WriteVTKValues: no MMP values specified" << std::endl;
            }
        }
    }

    // The material groups are written without being requested, as soon as there are two media to
    // tell apart. This can be the group that opens the CELL_DATA section.
    if (medium_properties.size() >= 2)
    {
        header();
        os << "SCALARS MatGroup int 1\n";
        os << "LOOKUP_TABLE default\n";
        for (const auto& e : mesh->element_list) os << e->material_group << "\n";
    }
}
