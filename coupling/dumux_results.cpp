// The DuMux result file of a step: reading, checking, and the transfer into
// the processes.
#include <cmath>
#include <ctime>
#include <iostream>

#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "coupling/coupling_mesh.h"
#include "coupling/dumux_coupling.h"
#include "coupling/dumux_text_reader.h"
#include "coupling/exchange_files.h"
#include "fem/scalar_element.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace
{
// The columns that a result file begins with, by phase count.
const std::vector<std::string> kOnePhaseHeader = {"index", "x", "y", "z", "p", "qx", "qy", "qz"};
const std::vector<std::string> kTwoPhaseHeader = {
    "index", "x",          "y",      "z",   "p1",  "p2",  "S1",           "S2",
    "qx1",   "qy1",        "qz1",    "qx2", "qy2", "qz2", "X_CO2inBrine", "X_NaClInBrine",
    "T",     "rho_liquid", "rho_gas"};

// The fields of one result row as numbers; a field that is no finite number
// ends the run naming the file, its line and the column.
class ResultRow
{
public:
    ResultRow(const DuMuxTextReader& reader, int row, const std::string& path)
        : reader_(reader), row_(row), path_(path)
    {
    }
    double operator[](std::size_t column) const
    {
        const std::string& text = reader_.rows[row_][column];
        double value = 0.0;
        if (!ParseDouble(text, value) || !std::isfinite(value))
            ExitWithError(InputMessage("Error", "ReadDuMuxData", path_, reader_.row_lines[row_],
                                       reader_.header[column], "\"" + text + "\" is not a number"));
        return value;
    }

private:
    const DuMuxTextReader& reader_;
    int row_;
    const std::string& path_;
};
}  // namespace

void DuMuxCoupling::ReadDuMuxData(CNQProcess& process, const std::string& result_path, int step)
{
    std::cout << "        ReadDuMuxData() ";
    const std::clock_t start = std::clock();
    const CFEMesh& mesh = CouplingMesh("ReadDuMuxData");
    element_dimension = mesh.element_list.empty() ? 0 : mesh.element_list.front()->dimension;

    DuMuxTextReader reader;
    if (reader.Read(result_path, " ")) ExitWithError("The program is canceled");

    const std::size_t phases = phase_names.size();
    const std::vector<std::string>& expected = phases == 1 ? kOnePhaseHeader : kTwoPhaseHeader;
    if (reader.header.size() < expected.size() ||
        !std::equal(expected.begin(), expected.end(), reader.header.begin()))
        ExitWithError("The header of the DUMUX result file does not fit to the definition!");

    // One row per mesh node at every step; the coordinates of the first
    // step must be the mesh's, to the last digit.
    BuildNodeData();
    const std::size_t nodes = mesh.node_list.size();
    if (static_cast<std::size_t>(reader.row_count) != nodes)
        ExitWithError("The number of nodes is not equal between PMX and DUMUX! " +
                      std::to_string(nodes) + ", " + std::to_string(reader.row_count));
    if (step == 1)
        for (int i = 0; i < reader.row_count; ++i)
        {
            const ResultRow row(reader, i, result_path);
            const Mesh_Group::CNode& node = *mesh.node_list[i];
            if (row[1] != node.x || row[2] != node.y || row[3] != node.z)
                ExitWithError("The node coordinates are not equal between PMX and DUMUX!");
        }

    // Columns from the fourth on: the pressures, the saturations (two
    // phases), three flow components per phase, then (two phases) the CO2
    // and NaCl mass fractions, the temperature and the two densities.
    for (int i = 0; i < reader.row_count; ++i)
    {
        const ResultRow row(reader, i, result_path);
        DuMuxNodeData& r = *node_data[i];
        std::size_t column = 4;
        for (std::size_t k = 0; k < phases; ++k) r.pressure[k] = row[column++];
        if (phases > 1)
            for (std::size_t k = 0; k < phases; ++k) r.saturation[k] = row[column++];
        for (std::size_t k = 0; k < phases; ++k)
            for (double& q : r.flow[k]) q = row[column++];
        if (phases > 1)
        {
            r.x_co2 = row[column++];
            r.x_nacl = row[column++];
            r.temperature = row[column++];
            r.density[0] = row[column++];
            r.density[1] = row[column++];
        }
    }
    std::cout << "                    Time: " << ProcessorSecondsSince(start) << " seconds."
              << std::endl;

    // Check file of what was read, with the dissolved CO2 of the result:
    // c = X_CO2 rho_liquid / (M_CO2 0.001).
    std::vector<double> c(node_data.size(), 0.0);
    if (phases > 1)
        for (std::size_t i = 0; i < c.size(); ++i)
            c[i] = node_data[i]->x_co2 * node_data[i]->density[0] / (molar_mass_co2 * 0.001);
    const std::string check_path = CheckFilePath(process, "CheckDataRedIn_", step);
    if (!WriteCheckFile(check_path, c))
        ExitWithError("Error in ReadDuMuxData: the check file " + check_path +
                      " cannot be written");
}

