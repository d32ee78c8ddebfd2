// The element-wise distributed medium properties: the distribution files read
// by a table for the keyword scanner, the values of scattered data points,
// the sorted copies and the Tecplot file of the distributed values.
#include "materials/distributed_properties.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>

#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "geometry/gli_vertex.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"

namespace
{
constexpr const char* kReader = "CMediumProperties::SetDistributedELEProperties";
// Compared exactly with a point's value in AssignNearestHeterogeneousValues; a point that carries
// it is left out of the mean over the points inside an element.
constexpr double kNoValue = -999999.0;

// One distribution file being read.
struct DistributedFile
{
    CMediumProperties& medium;
    // Null until $MSH_TYPE finds a mesh; the $MMP_TYPE and $DATA handlers refuse to run before
    // that.
    CFEMesh* mesh = nullptr;
    std::string mesh_name;
    std::string property;  // the property of $MMP_TYPE
    // Set by $MMP_TYPE and cleared once $DATA has given every element its value. If it is still
    // true after the scan, the mesh has one name more than its elements have rows.
    bool named = false;    // a property named and not given its values yet
    char form = '\0';      // first letter of $DIS_TYPE
    // Applies to the point forms N and G only; the values of form E are stored as read.
    double factor = 1.0;   // $CONVERSION_FACTOR
    bool data_read = false;
    bool stopped = false;  // a line holding "STOP" ended the file
    // Ends the reading without an error: SetDistributedELEProperties returns before it checks that
    // data were read.
    bool left = false;     // the file names no mesh: it is left
};

// The first word of the keyword's data line; empty without one.
std::string NextWord(BlockScan& scan)
{
    std::string data, word;
    if (scan.DataLine(data))
        LineValues(data).Read(word);
    return word;
}

// Only this handler sets stopped, which later keeps SetDistributedELEProperties from writing the
// sorted copies.
void ReadStop(DistributedFile& f, BlockScan& scan)
{
    f.stopped = true;
    scan.EndBlock(scan.file.Tell());
}

void ReadMeshType(DistributedFile& f, BlockScan& scan)
{
    f.mesh_name = NextWord(scan);
    f.mesh = MSHFindByProcessName(f.mesh_name);
    if (!f.mesh)
    {
        std::cout << "CMediumProperties::SetDistributedELEProperties: no MSH data" << std::endl;
        f.left = true;
        scan.EndBlock(scan.file.Tell());
        return;
    }
    // DistributedValue and the Tecplot writer look the values up through this pointer, so the
    // medium has to know the mesh even after the file is closed.
    f.medium.element_mesh = f.mesh;
}

void ReadPropertyType(DistributedFile& f, BlockScan& scan)
{
    if (!f.mesh)
        scan.Fail("comes before $MSH_TYPE: the property has no mesh");
    // Two names in a row would be followed by only one value per element, and every later property
    // would then be read from the wrong row.
    if (f.named)
        scan.Fail("names a second property before the values of " + f.property);
    f.property = NextWord(scan);
    if (f.property.empty())
        scan.Fail("names no property");
    std::cout << f.property << std::endl;
    // The position of the name in this list is also the index of its value in each element's
    // MaterialValues. The name goes in now and the values follow with $DATA, so both lists must
    // grow in the same order.
    f.mesh->element_value_names.push_back(f.property);
    f.named = true;
}

void ReadDistributionType(DistributedFile& f, BlockScan& scan)
{
    const std::string word = NextWord(scan);
    // Only the first letter counts, so "ELEMENT" and "E" select the same form. An unusable letter
    // is not reported here but in ReadData.
    f.form = word.empty() ? '\0' : word[0];
}

// Appends the value as the element's row of the property (and as its area
// for GEOMETRY_AREA).
void AppendValue(DistributedFile& f, Mesh_Group::CElem& element, double value)
{
    // Appending keeps rows and names in step only if this runs exactly once per element for each
    // name added to the mesh.
    element.EditMaterialValues().push_back(value);
    if (f.property == "GEOMETRY_AREA")
        element.area = value;
}

// Form E: an element number and a value for every element, word by word;
// the numbers run in element order from 0 or from 1.
void ReadElementValues(DistributedFile& f, BlockScan& scan)
{
    const std::size_t elements = f.mesh->element_list.size();
    long base = 0;
    for (std::size_t i = 0; i < elements; ++i)
    {
        // The values end at the end of the file or at a keyword.
        std::string number_word, value_word;
        // A keyword in place of a number or a value means that the list is too short; without this
        // test it would be reported as a malformed number.
        const auto ended = [](const std::string& w) { return IsKeywordLine(w); };
        if (!scan.file.NextWord(number_word) || ended(number_word) ||
            !scan.file.NextWord(value_word) || ended(value_word))
            ExitWithError("Error in CMediumProperties::SetDistributedELEProperties - no enough "
                          "data sets: " +
                          scan.file.Path() + " ends after the values of " + std::to_string(i) +
                          " of the " + std::to_string(elements) + " elements");
        long number = 0;
        double value = 0.0;
        if (!ParseLong(number_word, number))
            scan.Fail("\"" + number_word + "\" is not an element number");
        // The first number fixes the numbering: a list starting 1, 2, 3 sets base to 1, and at i =
        // 2 the number 3 is expected. Any other start, such as 5, leaves base at 0 and fails the
        // next check.
        if (i == 0 && (number == 0 || number == 1))
            base = number;
        if (number != base + static_cast<long>(i))
            scan.Fail("element number " + number_word + " where element " +
                      std::to_string(base + static_cast<long>(i)) +
                      " follows (the values run in element order)");
        if (!ParseDouble(value_word, value))
            scan.Fail("\"" + value_word + "\" is not a finite value for element " + number_word);
        AppendValue(f, *f.mesh->element_list[i], value);
    }
}

// Forms N and G: the points, one per line, up to a line holding "STOP" (or
// the end of the file, with a warning); then the value of every element.
void ReadPointValues(DistributedFile& f, BlockScan& scan)
{
    std::vector<double> x, y, z, values;
    std::string line;
    bool stop = false;
    // All lines up to the STOP line are taken as points, so no other keyword may stand between
    // $DATA and that line.
    while (scan.file.GetLine(line))
    {
        // Tested on the raw line, before comments are stripped, so a STOP inside a comment ends
        // the points too. This line is consumed here and sets only the local flag, not f.stopped;
        // the sorted copies are therefore still written unless another STOP follows.
        if (Holds(line, "STOP"))
        {
            stop = true;
            break;
        }
        const std::string data = StripComment(line);
        if (data.empty())
            continue;
        double p[4] = {0.0, 0.0, 0.0, 0.0};
        LineValues v(data, &scan.file, scan.keyword);
        if (v.ReadAll(p[0], p[1], p[2], p[3]) != 4)
            scan.Fail("a data point needs four finite numbers: x, y, z and the value");
        x.push_back(p[0]);
        y.push_back(p[1]);
        z.push_back(p[2]);
        // Scaled while reading, so $CONVERSION_FACTOR acts only if it comes before $DATA. With a
        // factor of 0.001, a value of 250 is stored as 0.25.
        values.push_back(p[3] * f.factor);
    }
    if (!stop)
        scan.Warn("the data points end with the file, not with a line holding STOP");
    const long elements = static_cast<long>(f.mesh->element_list.size());
    for (long e = 0; e < elements; ++e)
    {
        double value = 0.0;
        if (f.form == 'N')
        {
            const long k = NearestDataPoint(e, *f.mesh, x, y, z);
            if (k < 0)
                scan.Fail("no data point lies within a squared distance of 1e7 of element " +
                          std::to_string(e));
            value = values[static_cast<std::size_t>(k)];
        }
        else
        {
            // The flag is needed because the function answers -1.0 on failure, which could also be
            // a data value.
            bool found = false;
            value = AssignNearestHeterogeneousValues(e, *f.mesh, x, y, z, values, &found);
            if (!found)
                ExitWithError(" Error getting nearest het_value location: element " +
                              std::to_string(e) + " of " + scan.file.Path() +
                              " has no data point inside or near it");
        }
        AppendValue(f, *f.mesh->element_list[static_cast<std::size_t>(e)], value);
    }
}

void ReadData(DistributedFile& f, BlockScan& scan)
{
    if (!f.mesh)
        scan.Fail("comes before $MSH_TYPE: the values have no mesh");
    // An unknown form returns with named and data_read unchanged, so the file still ends in the
    // error for missing values unless a later $DATA supplies them.
    if (f.form != 'E' && f.form != 'N' && f.form != 'G')
    {
        std::cout << " Unknown interpolation option for the values!" << std::endl;
        return;
    }
    if (!f.named)
        scan.Fail("gives values without a property ($MMP_TYPE)");
    if (f.form == 'E')
        ReadElementValues(f, scan);
    else
        ReadPointValues(f, scan);
    // Cleared only after every element has its row; from here the same file may name its next
    // property.
    f.named = false;
    f.data_read = true;
}

// The handlers rely on the order of keywords in the file: $MSH_TYPE before $MMP_TYPE, and both of
// them, with $DIS_TYPE and any conversion factor, before $DATA.
const KeywordTable<DistributedFile> kDistributedTable{
    {
        {"STOP", ReadStop},
        {"$MSH_TYPE", ReadMeshType},
        {"$MMP_TYPE", ReadPropertyType},
        {"$DIS_TYPE", ReadDistributionType},
        {"$CONVERSION_FACTOR", ReadMember<DistributedFile, &DistributedFile::factor>},
        {"$DATA", ReadData},
    },
    BlockEnd::ByRule,
};

// The position of the property among the mesh's names; -1 without it.
long PropertyPosition(const CFEMesh& mesh, const std::string& property)
{
    const auto& names = mesh.element_value_names;
    // The first match counts: if a property was added twice, its earlier row is the one found.
    const auto it = std::find(names.begin(), names.end(), property);
    return it == names.end() ? -1 : static_cast<long>(it - names.begin());
}

// VOL_BIO (the medium's value) and VOL_MAT (1 - POROSITY - VOL_BIO) rows
// after a porosity file, as the medium's volume models ask.
void AppendVolumeRows(const CMediumProperties& m, CFEMesh& mesh)
{
    if (m.vol_bio_model == 2)
    {
        mesh.element_value_names.push_back("VOL_BIO");
        for (const auto& element : mesh.element_list)
            element->EditMaterialValues().push_back(m.vol_bio);
    }
    if (m.vol_mat_model == 2)
    {
        // Not checked for -1, because the caller comes here only after a POROSITY file has put
        // that name on the mesh.
        const long porosity = PropertyPosition(mesh, "POROSITY");
        const long bio = PropertyPosition(mesh, "VOL_BIO");
        mesh.element_value_names.push_back("VOL_MAT");
        for (const auto& element : mesh.element_list)
        {
            const std::vector<double>& v = element->MaterialValues();
            const double n = v[static_cast<std::size_t>(porosity)];
            // Without a VOL_BIO row its share counts as zero. With a porosity of 0.3 and a VOL_BIO
            // of 0.1, VOL_MAT becomes 0.6.
            const double b = bio < 0 ? 0.0 : v[static_cast<std::size_t>(bio)];
            element->EditMaterialValues().push_back(1.0 - n - b);
        }
    }
}

// "<property>_sorted" for every property of the mesh, element by element.
void WriteSortedCopies(const CFEMesh& mesh, const std::string& mesh_name)
{
    // Covers all names on the mesh, including those from files read earlier and the appended
    // volume rows, not just the property of the current file.
    for (std::size_t k = 0; k < mesh.element_value_names.size(); ++k)
    {
        const std::string& property = mesh.element_value_names[k];
        std::ofstream out(property + "_sorted");
        if (!out)
        {
            std::cout << "Warning in CMediumProperties::WriteDistributedELEProperties: no MMP "
                         "property data file to write to"
                      << std::endl;
            return;
        }
        out << "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n  " << mesh_name << "\n$MMP_TYPE\n  "
            << property << "\n$DIS_TYPE\n  ELEMENT\n$DATA\n";
        // Numbered from 0 in element order, which ReadElementValues accepts when the copy is read
        // back as form E. The values carry the stream's default six significant digits.
        for (std::size_t e = 0; e < mesh.element_list.size(); ++e)
            out << e << "  " << mesh.element_list[e]->MaterialValues()[k] << "\n";
        out << "#STOP\n";
    }
}
}  // namespace

