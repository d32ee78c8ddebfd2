// Source terms of the .st file and the node records that they give a process.
//
// A source term adds a prescribed or computed inflow or outflow to one
// primary variable of one process on a point, a polyline, a surface or the
// domain (a material group). STRead reads the file into source_terms while
// the model is read. When a process is created, every primary variable gets
// a CSourceTermGroup whose Set places the matching terms on the mesh: line
// and area densities are integrated into nodal shares (DistributeAlongEdges,
// DistributeOverVolume, FaceIntegration), and every node becomes a
// CNodalSourceValue of the process with the term beside it. During every
// assembly EvaluateSourceTermNodeValue gives the state-dependent values
// (coupled, analytical, depth-dependent and infiltration terms).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "conditions/nodal_source_value.h"
#include "control/base/keyword_file.h"
#include "control/base/names.h"

namespace GEOLIB
{
class GEOObjects;
}
class CNQProcess;
class CFEMesh;
class Surface;

// One "#SOURCE_TERM" block as read.
class CSourceTerm : public ProcessInfo, public GeoInfo, public DistributionInfo
{
public:
    CSourceTerm() = default;
    // Frees the history arrays of the analytical terms first.
    virtual ~CSourceTerm();
    CSourceTerm(const CSourceTerm&) = delete;
    CSourceTerm& operator=(const CSourceTerm&) = delete;

    // --- Reading (source_term.cpp) ---
    // Reads the lines after the block's keyword line; returns the position
    // of the line that ended the block (a line holding '#', or the end of
    // the file), which the file loop reads again. A block without lines
    // returns the position it started at.
    KeywordFile::Position Read(KeywordFile& file, const GEOLIB::GEOObjects& geo_objects,
                               const std::string& geo_name_of_file);
    // The distribution line and the lines that belong to it.
    void ReadDistributionType(BlockScan& scan);
    const std::string& GeometryName() const { return geo_name; }

    // --- Placement (source_term_placement.cpp) ---
    // For each node of the term's mesh, the nearest node of the mesh of
    // pcs_type_name_cond; nothing without that mesh.
    void FindCoupledNodes(const CFEMesh& mesh, const std::vector<long>& nodes,
                          std::vector<long>& coupled_nodes) const;
    // The values at the nodes' running lengths along the term's polyline,
    // interpolated between the LINEAR point lines (ordered by their running
    // length on the polyline).
    void InterpolateAlongPolyline(const std::vector<double>& node_lengths,
                                  std::vector<double>& values);
    // One record per node (paired node i for a conditional term), appended
    // to the term's process with the term beside it.
    void CreateNodeRecords(const std::vector<long>& nodes, const std::vector<long>& coupled_nodes,
                           const std::vector<double>& values, long shift);

    // --- Integration into nodal shares (source_term_integration.cpp) ---
    // Each replaces values (one per entry of nodes) by the integrals of the
    // interpolated value times each node's shape function over the mesh
    // edges, elements or element faces whose nodes all lie in the set. The
    // mesh's marks are left as they were.
    void DistributeAlongEdges(const CFEMesh& mesh, const std::vector<long>& nodes,
                              std::vector<double>& values) const;
    void DistributeOverVolume(const CFEMesh& mesh, const std::vector<long>& nodes,
                              std::vector<double>& values) const;
    // For the surfaces of three-dimensional meshes; a face shared by two
    // elements of the set counts half from each side.
    void FaceIntegration(CFEMesh* mesh, const std::vector<long>& nodes,
                         std::vector<double>& values) const;

    // --- Values during assembly (source_values.cpp) ---
    // The analytical value at a node (the record's msh_node_number).
    double AnalyticalNodeValue(long node);
    // Keeps value as the last value of analytical term term_index at node.
    void StoreAnalyticalValue(long node, int term_index, double value);
    // Loads the value file of a PRECIPITATION term that holds for the time
    // into the records of the term's process; returns the file's path.
    std::string LoadDirectValuesAtTime(double time);
    // Frees the history arrays of every node and empties
    // source_term_past_values (the first call does the work).
    void DeletePastValueArrays();

