#include "solvers/numerics.h"

#include <iostream>

#include "control/base/messages.h"
#include "solvers/linear_solvers.h"
#include "solvers/stopping_criteria.h"
#include "solvers/storage_models.h"

std::vector<std::unique_ptr<CNumericalSettings>> numerics_list;

CNumericalSettings::CNumericalSettings(const std::string& type_name) : pcs_type_name(type_name)
{
    if (type_name == "DEFORMATION")
    {
        linear_max_iterations = 2000;
        linear_stop_criterion = 2;
        linear_precond_code = 100;
        storage_model = 4;
    }
    else if (type_name == "RICHARDS_FLOW")
    {
        linear_max_iterations = 2000;
        linear_stop_criterion = 2;
        linear_tolerance = 1e-10;
        linear_precond_code = 4;
        storage_model = 4;
        nonlinear_max_iterations = 25;
        nonlinear_tolerance = 1e-3;
        mass_lumping = 1;
        upwinding_parameter = 0.5;
    }
}

namespace
{
// Reading state of one #NUMERICS block.
struct BlockReader
{
    BlockReader(KeywordFile& f, CNumericalSettings& s) : file(f), settings(s) {}

    KeywordFile& file;
    CNumericalSettings& settings;
    const char* keyword = "";
    std::string data;  // the value line of the keyword