void CMediumProperties::SetDistributedELEProperties(const std::string& file_name)
{
    std::cout << " SetDistributedELEProperties: " << std::flush;
    KeywordFile file(file_name, kReader);
    // A file that cannot be opened gives only a warning here; MMPSetDistributedProperties later
    // stops the run if a model needs the values.
    if (!file.IsOpen())
    {
        std::cout << "Warning in CMediumProperties::SetDistributedELEProperties: no MMP property "
                     "data"
                  << std::endl;
        return;
    }
    if (!Holds(ReadCommentedLine(file), "#MEDIUM_PROPERTIES_DISTRIBUTED"))
    {
        std::cout << "Keyword #MEDIUM_PROPERTIES_DISTRIBUTED not found" << std::endl;
        return;
    }
    DistributedFile f{*this, nullptr, std::string(), std::string()};
    ScanBlock(f, file, kDistributedTable);
    if (f.left)
        return;
    // A property without its values would leave the rows out of step with
    // the names.
    if (!f.data_read || f.named)
        ExitWithError("Error in CMediumProperties::SetDistributedELEProperties - no enough data "
                      "sets: " +
                      file_name + " gives " +
                      (f.named ? f.property + " no values" : std::string("no values")));
    if (f.property == "POROSITY")
        AppendVolumeRows(*this, *f.mesh);
    if (!f.stopped)
        WriteSortedCopies(*f.mesh, f.mesh_name);
}

