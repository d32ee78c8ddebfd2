#include "fem/element_gp_velocity.h"

#include <algorithm>
#include <string>

#include "control/base/messages.h"
#include "fem/gauss_quadrature.h"
#include "mesh/element.h"
#include "processes/process.h"
#include "solvers/numerics.h"

std::vector<std::unique_ptr<ElementGPVelocity>> gp_velocity_store;

namespace
{
// Gauss points of the element's linear rule: quadrilaterals and hexahedra
// take the points per direction of the numerics (at least 1), the other
// types their own rule.
int RuleGaussPoints(const CNQProcess* process, const Mesh_Group::CElem& element)
{
    int per_direction = 3;
    if (process && process->numerics) per_direction = process->numerics->gauss_points;
    per_direction = std::max(per_direction, 1);
    return std::max(ElementGaussPointCount(static_cast<int>(element.type), per_direction, 1), 1);
}
}  // namespace

ElementGPVelocity::ElementGPVelocity(CNQProcess* owner, const Mesh_Group::CElem& element)
    : Math_Group::Matrix(3, RuleGaussPoints(owner, element)), process(owner)
{
    // The two-phase processes keep a second phase. The first set serves the
    // flow, also when another process (a deformation process listed first)
    // made it: then it has a second phase whenever a two-phase process runs.
    const auto two_phase = [](const std::unique_ptr<CNQProcess>& p)
    { return IsTwoPhaseVelocityCode(p->type_code); };
    if (owner && (IsTwoPhaseVelocityCode(owner->type_code) ||
                  std::any_of(process_list.begin(), process_list.end(), two_phase)))
        second_phase_velocity.Reallocate(3, Cols());
}

ElementGPVelocity::~ElementGPVelocity()
{
    Reallocate(0, 0);
    second_phase_velocity.Reallocate(0, 0);
}

void ElementGPVelocity::SetGaussPointCount(int n)
{
    if (n < 1 || n == Cols()) return;
    auto resize = [n](Math_Group::Matrix& m)
    {
        if (3 * n <= m.RowsMax() * m.ColsMax())
        {
            m.SetLogicalSize(3, n);
            m.Fill(0.0);
        }
        else
            m.Reallocate(3, n);
    };
    resize(*this);
    if (second_phase_velocity.Rows() > 0) resize(second_phase_velocity);
}

namespace
{
void CopyColumn(const Math_Group::Matrix& m, int i, double* v, const char* caller)
{
    if (i < 0 || i >= m.Cols())
        ExitWithError(std::string("Error in ElementGPVelocity::") + caller + ": Gauss point " +
                      std::to_string(i) + " outside the " + std::to_string(m.Cols()) +
                      " points of the record");
    for (int k = 0; k < 3; ++k) v[k] = m.At(k, i);
}
}  // namespace

void ElementGPVelocity::GetGPVelocity(int i, double* v) const
{
    CopyColumn(*this, i, v, "GetGPVelocity");
}

void ElementGPVelocity::GetPhaseGPVelocity(int i, int phase_code, double* v) const
{
    if (phase_code == 0)
        CopyColumn(*this, i, v, "GetPhaseGPVelocity");
    else if (phase_code == 10)
        CopyColumn(second_phase_velocity, i, v, "GetPhaseGPVelocity");
}

void ElementGPVelocity::AverageVelocity(double* v) const
{
    const int n = Cols();
    for (int k = 0; k < Rows(); ++k)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += At(k, i);
        v[k] = n > 0 ? sum / n : 0.0;
    }
}