    // The keyword's value line; a keyword without one keeps its defaults.
    bool ValueLine()
    {
        if (NextDataLine(file, data)) return true;
        file.Warn(std::string(keyword) + ": no value given; the defaults are kept");
        return false;
    }
    LineValues Values() const { return LineValues(data, &file, keyword); }
    [[noreturn]] void Fail(const std::string& text) const
    {
        ExitWithError("Error in NUMRead: " + file.Path() + ":" + std::to_string(file.LineNumber()) +
                      ": " + keyword + ": " + text);
    }
};

void ReadPcsType(BlockReader& r)
{
    if (r.ValueLine()) r.Values().Read(r.settings.pcs_type_name);
}

void ReadRenumber(BlockReader& r)
{
    if (!r.ValueLine()) return;
    LineValues values = r.Values();
    if (values.Read(r.settings.renumber_method) && r.settings.renumber_method == 2)
        values.Read(r.settings.renumber_parameter);
}

// name, tolerance; NEWTON and JFNK add the Newton tolerance; iterations,
// relaxation
void ReadNonLinearSolver(BlockReader& r)
{
    if (!r.ValueLine()) return;
    CNumericalSettings& s = r.settings;
    LineValues values = r.Values();
    values.ReadAll(s.nonlinear_method_name, s.nonlinear_tolerance);
    s.nonlinear_method = static_cast<int>(NonLinearMethod::PICARD);
    if (s.nonlinear_method_name.find("NEWTON") != std::string::npos)
    {
        s.nonlinear_method = static_cast<int>(NonLinearMethod::NEWTON);
        values.Read(s.newton_tolerance);
    }
    if (s.nonlinear_method_name.find("JFNK") != std::string::npos)
    {
        s.nonlinear_method = static_cast<int>(NonLinearMethod::JFNK);
        values.Read(s.newton_tolerance);
    }
    values.ReadAll(s.nonlinear_max_iterations, s.nonlinear_relaxation);
}

// method, criterion, tolerance, iterations, theta, preconditioner code,
// storage model
void ReadLinearSolver(BlockReader& r)
{
    if (!r.ValueLine()) return;
    CNumericalSettings& s = r.settings;
    r.Values().ReadAll(s.linear_method, s.linear_stop_criterion, s.linear_tolerance,
                       s.linear_max_iterations, s.time_theta, s.linear_precond_code,
                       s.storage_model);
    if (!LinearSolverRoutineOf(s.linear_method))
        r.Fail("linear solver method " + std::to_string(s.linear_method) +
               " does not exist (1 to 12)");
    if (!IsStopCriterion(s.linear_stop_criterion))
        r.Fail("stopping criterion " + std::to_string(s.linear_stop_criterion) +
               " does not exist (0 to 6)");
    if (s.storage_model < STORAGE_DENSE || s.storage_model > STORAGE_ELLPACK)
        r.Fail("storage model " + std::to_string(s.storage_model) + " does not exist (1 to 6)");
}

void ReadGaussPoints(BlockReader& r)
{
    if (r.ValueLine()) r.Values().Read(r.settings.gauss_points);
}

void ReadMassLumping(BlockReader& r)
{
    if (r.ValueLine()) r.Values().Read(r.settings.mass_lumping);
}

void ReadUpwinding(BlockReader& r)
{
    if (r.ValueLine())
        r.Values().ReadAll(r.settings.upwinding_parameter, r.settings.upwinding_method);
}

void ReadSupg(BlockReader& r)
{
    if (!r.ValueLine()) return;
    CNumericalSettings& s = r.settings;
    r.Values().ReadAll(s.supg_method, s.ele_supg_method_length, s.supg_diffusivity_option);
    std::cout << "->SUPG method is selected." << std::endl;
}

void ReadGravityProfile(BlockReader& r)
{
    if (r.ValueLine()) r.Values().Read(r.settings.gravity_profile);
}

// Up to three factors; those not given keep 0.515, 0.51, 0.51.
void ReadDynamicDamping(BlockReader& r)
{
    std::array<double, 3>& damping = r.settings.dynamic_damping.emplace();
    damping = CNumericalSettings::kDefaultDynamicDamping;
    if (r.ValueLine()) r.Values().ReadAll(damping[0], damping[1], damping[2]);
}

void ReadCouplingIterations(BlockReader& r)
{
    if (!r.ValueLine()) return;
    CNumericalSettings& s = r.settings;
    r.Values().ReadAll(s.coupling_variable, s.coupling_max_iterations, s.coupling_tolerance);
}

void ReadFemFct(BlockReader& r)
{
    if (!r.ValueLine()) return;
    CNumericalSettings& s = r.settings;
    LineValues values = r.Values();
    long prelimiter = s.fct_prelimiter;
    if (values.Read(s.fct_method) && values.Read(prelimiter))
    {
        if (prelimiter >= 0 && prelimiter <= 4294967295L)
            s.fct_prelimiter = static_cast<unsigned int>(prelimiter);
        else
            r.file.Warn(std::string(r.keyword) + ": prelimiter " + std::to_string(prelimiter) +
                        " is not a non-negative integer; the value keeps its default");
        values.Read(s.fct_alpha);
    }
    std::cout << "->FEM_FCT method is selected." << std::endl;
}

struct SubkeywordReader
{
    const char* keyword;
    void (*read)(BlockReader&);
};

// Tested in this order; the first keyword that the line holds is read.
const SubkeywordReader subkeyword_readers[] = {
    {"$PCS_TYPE", ReadPcsType},
    {"$RENUMBER", ReadRenumber},
    {"$NON_LINEAR_SOLVER", ReadNonLinearSolver},
    {"$LINEAR_SOLVER", ReadLinearSolver},
    {"$ELE_GAUSS_POINTS", ReadGaussPoints},
    {"$ELE_MASS_LUMPING", ReadMassLumping},
    {"$ELE_UPWINDING", ReadUpwinding},
    {"$ELE_SUPG", ReadSupg},
    {"$GRAVITY_PROFILE", ReadGravityProfile},
    {"$DYNAMIC_DAMPING", ReadDynamicDamping},
    {"$COUPLING_ITERATIONS", ReadCouplingIterations},
    {"$FEM_FCT", ReadFemFct},
};
}  // namespace

KeywordFile::Position CNumericalSettings::Read(KeywordFile& file)
{
    BlockReader reader(file, *this);
    return ScanSubkeywords(file,
                           [&reader](const std::string& line)
                           {
                               for (const SubkeywordReader& entry : subkeyword_readers)
                                   if (line.find(entry.keyword) != std::string::npos)
                                   {
                                       reader.keyword = entry.keyword;
                                       entry.read(reader);
                                       break;
                                   }
                           });
}

bool NUMRead(const std::string& base_path)
{
    KeywordFile file(base_path + ".num");
    if (!file.IsOpen()) return false;
    std::cout << "NUMRead" << std::endl;
    std::string line;
    while (file.GetLine(line))
    {
        if (line.find("#STOP") != std::string::npos) break;
        if (line.find("#NUMERICS") == std::string::npos) continue;
        auto settings = std::make_unique<CNumericalSettings>("default");
        const KeywordFile::Position end = settings->Read(file);
        numerics_list.push_back(std::move(settings));
        file.Seek(end);
    }
    return true;
}

void DeleteAllNumerics()
{
    numerics_list.clear();
}

int GaussPointsPerDirection(int element_type)
{
    return element_type == 1 ? 1 : 3;
}