// Finds the row by name on each call, then takes the element's value at that index. A medium
// without a mesh is treated like a missing property, and both end in an error that names the
// caller.
double CMediumProperties::DistributedValue(const char* property, long element,
                                           const char* caller) const
{
    const long k = element_mesh ? PropertyPosition(*element_mesh, property) : -1;
    if (k < 0)
        ExitWithError(std::string("Error in CMediumProperties::") + caller + ": medium " + name +
                      " has no element-wise " + property + " values on its mesh");
    if (element < 0 || element >= static_cast<long>(element_mesh->element_list.size()))
        ExitWithError(std::string("Error in CMediumProperties::") + caller + ": medium " + name +
                      " has no element-wise values of element " + std::to_string(element));
    const std::vector<double>& values =
        element_mesh->element_list[static_cast<std::size_t>(element)]->MaterialValues();
    return values[static_cast<std::size_t>(k)];
}

void CMediumProperties::WriteTecplotDistributedProperties() const
{
    if (!element_mesh)
        return;
    const CFEMesh& mesh = *element_mesh;
    std::ofstream out(name + "_" + mesh.pcs_type_name + "_PROPERTIES.tec");
    if (!out)
        return;
    const char* not_handled = "CMediumProperties::WriteTecplotDistributedProperties MshElemType not handled";
    out << std::scientific << std::setprecision(12);
    out << "VARIABLES = X,Y,Z";
    for (const std::string& property : mesh.element_value_names)
        out << "," << property;
    out << "\n";
    // The zone type by the first element.
    std::string zone;
    if (!mesh.element_list.empty())
        switch (mesh.element_list.front()->type)
        {
            // A line is written as a quadrilateral with repeated nodes, and a prism as a brick, so
            // they share these zone types.
            case MshElemType::LINE:
            case MshElemType::QUAD:
                zone = "QUADRILATERAL";
                break;
            case MshElemType::HEX:
            case MshElemType::PRIS:
                zone = "BRICK";
                break;
            case MshElemType::TRI:
                zone = "TRIANGLE";
                break;
            case MshElemType::TET:
                zone = "TETRAHEDRON";
                break;
            default:
                std::cerr << not_handled << std::endl;
                break;
        }
    out << "ZONE T = " << name << ", N = " << mesh.node_list.size()
        << ", E = " << mesh.element_list.size() << ", F = FEPOINT, ET = " << zone << "\n";
    // Per node: its coordinates and the mean of each property over its
    // elements.
    const std::size_t count = mesh.element_value_names.size();
    // The zone holds values per node while the properties belong to elements, hence the averaging:
    // a node between elements with 2 and 4 gets 3. A node without elements gets 0.
    for (const auto& node : mesh.node_list)
    {
        out << node->x << " " << node->y << " " << node->z;
        for (std::size_t k = 0; k < count; ++k)
        {
            double sum = 0.0;
            for (long e : node->connected_elements)
                sum += mesh.element_list[static_cast<std::size_t>(e)]->MaterialValues()[k];
            const std::size_t n = node->connected_elements.size();
            out << " " << (n > 0 ? sum / static_cast<double>(n) : 0.0);
        }
        out << "\n";
    }
    // Per element: its nodes (from 1) at the local positions of its zone.
    for (const auto& element : mesh.element_list)
    {
        std::vector<int> positions;
        switch (element->type)
        {
            case MshElemType::LINE:
                // Nodes 4 and 7 of a line give the row "5 8 8 5", a quadrilateral collapsed to its
                // edge.
                positions = {0, 1, 1, 0};
                break;
            case MshElemType::QUAD:
            case MshElemType::TET:
                positions = {0, 1, 2, 3};
                break;
            case MshElemType::HEX:
                positions = {0, 1, 2, 3, 4, 5, 6, 7};
                break;
            case MshElemType::TRI:
                positions = {0, 1, 2};
                break;
            case MshElemType::PRIS:
                // The first corner of each triangle is doubled, which stretches the six nodes of
                // the prism to the eight a brick needs.
                positions = {0, 0, 1, 2, 3, 3, 4, 5};
                break;
            default:
                std::cerr << not_handled << std::endl;
                continue;
        }
        for (std::size_t i = 0; i < positions.size(); ++i)
            out << (i ? " " : "")
                << element->node_indices[static_cast<std::size_t>(positions[i])] + 1;
        out << "\n";
    }
}

