// VTK XML output: one unstructured-grid file (.vtu) of the whole domain per
// output step, and a collection file (.pvd) that lists every written step
// with its time, so that a viewer plays the series.
//
// Names, for the base path B of the request and its process type P (the
// "_P" parts are left out for a request without a process type):
//   B_P.pvd        the collection, rewritten whole after every written step
//   B_P<step>.vtu  one step; the collection names it relative to its own
//                  folder (the part of B after its last '/' or '\').
// ASCII mode ("PVD") writes numbers in scientific notation with 12 digits
// after the point; appended mode ("PVD_A") writes the values raw, each
// array a block of a 4-byte little-endian length and the little-endian
// values, after the XML part.
//
// Points are the corner nodes of the mesh, cells its elements as linear
// cells (vtk_cells.h). Point arrays: one per node value name, in order,
// then the vector triples (vector_triples.h); a name containing "VELOCITY"
// is written only as part of a vector. Cell arrays: the element values,
// then the material group of each element when the model has two or more
// media.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "mesh/element_type.h"

class COutput;

// The names written in "type" attributes.
enum class VTKDataType : int
{
    Int8 = 0,
    UInt8 = 1,
    Int16 = 2,
    UInt16 = 3,
    Int32 = 4,
    UInt32 = 5,
    Int64 = 6,
    UInt64 = 7,
    Float32 = 8,
    Float64 = 9
};
const char* VTKDataTypeName(VTKDataType type);

struct VTKCollectionEntry
{
    double time;
    std::string file_name;
};

// One data array of a .vtu file: its tag attributes, its length in bytes in
// the appended section and the code that writes its values (the data lines
// in ASCII mode, the raw values in appended mode).
struct VTKDataBlock
{
    VTKDataType type;
    std::string name;  // empty for the points
    int components;
    std::uint64_t bytes;
    std::function<void(std::ostream&, bool raw)> write;
};

class CVTK
{
public:
    virtual ~CVTK() = default;

    // Starts the collection of a request at step 0: B_P.pvd and the file
    // stem B_P (P empty: without "_P"), appended mode for "PVD_A".
    void InitCollection(const std::string& base_path, const std::string& pcs_type_name,
                        bool appended_mode);
    // The .vtu path of a step: B_P<step>.vtu.
    std::string StepFileName(int step) const;
    // Writes one .vtu of the request's mesh and values; false, after a
    // warning, when the file cannot be opened or the request has no mesh.
    bool WriteUnstructuredGridFile(const std::string& path, COutput& output, int step);
    // Lists a written step (its time and .vtu name) and rewrites the
    // collection file; false when that cannot be opened.
    bool AddCollectionEntry(double time, int step);
    // Rewrites the whole collection file; false, silently, when it cannot
    // be opened.
    static bool RewriteCollectionFile(const std::string& path,
                                      const std::vector<VTKCollectionEntry>& entries);

    // The cell type of an element type; a type without one prints an error
    // on standard error and gives 0.
    static unsigned char CellTypeOfElement(MshElemType type);

    std::vector<VTKCollectionEntry> collection_entries;
    std::string pvd_file_name;
    std::string vtu_base_name;  // the stem of the .vtu names in the collection
    std::string vtu_path_stem;  // the stem of the .vtu paths (B_P)
    bool appended = false;
    bool types_set = false;
    VTKDataType type_uint8 = VTKDataType::UInt8;
    VTKDataType type_int = VTKDataType::Int32;
    VTKDataType type_uint = VTKDataType::UInt32;
    VTKDataType type_long = VTKDataType::Int32;
    VTKDataType type_double = VTKDataType::Float64;
    int length_prefix_size = 4;
    bool little_endian = true;

private:
    void WriteDataArrayTag(std::ostream& os, const VTKDataBlock& block,
                           std::uint64_t& offset) const;
    // A tag and, in ASCII mode, its data lines.
    void WriteDataArray(std::ostream& os, const VTKDataBlock& block, std::uint64_t& offset) const;
    // The point arrays of the request, and the cell arrays; the cell arrays
    // refuse what this build cannot write yet.
    std::vector<VTKDataBlock> PointDataBlocks(COutput& output) const;
    std::vector<VTKDataBlock> CellDataBlocks(const COutput& output) const;
    void WritePointData(std::ostream& os, const std::vector<VTKDataBlock>& blocks,
                        std::uint64_t& offset) const;
    void WriteCellData(std::ostream& os, const std::vector<VTKDataBlock>& blocks,
                       std::uint64_t& offset) const;
};
