/*
 * Reads the numerical settings of a run from the .num file and checks them while reading. NUMRead
 * makes one settings object for each #NUMERICS block; the block scan looks up each keyword in a
 * table and calls its reader, which fills the object's fields and ends the run on a value out of
 * range. Finished objects go into the shared list numerics_list. The limits of the overall
 * coupling loop belong to the run and not to a block, so they are kept in one global that is reset
 * at the start of each read.
 */
#include "solvers/numerics.h"

#include <iostream>

#include "control/base/messages.h"

#include "solvers/linear_solvers.h"
#include "solvers/stopping_criteria.h"
#include "solvers/storage_models.h"

// Owns the settings in file order. NUMRead appends without clearing, so a second read adds to the
// first unless DeleteAllNumerics is called in between.
std::vector<std::unique_ptr<CNumericalSettings>> numerics_list;

// The presets depend on the constructor argument alone. Any other name, such as the "default" that
// NUMRead passes, keeps the defaults of the class, and a $PCS_TYPE read later stores the name
// without applying presets.
CNumericalSettings::CNumericalSettings(const std::string& type_name) : pcs_type_name(type_name)
{
    if (type_name == "DEFORMATION")
    {
        linear_max_iterations = 2000;
        linear_stop_criterion = 2;
        // The hundreds digit 1 turns on the incomplete factorisation; the code 4 of the next case
        // leaves it off.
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

OverallCoupling overall_coupling;

namespace
{
// The keyword's value line; a keyword without one ends the run.
bool ValueLine(BlockScan& scan, std::string& data)
{
    // Whenever this function returns, the result is true, because Fail does not come back.
    if (scan.DataLine(data)) return true;
    scan.Fail("no value given");
}

// An iteration limit of a loop that must run at least once.
void CheckIterationLimit(const BlockScan& scan, long limit)
{
    if (limit < 1) scan.Fail("the iteration limit " + std::to_string(limit) + " is below 1");
}

// A tolerance that a loop converges against.
void CheckTolerance(const BlockScan& scan, double tolerance)
{
    // Written as a negation so that a NaN is refused as well; a test for tolerance <= 0 would let
    // it pass.
    if (!(tolerance > 0.0))
        scan.Fail("the tolerance " + DoubleText(tolerance) + " is not greater than 0");
}

// With the member as a template argument each field gets its own plain function of the signature
// the keyword table needs, and the member's type decides how the value is read.
template <auto Member>
void ReadValue(CNumericalSettings& s, BlockScan& scan)
{
    std::string data;
    if (ValueLine(scan, data)) scan.Values(data).Read(s.*Member);
}

// The points per direction of the Gauss rule of quadrilaterals and
// hexahedra: the rules hold 1 to 4.
void ReadGaussPoints(CNumericalSettings& s, BlockScan& scan)
{
    std::string data;
    if (ValueLine(scan, data)) scan.Values(data).Read(s.gauss_points);
    if (s.gauss_points < 1 || s.gauss_points > 4)
        scan.Fail(std::to_string(s.gauss_points) + " Gauss points per direction are not available (1 to 4)");
}

void ReadRenumber(CNumericalSettings& s, BlockScan& scan)
{
    std::string data;
    if (!ValueLine(scan, data)) return;
    LineValues values = scan.Values(data);
    // The parameter is taken from the line for method 2 alone; with other methods it keeps its
    // former value.
    if (values.Read(s.renumber_method) && s.renumber_method == 2) values.Read(s.renumber_parameter);
}

// name, tolerance; NEWTON and JFNK add the Newton tolerance; iterations,
// relaxation
void ReadNonLinearSolver(CNumericalSettings& s, BlockScan& scan)
{
    std::string data;
    if (!ValueLine(scan, data)) return;
    LineValues values = scan.Values(data);
    values.ReadAll(s.nonlinear_method_name, s.nonlinear_tolerance);
    // Any name that holds neither NEWTON nor JFNK counts as PICARD, a misspelt one included.
    s.nonlinear_method = static_cast<int>(NonLinearMethod::PICARD);
    // The extra tolerance shifts the values behind it. In "PICARD 1e-3 25 1.0" the 25 is the
    // iteration limit; in "NEWTON 1e-3 1e-6 25 1.0" the third entry is the Newton tolerance and
    // the 25 follows it. It must therefore be read before the common rest of the line.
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
    CheckTolerance(scan, s.nonlinear_tolerance);
    CheckIterationLimit(scan, s.nonlinear_max_iterations);
}

// method, criterion, tolerance, iterations, theta, preconditioner code,
// storage model
void ReadLinearSolver(CNumericalSettings& s, BlockScan& scan)
{
    std::string data;
    if (!ValueLine(scan, data)) return;
    // The order of the arguments is the order on the line. "2 2 1e-10 2000 1.0 100 4" selects
    // BICGSTAB with criterion 2, tolerance 1e-10, at most 2000 iterations, theta 1, incomplete
    // factorisation and storage model 4. The checks below look at the resulting fields, so they
    // also cover values that the line did not give.
    scan.Values(data).ReadAll(s.linear_method, s.linear_stop_criterion, s.linear_tolerance,
                              s.linear_max_iterations, s.time_theta, s.linear_precond_code,
                              s.storage_model);
    // Asking the method table keeps this check in step with the solvers. Methods 11 and 12 pass
    // because they have routines, although those end the run when called.
    if (!LinearSolverRoutineOf(s.linear_method))
        scan.Fail("linear solver method " + std::to_string(s.linear_method) +
                  " does not exist (1 to 12)");
    if (!IsStopCriterion(s.linear_stop_criterion))
        scan.Fail("stopping criterion " + std::to_string(s.linear_stop_criterion) +
                  " does not exist (0 to 6)");
    if (s.storage_model < STORAGE_DENSE || s.storage_model > STORAGE_ELLPACK)
        scan.Fail("storage model " + std::to_string(s.storage_model) + " does not exist (1 to 6)");
    CheckTolerance(scan, s.linear_tolerance);
    CheckIterationLimit(scan, s.linear_max_iterations);
    // The negated range test refuses NaN too; both ends, 0 and 1, are allowed.
    if (!(s.time_theta >= 0.0 && s.time_theta <= 1.0))
        scan.Fail("theta " + DoubleText(s.time_theta) + " is not between 0 and 1");
    // Three digits: diagonal scaling, residual form, incomplete factorisation.
    if (s.linear_precond_code < 0 || s.linear_precond_code > 999)
        scan.Fail("preconditioner code " + std::to_string(s.linear_precond_code) +
                  " does not exist (0 to 999)");
}

void ReadUpwinding(CNumericalSettings& s, BlockScan& scan)
{
    std::string data;
    if (ValueLine(scan, data)) scan.Values(data).ReadAll(s.upwinding_parameter, s.upwinding_method);
}

void ReadSupg(CNumericalSettings& s, BlockScan& scan)
{
    std::string data;
    if (!ValueLine(scan, data)) return;
    scan.Values(data).ReadAll(s.supg_method, s.ele_supg_method_length, s.supg_diffusivity_option);
    std::cout << "->SUPG method is selected." << std::endl;
}

// Up to three factors; those not given keep 0.515, 0.51, 0.51.
void ReadDynamicDamping(CNumericalSettings& s, BlockScan& scan)
{
    // Having a value at all is what marks the damping as switched on. A repeated keyword starts
    // again from the defaults, not from the factors read before.
    std::array<double, 3>& damping = s.dynamic_damping.emplace();
    damping = CNumericalSettings::kDefaultDynamicDamping;
    // The values are optional: the keyword alone switches the damping on
    // with its defaults.
    std::string data;
    if (scan.DataLine(data)) scan.Values(data).ReadAll(damping[0], damping[1], damping[2]);
}

void ReadCouplingIterations(CNumericalSettings& s, BlockScan& scan)
{
    std::string data;
    if (!ValueLine(scan, data)) return;
    scan.Values(data).ReadAll(s.coupling_variable, s.coupling_max_iterations, s.coupling_tolerance);
    CheckIterationLimit(scan, s.coupling_max_iterations);
    // Unlike the solver tolerances, 0 is accepted here.
    if (s.coupling_tolerance < 0.0)
        scan.Fail("the tolerance " + DoubleText(s.coupling_tolerance) + " is negative");
}

void ReadFemFct(CNumericalSettings& s, BlockScan& scan)
{
    std::string data;
    if (!ValueLine(scan, data)) return;
    LineValues values = scan.Values(data);
    // Read as a signed number so that a negative entry can be seen. Cast unchecked to a 32-bit
    // unsigned value, -1 would become 4294967295 and look valid.
    long prelimiter = s.fct_prelimiter;
    // Reading stops at the first missing value: alpha is read only when both the method and the
    // prelimiter were given.
    if (values.Read(s.fct_method) && values.Read(prelimiter))
    {
        if (prelimiter < 0 || prelimiter > 4294967295L)
            scan.Fail("prelimiter " + std::to_string(prelimiter) + " is not a non-negative integer");
        s.fct_prelimiter = static_cast<unsigned int>(prelimiter);
        values.Read(s.fct_alpha);
    }
    std::cout << "->FEM_FCT method is selected." << std::endl;
}

// "$OVERALL_COUPLING", inside a block or outside: the iteration limit and
// the tolerance of the run's coupling loop from the next line that carries
// data; the first one in the file counts. The file is left where it was, so
// that the value line is also read as a line of the file.
void ReadOverallCoupling(KeywordFile& file)
{
    if (overall_coupling.given) return;
    // Set for the whole run, so a later keyword in any block returns above without reading or
    // checking its values.
    overall_coupling.given = true;
    const KeywordFile::Position after = file.Tell();
    const std::string line = ReadCommentedLine(file);
    if (line.empty() || IsKeywordLine(line)) file.Fail("$OVERALL_COUPLING", "no value given");
    LineValues(line, &file, "$OVERALL_COUPLING")
        .ReadAll(overall_coupling.max_iterations, overall_coupling.tolerance);
    // Without one iteration no step would be solved, yet each accepted.
    if (overall_coupling.max_iterations < 1)
        file.Fail("$OVERALL_COUPLING", "the iteration limit " +
                                           std::to_string(overall_coupling.max_iterations) +
                                           " is below 1");
    file.Seek(after);
}

// Tested in this order; the first keyword that the line holds is read.
const KeywordTable<CNumericalSettings> kNumericsTable{
    {
        {"$PCS_TYPE", ReadValue<&CNumericalSettings::pcs_type_name>},
        {"$RENUMBER", ReadRenumber},
        {"$NON_LINEAR_SOLVER", ReadNonLinearSolver},
        {"$LINEAR_SOLVER", ReadLinearSolver},
        {"$ELE_GAUSS_POINTS", ReadGaussPoints},
        {"$ELE_MASS_LUMPING", ReadValue<&CNumericalSettings::mass_lumping>},
        {"$ELE_UPWINDING", ReadUpwinding},
        {"$ELE_SUPG", ReadSupg},
        {"$GRAVITY_PROFILE", ReadValue<&CNumericalSettings::gravity_profile>},
        {"$DYNAMIC_DAMPING", ReadDynamicDamping},
        {"$COUPLING_ITERATIONS", ReadCouplingIterations},
        {"$FEM_FCT", ReadFemFct},
        {"$OVERALL_COUPLING",
         [](CNumericalSettings&, BlockScan& scan) { ReadOverallCoupling(scan.file); }},
    },
    BlockEnd::Mark,
};
}  // namespace

KeywordFile::Position CNumericalSettings::Read(KeywordFile& file)
{
    // Returns the position from which NUMRead lets the file scan go on after this block.
    return ScanBlock(*this, file, kNumericsTable);
}

bool NUMRead(const std::string& base_path)
{
    // Reset before the file is opened: a missing file then leaves the defaults and not the values
    // of an earlier read, and the first keyword of the new file counts again.
    overall_coupling = OverallCoupling();
    KeywordFile file(base_path + ".num", "NUMRead");
    if (!file.IsOpen()) return false;
    std::cout << "NUMRead" << std::endl;
    ReadBlocks(
        file, {"#NUMERICS"},
        [&file]
        {
            auto settings = std::make_unique<CNumericalSettings>("default");
            const KeywordFile::Position end = settings->Read(file);
            // The settings join the list after the whole block has been read, so the list holds no
            // half-read entry.
            numerics_list.push_back(std::move(settings));
            return end;
        },
        [&file](const std::string& line)
        {
            // Handles the keyword outside the blocks; inside one, the keyword table calls the same
            // reader. Whichever comes first in the file sets the values.
            if (line.find("$OVERALL_COUPLING") != std::string::npos) ReadOverallCoupling(file);
        });
    return true;
}

void DeleteAllNumerics()
{
    // Destroys the settings, so pointers to them taken from the list must not be used afterwards.
    numerics_list.clear();
}

int GaussPointsPerDirection(int element_type)
{
    // Depends on the element type alone; the gauss_points read from the file are not consulted
    // here.
    return element_type == 1 ? 1 : 3;
}
