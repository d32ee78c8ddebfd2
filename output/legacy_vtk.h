// Legacy VTK output: one ASCII file of the whole domain per output step,
// B_P<step>.vtk for the base path B and the process type P of the request
// (B<step>.vtk without a process type).
//
// The file holds the time and the step as field data ("TIME", "CYLCE"), the
// corner nodes as points and the elements as linear cells (vtk_cells.h),
// the node values (scalars, and vector triples as vectors,
// vector_triples.h), and as cell data the element values, the first medium
// property asked for and, with two or more media, the material groups.
// Floating numbers are written in scientific notation with 12 digits after
// the point.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class CFEMesh;
class CNQProcess;
class ProcessInfo;

class LegacyVtkInterface
{
public:
    // The lists and names of an output request and its process type part;
    // the mesh written is the mesh of that process type, which replaces the
    // mesh handed in.
    LegacyVtkInterface(CFEMesh* mesh_, const std::vector<std::string>& nod_value_names_,
                       const std::vector<std::string>& ele_value_names_,
                       const std::vector<std::string>& mmp_value_names_,
                       const std::string& msh_type_name_, const ProcessInfo* process_info_);
    virtual ~LegacyVtkInterface() = default;

    // The file of a step: B_P<step>.vtk.
    std::string FileName(int step, const std::string& base_path) const;
    // Writes the file of the step; false, after a message, without mesh,
    // for an element type without a VTK cell, or when the file cannot be
    // opened.
    bool WriteVTKNodes(int step, double time, const std::string& base_path) const;

    CFEMesh* mesh = nullptr;    // not owned
    std::string pcs_type_name;  // "INVALID_PROCESS" without a process type
    std::vector<std::string> nod_value_names;
    std::vector<std::string> ele_value_names;
    std::vector<std::string> mmp_value_names;
    std::string msh_type_name;
    const ProcessInfo* process_info = nullptr;

private:
    void WriteFileHeader(std::ostream& os, int step, double time) const;
    void WritePoints(std::ostream& os) const;
    void WriteVTKElementData(std::ostream& os) const;
    void WriteVTKValues(std::ostream& os) const;
    void WriteNodeValues(std::ostream& os) const;
    void WriteElementValues(std::ostream& os) const;
    // The process of the element values: the process of the request's type
    // (or $MSH_TYPE), else the first that holds the name.
    CNQProcess* FindProcessForValue(const std::string& name) const;
    // What the file needs that the model may lack; false after a message.
    bool CanWrite() const;
};