void DuMuxCoupling::TransferResultsToProcesses(CNQProcess& process)
{
    const char* caller = "DuMuxCoupling::TransferResultsToProcesses";
    const CFEMesh& mesh = CouplingMesh(caller);
    const bool two_phases = phase_names.size() == 2;
    const std::vector<std::array<const char*, 3>> velocity_names = {
        {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"},
        {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"}};
    std::vector<std::array<int, 3>> velocity_columns(phase_names.size());
    for (std::size_t k = 0; k < phase_names.size(); ++k)
        for (int d = 0; d < 3; ++d)
            velocity_columns[k][d] = process.NodeValueColumn(velocity_names[k][d], caller);

    // Node values of the flow process: with two phases the capillary
    // pressure (gas minus liquid) as PRESSURE1; one phase gives its pressure.
    const int pressure1 = process.NodeValueColumn("PRESSURE1", caller) + 1;
    int pressure2 = -1, saturation1 = -1, density1 = -1, density2 = -1;
    if (two_phases)
    {
        pressure2 = process.NodeValueColumn("PRESSURE2", caller) + 1;
        saturation1 = process.NodeValueColumn("SATURATION1", caller) + 1;
        density1 = process.NodeValueColumn("DENSITY1", caller);
        density2 = process.NodeValueColumn("DENSITY2", caller);
    }
    for (std::size_t i = 0; i < mesh.node_list.size(); ++i)
    {
        const long n = static_cast<long>(i);
        const DuMuxNodeData& r = *node_data[i];
        process.StoreNodeValue(n, pressure1,
                               two_phases ? r.pressure[1] - r.pressure[0] : r.pressure[0]);
        for (std::size_t k = 0; k < phase_names.size(); ++k)
            for (int d = 0; d < 3; ++d)
                process.StoreNodeValue(n, velocity_columns[k][d], r.flow[k][d]);
        if (two_phases)
        {
            process.StoreNodeValue(n, pressure2, r.pressure[1]);
            process.StoreNodeValue(n, saturation1, r.saturation[0]);
            process.StoreNodeValue(n, density1, r.density[0]);
            process.StoreNodeValue(n, density2, r.density[1]);
        }
    }

    // The dissolved CO2 in mol/m3: DIC = X_CO2 rho_liquid / (M_CO2 0.001).
    if (two_phases)
    {
        CNQProcess& co2 = Co2Process();
        const int column = co2.NodeValueColumn(co2.primary_names.front(), caller) + 1;
        for (std::size_t i = 0; i < node_data.size(); ++i)
        {
            const DuMuxNodeData& r = *node_data[i];
            const double dic = r.x_co2 * r.density[0] / (molar_mass_co2 * 0.001);
            co2.StoreNodeValue(static_cast<long>(i), column, dic);
            if (dic < 0.0)
                std::cout << "Node: " << i << " Druck: " << r.pressure[1] << " X_CO2: " << r.x_co2
                          << " Dichte: " << r.density[0] << " C(4): " << dic
                          << "\n  Fehler in Berechnung von DIC: " << dic << std::endl;
        }
    }

    // The Gauss-point velocities of every phase from its node velocities.
    if (!process.fem || !process.mesh)
        ExitWithError("Error in " + std::string(caller) + ": " + process.TypeName() +
                      " has no element object");
    for (std::size_t k = 0; k < phase_names.size(); ++k)
        for (const auto& element : process.mesh->element_list)
        {
            if (!element->mark) continue;
            process.fem->LoadElementGeometry(*element);
            process.fem->InterpolateGPVelocitiesDumux(velocity_columns[k].data(), &process,
                                                      static_cast<int>(k));
        }
}

bool DuMuxCoupling::BuildNodeData()
{
    if (!node_data.empty()) return true;
    const std::size_t phases = phase_names.size();
    for (const auto& node : CouplingMesh("DuMuxCoupling::BuildNodeData").node_list)
    {
        auto record = std::make_unique<DuMuxNodeData>();
        record->x = node->x;
        record->y = node->y;
        record->z = node->z;
        record->pressure.assign(phases, -1e99);
        record->saturation.assign(phases, -1e99);
        record->density.assign(phases, 0.0);
        record->flow.assign(phases, {-1e99, -1e99, -1e99});
        node_data.push_back(std::move(record));
    }
    return true;
}