    // --- Fields, with their values before the data lines set them ---
    std::string geo_name;       // $GEO_TYPE
    // The component of a MASS_TRANSPORT term ($PRIMARY_VARIABLE or
    // $COMP_NAME); empty otherwise.
    std::string comp_name;
    int CurveIndex = -1;        // $TIM_TYPE CURVE n; -1: none
    std::string tim_type_name;  // $TIM_TYPE
    std::string fct_name;       // $FCT_TYPE; empty: none
    int fct_method = 0;         // $FCT_TYPE METHOD n
    // The lines of $FCT_TYPE and $TIM_TYPE: the function and curve files
    // are read after this one, so their names are checked at set-up.
    InputPlace function_place;
    InputPlace curve_place;
    std::string msh_type_name;  // "NODE" once $MSH_TYPE was read
    int msh_node_number = -1;   // $MSH_TYPE NODE n
    // The number after the distribution name.
    double geo_node_value = 0.0;
    // LINEAR, LINEAR_NEUMANN: point numbers of the polyline's points and
    // their values, in file order.
    std::vector<int> linear_point_ids;
    std::vector<double> linear_point_values;
    // DIRECT, PRECIPITATION: the model directory and the file's name.
    std::string direct_file_name;
    // PRECIPITATION: column count, row count, lower-left x and y, cell size
    // and no-data value of the raster, then the value files by ascending
    // time.
    std::array<double, 6> precipitation_header{};
    std::vector<double> direct_times;
    std::vector<std::string> direct_files;
    // The position of the first record that the PRECIPITATION loader made in
    // the term's process; -1 before the first load.
    int direct_first_record = -1;
    // $DIS_TYPE_CONDITION: the coupled process and variable, the coupling
    // coefficient and the storage height.
    bool conditional = false;
    std::string pcs_type_name_cond;
    std::string pcs_pv_name_cond;
    double coupling_coefficient = 0.0;
    // Also read by CRITICALDEPTH and NORMALDEPTH.
    double storage_height = 0.0;
    double normal_depth_slope = 0.0;  // NORMALDEPTH
    // GREEN_AMPT: suction head, conductivity, largest rate, moisture
    // deficit.
    double green_ampt_suction = 0.0;
    double green_ampt_conductivity = 0.0;
    double green_ampt_max_rate = 0.0;
    double green_ampt_moisture_deficit = 0.0;
    bool node_averaging = false;                  // $NODE_AVERAGING
    bool neglect_surface_water_pressure = false;  // $NEGLECT_SURFACE_WATER_PRESSURE
    bool channel = false;                         // $CHANNEL
    double channel_width = 0.0;
    int excavation_index = -1;  // $GEO_TYPE of an EXCAVATION term
    // ANALYTICAL: material group, diffusion coefficient, porosity,
    // tortuosity, the two sorption parameters, the history length, the
    // number of steps between recomputations and the factor.
    bool analytical = false;
    int analytical_material_group = -1;
    double analytical_diffusion = 0.0;
    double analytical_porosity = 0.0;
    double analytical_tortuosity = 0.0;
    double analytical_sorption_a = 0.0;
    double analytical_sorption_b = 0.0;
    unsigned analytical_history_length = 0;
    int analytical_update_interval = 1;
    double analytical_factor = 0.0;
    // Over all analytical terms of the file: the longest history and their
    // number (0 without analytical terms).
    unsigned analytical_max_history = 0;
    int analytical_term_count = 0;
    // The placement's length shares of the nodes (ANALYTICAL, NORMALDEPTH,
    // CRITICALDEPTH on polylines).
    std::vector<double> node_area_values;
    // SYSTEM_DEPENDENT: the elements whose velocities give the value.
    std::vector<long> element_ids;
};

// All source terms in file order, owned.
extern std::vector<std::unique_ptr<CSourceTerm>> source_terms;
// For each ANALYTICAL term in reading order: the name of its primary
// variable when its distribution was read.
extern std::vector<std::string> analytical_variable_names;
// For each ANALYTICAL term on a polyline when its distribution was read: the
// polyline's name.
extern std::vector<std::string> analytical_polyline_names;

// Reads base_path + ".st" into source_terms; the geometry container holds
// the geometry file's points and polylines under geo_name. False after "!
// Warning in STRead: No source terms !" when the file cannot be opened.
bool STRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name);
// Deletes every term, empties source_terms and the analytical name lists.
void DeleteSourceTerms();

// The node records of the source terms of one process type and one primary
// variable.
class CSourceTermGroup
{
public:
    // Appends the records of the matching source terms to the process
    // (st_nodes with st_node_terms beside them). shift: the offset of the
    // variable's rows; a non-empty pv_name replaces pcs_pv_name.
    void Set(CNQProcess* process, int shift, const std::string& pv_name);

    // The placement of one term by its geometry type.
    void SetPoint(CNQProcess* process, CSourceTerm& term, long shift);
    void SetPLY(CSourceTerm& term, long shift);
    void SetSurface(CSourceTerm& term, long shift);
    void SetDomain(CSourceTerm& term, long shift);

    // The paired nodes of the coupled mesh for the polyline nodes of a
    // conditional term (node averaging may replace the polyline nodes).
    void SetPolylineNodeVectorConditional(CSourceTerm& term, std::vector<long>& nodes,
                                          std::vector<long>& coupled_nodes);
    // One value per polyline node by the term's distribution.
    void SetPolylineNodeValues(CSourceTerm& term, const std::vector<long>& nodes,
                               const std::vector<long>& coupled_nodes,
                               std::vector<double>& values);
    // One value per surface node by the term's distribution.
    void SetSurfaceNodeValues(CSourceTerm& term, const Surface& surface,
                              const std::vector<long>& nodes, std::vector<double>& values);
    // RICHARDS_FLOW coupling weights: the values integrated over the paired
    // nodes and divided by their sum.
    void NormaliseCoupledWeights(CSourceTerm& term, const std::vector<long>& coupled_nodes,
                                 std::vector<double>& values);

    std::string pcs_type_name;
    std::string pcs_pv_name;
    CFEMesh* mesh = nullptr;       // not owned
    CFEMesh* mesh_cond = nullptr;  // not owned
    std::string fct_name;
};

extern std::vector<std::unique_ptr<CSourceTermGroup>> source_term_groups;

// The first group of the type and variable names; null when there is none.
CSourceTermGroup* FindSourceTermGroup(const std::string& pcs_type_name,
                                      const std::string& pcs_pv_name);
void DeleteSourceTermGroups();

// --- Values during assembly (source_values.cpp) ---
// The value of a record of the process's source-term assembly: value comes
// in as the record's node_value and is replaced where the term asks for it
// (coupled, analytical, CRITICALDEPTH, NORMALDEPTH, GREEN_AMPT); may add to
// the diagonal of the process's matrix and write its COUPLING and FLUX
// values.
void EvaluateSourceTermNodeValue(double& value, const CNodalSourceValue& record,
                                 CSourceTerm& term);