long NearestDataPoint(long element, const CFEMesh& mesh, const std::vector<double>& x,
                      const std::vector<double>& y, const std::vector<double>& z)
{
    const std::array<double, 3>& c = mesh.element_list[static_cast<std::size_t>(element)]->centroid;
    // A squared distance, so only points closer than about 3162 length units to the centroid are
    // considered.
    double d = 1e7;
    long nearest = -1;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // s = |x_i - c|^2
        const double s = (x[i] - c[0]) * (x[i] - c[0]) + (y[i] - c[1]) * (y[i] - c[1]) +
                         (z[i] - c[2]) * (z[i] - c[2]);
        // Strictly less: of equally distant points the first in the list wins, and a point exactly
        // at the limit is rejected.
        if (s < d)
        {
            d = s;
            nearest = static_cast<long>(i);
        }
    }
    return nearest;
}

double AssignNearestHeterogeneousValues(long element, const CFEMesh& mesh,
                                        const std::vector<double>& x, const std::vector<double>& y,
                                        const std::vector<double>& z,
                                        const std::vector<double>& values, bool* found)
{
    if (found)
        *found = true;
    const Mesh_Group::CElem& e = *mesh.element_list[static_cast<std::size_t>(element)];
    double xs[3], ys[3];
    // The test triangle uses the first three nodes in x and y only; further nodes of the element
    // and all z coordinates play no part in it.
    for (int k = 0; k < 3 && k < static_cast<int>(e.nodes.size()); ++k)
    {
        xs[k] = e.nodes[static_cast<std::size_t>(k)]->x;
        ys[k] = e.nodes[static_cast<std::size_t>(k)]->y;
    }
    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        if (values[i] == kNoValue)
            continue;
        CGLVertex point;
        point.x = x[i];
        point.y = y[i];
        if (point.IsInTrianglePlanar(xs, ys))
        {
            sum += values[i];
            ++count;
        }
    }
    // Points inside the triangle take precedence and are averaged, so 2 and 4 give 3. Only when
    // there are none does the point nearest to the centroid decide, this time with z included.
    if (count > 0)
        return sum / count;
    const long nearest = NearestDataPoint(element, mesh, x, y, z);
    if (nearest >= 0)
        return values[static_cast<std::size_t>(nearest)];
    if (found)
        *found = false;
    return -1.0;
}

void MMPSetDistributedProperties()
{
    for (const auto& medium : medium_properties)
        for (const std::string* file :
             {&medium->permeability_file, &medium->porosity_file, &medium->geo_area_file})
            if (!file->empty())
            {
                // Each file adds its rows to those already on the mesh. The Tecplot file is
                // rewritten after each one under a name made from medium and mesh, so for files on
                // the same mesh the last version holds all the properties.
                medium->SetDistributedELEProperties(*file);
                medium->WriteTecplotDistributedProperties();
            }
    // The models that read the distributed values need them on their mesh.
    for (const auto& medium : medium_properties)
    {
        // Called for its checks alone, the value being dropped: it ends in an error if the mesh
        // lacks the property or has no elements. This second loop runs after all files of all
        // media have been read.
        if (medium->permeability_model == 2 && medium->permeability_tensor_type == 0)
            medium->DistributedValue("PERMEABILITY", 0, "PermeabilityTensor");
        if (medium->porosity_model == 11)
            medium->DistributedValue("POROSITY", 0, "Porosity");
    }
}
