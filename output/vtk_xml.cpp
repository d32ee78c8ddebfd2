/*
 * Turns the mesh and the results of an output request into a VTK XML grid file per step, and lists
 * the written steps in a collection file. Each data array is first described as a block holding
 * its tag values, its byte count and a closure that writes its values; tags and raw section are
 * then produced from the same blocks, so the offsets hold as long as both visit the blocks in the
 * same order. The closures keep pointers to the mesh and the processes, and some refer to locals
 * of WriteUnstructuredGridFile, so they have to run before it returns. InitCollection comes before
 * StepFileName and AddCollectionEntry, since it sets the name stems they use.
 */
#include "output/vtk_xml.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>

#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "output/element_velocity.h"
#include "output/files_not_written.h"
#include "output/number_format.h"
#include "output/output_request.h"
#include "output/vector_triples.h"
#include "output/vtk_cells.h"
#include "processes/process.h"

namespace
{
// One level of indentation of the collection file.
const char vtk_indent[] = "  ";
// The blanks before every ASCII data line.
const char kDataIndent[] = "          ";

bool HostIsLittleEndian()
{
    // The two bytes of 1 are 01 00 on a little-endian host and 00 01 on a big-endian one, so the
    // byte at the lowest address tells them apart.
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// The value's bytes in little-endian order.
template <typename T>
void LittleEndianBytes(T value, unsigned char (&bytes)[sizeof(T)])
{
    std::memcpy(bytes, &value, sizeof(T));
    // On a big-endian host the copy is turned round: the 4-byte value 24 lies there as 00 00 00 18
    // and becomes 18 00 00 00.
    if (!HostIsLittleEndian()) std::reverse(bytes, bytes + sizeof(T));
}

// A value in little-endian byte order.
template <typename T>
void PutRaw(std::ostream& os, T value)
{
    // Writes straight to the stream, not through a ValueSink, so no sink may still hold buffered
    // values for the same stream when this is called.
    unsigned char bytes[sizeof(T)];
    LittleEndianBytes(value, bytes);
    os.write(reinterpret_cast<const char*>(bytes), sizeof(T));
}

// Where the values of an array go, gathered in a buffer: their text (a
// number followed by a blank each, a byte as a number, not as a character)
// or, raw, their little-endian bytes.
class ValueSink
{
public:
    ValueSink(std::ostream& os, bool raw) : text_(os), raw_(raw) {}
    bool Raw() const { return raw_; }
    BufferedText& Text() { return text_; }
    template <typename T>
    void Put(T value)
    {
        if (!raw_)
        {
            // The unary plus promotes an unsigned char to int, so a cell type of 10 comes out as
            // the digits 10 and not as a line feed; a double stays a double.
            text_ << +value << ' ';
            return;
        }
        unsigned char bytes[sizeof(T)];
        LittleEndianBytes(value, bytes);
        text_.Bytes(bytes, sizeof(T));
    }

private:
    BufferedText text_;
    bool raw_;
};

// An array written on one line in ASCII mode: count entries of
// entry_bytes each, entry i written by put(sink, i).
template <typename Put>
VTKDataBlock OneLineBlock(VTKDataType type, std::string name, int components, long count,
                          std::uint64_t entry_bytes, Put put)
{
    // The byte count is fixed here, before a value is written, so put must write exactly
    // entry_bytes in raw mode for each entry: three Float64 components need 24. The closure keeps
    // its own copy of put, but whatever put refers to must still exist when the block is written.
    return {type, std::move(name), components, entry_bytes * static_cast<std::uint64_t>(count),
            [count, put](std::ostream& os, bool raw)
            {
                // The sink lives for this one call, so its buffered values must reach the stream
                // when it goes out of scope, ahead of the tag or length that follows directly on
                // the stream.
                ValueSink sink(os, raw);
                if (!raw) sink.Text() << kDataIndent;
                for (long i = 0; i < count; ++i) put(sink, i);
                if (!raw) sink.Text() << '\n';
            }};
}

// Text as an XML attribute value.
std::string XmlAttribute(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        // Characters are taken from the input and never from the result, so the ampersand of an
        // inserted entity is not escaped a second time: a<b&c becomes a&lt;b&amp;c.
        switch (c)
        {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

bool HoldsVelocity(const std::string& name)
{
    // Matches the word anywhere in the name, in capitals only, so VELOCITY1_X counts as well as a
    // name that merely ends in it.
    return name.find("VELOCITY") != std::string::npos;
}

// The points written: the corner nodes, which lead the node list.
long PointCount(const CFEMesh& mesh)
{
    // The count is capped at the length of the node list because the points closure indexes that
    // list up to count - 1.
    return std::min<long>(mesh.NodeCount(false), static_cast<long>(mesh.node_list.size()));
}
}  // namespace

const char* VTKDataTypeName(VTKDataType type)
{
    // The position in this table is the enum's numeric value, so a type added to one needs the
    // same place in the other, and the bound 10 below has to follow.
    static const char* const names[] = {"Int8",   "UInt8", "Int16",  "UInt16",  "Int32",
                                        "UInt32", "Int64", "UInt64", "Float32", "Float64"};
    const int i = static_cast<int>(type);
    // A value outside the table gives an empty name instead of a read past its end.
    return i >= 0 && i < 10 ? names[i] : "";
}

void CVTK::InitCollection(const std::string& base_path, const std::string& pcs_type_name,
                          bool appended_mode)
{
    // Entries of an earlier series are dropped, so the next rewrite lists the new steps alone.
    collection_entries.clear();
    const std::string process_part = pcs_type_name.empty() ? std::string() : "_" + pcs_type_name;
    pvd_file_name = base_path + process_part + ".pvd";
    // Either kind of slash ends the folder part. With the base out/run and the process FLOW, the
    // path stem is out/run_FLOW while the name in the collection starts with run_FLOW, which keeps
    // the series readable after its folder is moved.
    const std::size_t separator = base_path.find_last_of("/\\");
    vtu_base_name = (separator == std::string::npos ? base_path : base_path.substr(separator + 1)) +
                    process_part;
    vtu_path_stem = base_path + process_part;
    appended = appended_mode;
}

std::string CVTK::StepFileName(int step) const
{
    // The step follows the stem without padding or separator: stem out/run and step 12 give
    // out/run12.vtu. AddCollectionEntry builds its name the same way, and the two must stay alike
    // or the collection points to files that do not exist.
    return vtu_path_stem + std::to_string(step) + ".vtu";
}

bool CVTK::AddCollectionEntry(double time, int step)
{
    // The entry is stored before the file is written, so a step whose rewrite failed is still
    // listed by the next successful one. Nothing filters duplicates: adding a step twice lists it
    // twice.
    collection_entries.push_back({time, vtu_base_name + std::to_string(step) + ".vtu"});
    return RewriteCollectionFile(pvd_file_name, collection_entries);
}

bool CVTK::RewriteCollectionFile(const std::string& path,
                                 const std::vector<VTKCollectionEntry>& entries)
{
    // The file is truncated and written from the start because its closing tags follow the
    // entries, so a new entry cannot simply be appended at the end.
    std::ofstream os(path, std::ios::binary | std::ios::trunc);
    if (!os) return false;
    UseFastNumberFormatting(os);
    os << "<?xml version=\"1.0\"?>\n";
    os << "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\" "
          "compressor=\"vtkZLibDataCompressor\">\n";
    os << vtk_indent << "<Collection>\n";
    os << std::scientific << std::setprecision(12);
    for (const VTKCollectionEntry& entry : entries)
        os << vtk_indent << vtk_indent << "<DataSet timestep=\"" << entry.time
           << "\" group=\"\" part=\"0\" file=\"" << XmlAttribute(entry.file_name) << "\"/>\n";
    os << vtk_indent << "</Collection>\n";
    os << "</VTKFile>\n";
    // Closing flushes what the stream still buffers, so an error that shows up only then, such as
    // a full disk, is seen by the test that follows.
    os.close();
    return !os.fail();
}

unsigned char CVTK::CellTypeOfElement(MshElemType type)
{
    const int cell_type = VtkCellType(type);
    // An unknown type does not stop the output: after the message its 0 is returned like any other
    // cell type.
    if (cell_type == 0)
        std::cerr << "***ERROR: NO CORRESPONDING VTK CELL TYPE FOUND. (ELEMENT TYPE="
                  << static_cast<int>(type) << ")" << std::endl;
    return static_cast<unsigned char>(cell_type);
}

void CVTK::WriteDataArrayTag(std::ostream& os, const VTKDataBlock& block,
                             std::uint64_t& offset) const
{
    os << "        <DataArray type=\"" << VTKDataTypeName(block.type) << "\"";
    if (!block.name.empty()) os << " Name=\"" << XmlAttribute(block.name) << "\"";
    if (block.components > 1) os << " NumberOfComponents=\"" << block.components << "\"";
    os << " format=\"" << (appended ? "appended" : "ascii") << "\"";
    if (appended)
    {
        // The slash completes a self-closing tag together with the bracket written below, as the
        // values of an appended array stand elsewhere in the file.
        os << " offset=\"" << offset << "\" /";
        // The tag got the offset of its own block; now the offset moves past the length prefix and
        // the values. With 10 points the first block holds 240 bytes, so the next tag gets offset
        // 244.
        offset += static_cast<std::uint64_t>(length_prefix_size) + block.bytes;
    }
    os << ">\n";
}

void CVTK::WriteDataArray(std::ostream& os, const VTKDataBlock& block, std::uint64_t& offset) const
{
    WriteDataArrayTag(os, block, offset);
    // The tag is already closed in appended mode, and the values follow in the raw section once
    // the tags are written.
    if (appended) return;
    block.write(os, false);
    os << "        </DataArray>\n";
}

std::vector<VTKDataBlock> CVTK::PointDataBlocks(COutput& output) const
{
    std::vector<VTKDataBlock> blocks;
    const long n = PointCount(*output.mesh);
    const std::vector<std::string>& names = output.nod_value_names;
    // This lookup is why the request is not const: a request without a process type gets its
    // process here and keeps it for later calls.
    if (!output.value_process && output.GetPcsType() == NO_PCS)
        output.value_process = FindProcessByType(NO_PCS);
    CNQProcess* const bound = output.value_process;
    const NodeValueLayout layout = FindNodeValueVectors(names);

    for (std::size_t i = 0; i < names.size(); ++i)
    {
        if (layout.in_vector[i] || HoldsVelocity(names[i])) continue;
        // A request with a process type reads its scalars from the bound process. One without a
        // type looks up the owner of each name, even when a process is bound.
        const CNQProcess* p =
            (!bound || output.GetPcsType() == NO_PCS) ? FindProcessByVariableName(names[i]) : bound;
        if (!p) continue;
        const int column = OutputNodeValueColumn(*p, names[i]);
        // A name without a column is left out without a message, and the other arrays are still
        // written.
        if (column < 0) continue;
        blocks.push_back(OneLineBlock(type_double, names[i], 1, n, 8,
                                      [p, column](ValueSink& sink, long node)
                                      { sink.Put(p->FetchNodeValue(node, column)); }));
    }

    for (const NodeValueVector& vector : layout.vectors)
    {
        // Unlike the scalars, a vector uses the bound process whenever there is one; otherwise the
        // process of the first component has to supply all three.
        const CNQProcess* p = bound ? bound : FindProcessByVariableName(vector.components[0]);
        if (!p) continue;
        std::array<int, 3> columns{};
        bool complete = true;
        for (int k = 0; k < 3; ++k)
        {
            columns[k] = OutputNodeValueColumn(*p, vector.components[k]);
            complete = complete && columns[k] >= 0;
        }
        // One missing component drops the whole vector, since an entry needs three values to match
        // its 24 bytes.
        if (!complete) continue;
        // A recognised velocity takes its array name from the table, and other triples are named
        // by their common stem.
        const std::string name = vector.velocity_row >= 0
                                     ? vtk_velocity_names[vector.velocity_row].array_name
                                     : vector.stem_name;
        blocks.push_back(OneLineBlock(type_double, name, 3, n, 24,
                                      [p, columns](ValueSink& sink, long node)
                                      {
                                          for (int column : columns)
                                              sink.Put(p->FetchNodeValue(node, column));
                                      }));
    }
    return blocks;
}

std::vector<VTKDataBlock> CVTK::CellDataBlocks(const COutput& output) const
{
    std::vector<VTKDataBlock> blocks;
    const CFEMesh* mesh = output.mesh;
    const long elements = static_cast<long>(mesh->element_list.size());
    bool velocities = false;
    for (const std::string& name : output.ele_value_names)
    {
        if (HoldsVelocity(name))
        {
            // Velocity names just set a flag, so three component names in the request lead to one
            // ELEMENT_VELOCITY array and not three.
            velocities = true;
            continue;
        }
        // The column is that of the process the values come from.
        const CNQProcess* p = output.GetProcessByElementValue(name);
        // Without a process the column is -1 as well, so the next test covers both an unknown name
        // and a missing process.
        const int column = p ? p->FindElementValueIndex(name) : -1;
        if (column < 0) continue;
        blocks.push_back(OneLineBlock(type_double, name, 1, elements, 8,
                                      [p, column](ValueSink& sink, long e)
                                      { sink.Put(p->FetchElementValue(e, column)); }));
    }
    if (velocities)
    {
        // The velocity at each element's first Gauss point.
        blocks.push_back(OneLineBlock(type_double, "ELEMENT_VELOCITY", 3, elements, 24,
                                      [mesh](ValueSink& sink, long e)
                                      {
                                          for (double v : ElementVelocity(*mesh, e, "CVTK::WriteCellData"))
                                              sink.Put(v);
                                      }));
        // The new level of the fluid momentum's element velocities.
        const CNQProcess* momentum = output.GetPcsType() == FLUID_MOMENTUM
                                         ? FindProcessByTypeName("FLUID_MOMENTUM")
                                         : nullptr;
        std::array<int, 3> columns{};
        // Starting from false when there is no momentum process keeps the loop from touching the
        // null pointer and leaves the array out.
        bool complete = momentum != nullptr;
        static const char* const names[] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
        for (int k = 0; k < 3 && complete; ++k)
        {
            // The new level stands one column after the named one. A missing name gives -1 + 1 =
            // 0, which the test below rejects, while a found name gives at least 1.
            columns[k] = momentum->FindElementValueIndex(names[k]) + 1;
            complete = columns[k] > 0;
        }
        if (complete)
            blocks.push_back(OneLineBlock(type_double, "GLOBAL_VELOCITY", 3, elements, 24,
                                          [momentum, columns](ValueSink& sink, long e)
                                          {
                                              for (int column : columns)
                                                  sink.Put(momentum->FetchElementValue(e, column));
                                          }));
    }
    if (medium_properties.size() >= 2)
        blocks.push_back(OneLineBlock(type_int, "MatGroup", 1, elements, 4,
                                      [mesh](ValueSink& sink, long e)
                                      {
                                          const int group = mesh->element_list[e]->material_group;
                                          sink.Put(static_cast<std::int32_t>(group));
                                      }));
    return blocks;
}

void CVTK::WritePointData(std::ostream& os, const std::vector<VTKDataBlock>& blocks,
                          std::uint64_t& offset) const
{
    // The attribute names the first point array, scalar or vector; the word scalars fills in when
    // there is none.
    os << "      <PointData Scalars=\""
       << (blocks.empty() ? std::string("scalars") : XmlAttribute(blocks.front().name)) << "\">\n";
    for (const VTKDataBlock& block : blocks) WriteDataArray(os, block, offset);
    os << "      </PointData>\n";
}

void CVTK::WriteCellData(std::ostream& os, const std::vector<VTKDataBlock>& blocks,
                         std::uint64_t& offset) const
{
    os << "      <CellData>\n";
    for (const VTKDataBlock& block : blocks) WriteDataArray(os, block, offset);
    os << "      </CellData>\n";
}

bool CVTK::WriteUnstructuredGridFile(const std::string& path, COutput& output, int step)
{
    // Runs on the first call for this object and overwrites whatever these members held; values
    // set after that call stay.
    if (!types_set)
    {
        type_uint8 = VTKDataType::UInt8;
        type_int = VTKDataType::Int32;
        type_uint = VTKDataType::UInt32;
        type_long = VTKDataType::Int32;
        type_double = VTKDataType::Float64;
        length_prefix_size = 4;
        little_endian = true;
        types_set = true;
    }
    if (!output.mesh)
    {
        std::cout << "***Warning: no mesh for the output file, " << path << std::endl;
        return false;
    }
    const CFEMesh* mesh = output.mesh;
    const long n = PointCount(*mesh);
    const long elements = static_cast<long>(mesh->element_list.size());
    // One pass over the elements for the cell arrays but the connectivity:
    // the running corner count after each element and its cell type (0 for
    // a type VTK does not know: the types array reports those when it is
    // written).
    std::vector<std::uint32_t> ends(static_cast<std::size_t>(elements));
    std::vector<unsigned char> cell_types(static_cast<std::size_t>(elements));
    std::uint64_t corners = 0;
    for (long e = 0; e < elements; ++e)
    {
        const Mesh_Group::CElem& element = *mesh->element_list[static_cast<std::size_t>(e)];
        // Elements with 3, 3 and 4 corners give running ends of 3, 6 and 10: each end is the
        // position in the connectivity just past the element's last corner.
        corners += static_cast<std::uint64_t>(VtkCornerCount(element));
        // The 32-bit copy may wrap on a huge mesh, but the sum itself is kept in 64 bits and is
        // checked before a value is written.
        ends[static_cast<std::size_t>(e)] = static_cast<std::uint32_t>(corners);  // used below 2^31
        cell_types[static_cast<std::size_t>(e)] = static_cast<unsigned char>(VtkCellType(element.type));
    }

    // The grid: points, then the three cell arrays.
    std::vector<VTKDataBlock> grid;
    // Three Float64 coordinates make 24 bytes a point. The block has its own closure because ASCII
    // mode puts each point on a line of its own.
    grid.push_back({type_double, "", 3, 24 * static_cast<std::uint64_t>(n),
                    [mesh, n](std::ostream& os, bool raw)
                    {
                        ValueSink sink(os, raw);
                        for (long i = 0; i < n; ++i)
                        {
                            const Mesh_Group::CNode& node = *mesh->node_list[i];
                            if (raw)
                            {
                                sink.Put(node.x);
                                sink.Put(node.y);
                                sink.Put(node.z);
                            }
                            else
                                sink.Text() << kDataIndent << node.x << ' ' << node.y << ' '
                                            << node.z << '\n';
                        }
                    }});
    // The byte count comes from the corner sum above and the closure asks VtkCornerCount again, so
    // the mesh must not change between the two.
    grid.push_back({type_long, "connectivity", 1, 4 * corners,
                    [mesh](std::ostream& os, bool raw)
                    {
                        ValueSink sink(os, raw);
                        for (const auto& e : mesh->element_list)
                        {
                            if (!raw) sink.Text() << kDataIndent;
                            const int corners = VtkCornerCount(*e);
                            for (int k = 0; k < corners; ++k)
                                sink.Put(static_cast<std::int32_t>(VtkCornerNode(*e, k)));
                            if (!raw) sink.Text() << '\n';
                        }
                    }});
    // (The corner count is checked below to fit the Int32 offsets.)
    grid.push_back(OneLineBlock(type_long, "offsets", 1, elements, 4,
                                [&ends](ValueSink& sink, long e)
                                { sink.Put(static_cast<std::int32_t>(ends[static_cast<std::size_t>(e)])); }));
    // This block and the offsets block refer to vectors local to this function, so the grid blocks
    // must not be kept beyond it.
    grid.push_back(OneLineBlock(type_uint8, "types", 1, elements, 1,
                                [mesh, &cell_types](ValueSink& sink, long e)
                                {
                                    const unsigned char type = cell_types[static_cast<std::size_t>(e)];
                                    // A stored 0 goes through CellTypeOfElement for its error
                                    // message, which therefore appears once for each such element;
                                    // the byte written is still 0.
                                    sink.Put(type != 0 ? type
                                                       : CellTypeOfElement(mesh->element_list[e]->type));
                                }));
    const std::vector<VTKDataBlock> point_blocks = PointDataBlocks(output);
    const std::vector<VTKDataBlock> cell_blocks = CellDataBlocks(output);
    // Every array in the order of the tags.
    const std::vector<VTKDataBlock>* const lists[] = {&grid, &point_blocks, &cell_blocks};

    // Connectivity and offsets are Int32, every appended block has a 4-byte
    // length.
    std::uint64_t largest = 0;
    for (const std::vector<VTKDataBlock>* list : lists)
        for (const VTKDataBlock& block : *list) largest = std::max(largest, block.bytes);
    // The first bound is the largest Int32, the second the largest value a 4-byte length can hold,
    // which matters in appended mode alone. A vector of 24 bytes per point passes the second from
    // 178956971 points on. The test stands before the file is opened, so a refused step does not
    // truncate a file already at that path.
    if (corners > 2147483647u || (appended && largest > 4294967295u))
    {
        std::cout << "***Warning: the mesh is too large for the output file, " << path << std::endl;
        NoteFileNotWritten(path);
        return false;
    }

    std::ofstream os(path, std::ios::binary | std::ios::trunc);
    if (!os)
    {
        std::cout << "***Warning: Cannot open the output file, " << path << std::endl;
        NoteFileNotWritten(path);
        return false;
    }
    UseFastNumberFormatting(os);
    // Raw values never pass through text formatting, so appended mode does without this setting.
    if (!appended) os << std::scientific << std::setprecision(12);
    os << "<?xml version=\"1.0\"?>\n";
    os << "<!-- Time step: " << step << " | Time: " << output.output_time << " -->\n";
    // The flag affects this attribute and nothing else: LittleEndianBytes orders the raw values,
    // so it has to stay true for the attribute to fit them.
    os << "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\""
       << (appended && !little_endian ? " byte_order=\"BigEndian\""
                                      : " byte_order=\"LittleEndian\"")
       << ">\n";
    os << "  <UnstructuredGrid>\n";
    os << "    <Piece NumberOfPoints=\"" << n << "\" NumberOfCells=\"" << elements << "\">\n";
    // One running offset passes through the points, cells, point data and cell data in turn, which
    // is the order of the lists used for the raw section.
    std::uint64_t offset = 0;
    os << "      <Points>\n";
    WriteDataArray(os, grid[0], offset);
    os << "      </Points>\n";
    os << "      <Cells>\n";
    for (std::size_t i = 1; i < grid.size(); ++i) WriteDataArray(os, grid[i], offset);
    os << "      </Cells>\n";
    WritePointData(os, point_blocks, offset);
    WriteCellData(os, cell_blocks, offset);
    os << "    </Piece>\n";
    os << "  </UnstructuredGrid>\n";
    if (appended)
    {
        // Offset 0 is the byte right after the underscore, so nothing may be written between it
        // and the first length, or between two blocks.
        os << "  <AppendedData encoding=\"raw\">\n    _";
        for (const std::vector<VTKDataBlock>* list : lists)
            for (const VTKDataBlock& block : *list)
            {
                // The length counts the values without its own 4 bytes, and its size has to agree
                // with length_prefix_size, which the offsets were built with.
                PutRaw(os, static_cast<std::uint32_t>(block.bytes));
                block.write(os, true);
            }
        os << "\n  </AppendedData>\n";
    }
    os << "</VTKFile>\n";
    os.close();
    // Tested after the close so that a file cut short is noted as not written, although it may
    // remain on disk.
    if (os.fail())
    {
        std::cout << "***Warning: Cannot write the output file, " << path << std::endl;
        NoteFileNotWritten(path);
        return false;
    }
    return true;
}
