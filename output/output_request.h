// Output requests: what is written, for which geometry, in which format and
// at which steps or times.
//
// OUTRead makes one COutput per "#OUTPUT" block of the output request file
// (base path + ".out", output_file.cpp) during model input. After the
// processes exist, the driver binds every request to its process and mesh
// (COutput::init) and checks its node value names (OUTValidate). The writers
// (the Tecplot, legacy VTK and VTK XML files) read the request; the output
// dispatch of a step decides when each request is due.
#pragma once

#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "control/base/names.h"

namespace GEOLIB
{
class GEOObjects;
}
class CFEMesh;
class CNQProcess;
class CVTK;

class COutput : public GeoInfo, public ProcessInfo, public DistributionInfo
{
public:
    // A request of the whole domain, in Tecplot format, without a time rule.
    explicit COutput(int id_ = 0);
    ~COutput() override;
    COutput(const COutput&) = delete;
    COutput& operator=(const COutput&) = delete;

    // Reads the keyword lines of one block (the "#OUTPUT" line has been
    // read); answers the position from which the line that ended the block
    // is scanned again. geo_name names the points and polylines of the
    // model in geo_objects.
    KeywordFile::Position Read(KeywordFile& file, const GEOLIB::GEOObjects& geo_objects,
                               const std::string& geo_name);

    // Binds the request to its process (through $MSH_TYPE when it has no
    // process type) and to the mesh of its process type.
    void init();

    std::string& GetGeoName() { return geo_name; }

    // The process of the request: by process type, else by $MSH_TYPE; null
    // without either.
    CNQProcess* GetBoundProcess() const;
    // The process that holds a node value: the bound process, else the
    // first process with the name among its variables.
    CNQProcess* GetProcessByNodeValue(const std::string& name) const;
    // The process that holds an element value: the bound process, else the
    // first process whose element values hold the name.
    CNQProcess* GetProcessByElementValue(const std::string& name) const;
    // One node value column per entry of nod_value_names (the caller sizes
    // the vector and fills it with 0); names that cannot be placed are
    // reported and keep their 0.
    void GetNodeIndexVector(std::vector<int>& columns) const;
    // One element value column per entry of ele_value_names (sized by the
    // caller); -1 for a name the process does not have.
    void GetElementIndexVector(std::vector<int>& columns) const;

    // Drops the node value names that no process holds, with a warning each.
    void checkConsistency();

    // --- Tecplot files (tecplot_file.cpp, tecplot_domain.cpp,
    //     tecplot_polyline.cpp, tecplot_point.cpp, tecplot_surface.cpp) ---
    // Appends to name: geo_name (first flag), "_" + the process type name
    // (second flag, with a process type), "_" + msh_type_name (third flag,
    // when not empty), then ".tec".
    void MakeTecplotFileName(std::string& name, bool add_geo_name, bool add_pcs_type,
                             bool add_msh_type) const;
    // The node values of the whole mesh, one file per element type.
    void NODWriteDOMDataTEC();
    // The element values (element velocities in particular) of the mesh.
    void WriteDomainElementValuesTEC();
    // The node files of a request with $PCON_VALUES, in place of both above.
    void WriteDomainPCONValuesTEC();
    // One zone of the profile along the request's polyline; answers the sum
    // of the absolute inner fluxes written (0 without any).
    double NODWritePLYDataTEC(int n);
    // One row of the time curve at the request's point.
    void NODWritePNTDataTEC(double time, int step);
    // One row of the flux-weighted averages over the request's surface.
    void NODWriteSFCAverageDataTEC(double time, int step);
    // One file of the node values on the request's surface.
    void WriteSurfaceProfileTEC(int n);
    // The element file of a surface request.
    void WriteSurfaceElementFileTEC();
    // One row (output time, value) of the request's time-value file.
    void WriteTimeValueTEC(double value);

    // --- Fluxes across the request's polyline (element_fluxes.cpp) ---
    // The total flux into the time-value file, and the element velocities
    // and fluxes along the polyline into the element flux file.
    void CalcELEFluxes();
    void WriteELEFluxesTEC();

    // --- Fields, in declaration order ---
    std::vector<std::string> nod_value_names;  // $NOD_VALUES, in file order
    std::vector<std::string> mmp_value_names;  // $MMP_VALUES
    std::vector<std::string> mfp_value_names;  // $MFP_VALUES
    // The process whose values the current writer reads; set by the
    // writers (not owned).
    CNQProcess* value_process = nullptr;
    // $MSH_TYPE: a process type keyword naming the process when $PCS_TYPE
    // is absent.
    std::string msh_type_name;
    std::string tim_type_name = "TIMES";  // "STEPS" after a STEPS entry
    // Output times in file order; the output dispatch removes each once it
    // has been written.
    std::vector<double> time_list;
    // The time of the current output call, set by the dispatch before any
    // writer runs.
    double output_time = 0.0;
    int id;  // position in output_requests
    // The model base path, with "(V<version>)" appended after "#VERSION".
    std::string file_base_name;
    double amplifier = 0.0;   // $AMPLIFIER: factor on displacements added to coordinates
    CFEMesh* mesh = nullptr;  // the mesh of the bound process (not owned)
    int step_interval = -1;   // write every n-th step; -1: no step rule
    // The VTK XML writer of a "PVD" request, made on its first output.
    std::unique_ptr<CVTK> vtk;
    std::string geo_name;  // the name word of $GEO_TYPE
    // Set once the request has written.
    bool first_write_done = false;
    // The Tecplot files this request has written in the run: a file is
    // replaced at the request's first write to it and appended to after.
    std::set<std::string> tecplot_files_started;
    std::string dat_type_name = "TECPLOT";      // $DAT_TYPE
    std::vector<std::string> ele_value_names;   // $ELE_VALUES
    std::vector<std::string> rwpt_value_names;  // $RWPT_VALUES
    std::vector<std::string> pcon_value_names;  // $PCON_VALUES
    // Warnings given once per request: an output format that no writer
    // knows, element fluxes that no process defines, an unfinished writer.
    bool unknown_format_reported = false;
    bool element_flux_warning_done = false;
    bool surface_element_warning_done = false;
};

// The writer that a $DAT_TYPE name selects: exactly "TECPLOT" or "MATLAB"
// Tecplot, exactly "VTK" legacy VTK, a name holding "PVD" VTK XML; None for
// any other name (no writer).
enum class OutputFormat
{
    Tecplot,
    LegacyVtk,
    VtkXml,
    None
};
OutputFormat OutputFormatOf(const std::string& dat_type_name);

// The output requests in file order; entry i has id i.
extern std::vector<std::unique_ptr<COutput>> output_requests;

// Reads base_path + ".out"; false, silently, when the file cannot be opened.
bool OUTRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
             const std::string& geo_name);
// Prints "Checking output data " and checks every request.
void OUTValidate();
// Deletes every request.
void OUTClear();
// The first request whose particle value names hold the name; null when none.
COutput* FindOutputForParticleValue(const std::string& name);

// The process that holds an element value for a request of the process
// type (or, without one, of the $MSH_TYPE name): that process, else the
// first process whose element values hold the name; null when none does.
CNQProcess* ProcessForElementValue(ProcessTypeId type, const std::string& msh_type_name,
                                   const std::string& name);

// The node value column that output writes for a name of the process: the
// name's column, one to the right (the new time level) for a primary
// variable; negative when the process does not have the name.
int OutputNodeValueColumn(const CNQProcess& process, const std::string& name);
