/*
 * Walks the lists of boundary conditions and source terms and looks up what they refer to in the
 * function and curve data, so all of these must be loaded before the call. Whatever is not found
 * is reported through the input place stored with the condition.
 */
#include "conditions/condition_references.h"

#include "conditions/boundary_condition.h"
#include "conditions/source_term.h"
#include "control/base/curves.h"
#include "control/base/functions.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"

namespace
{
void CheckFunction(const std::string& name, const InputPlace& place, const char* keyword)
{
    // An empty name means that no function was given, and it passes.
    if (!name.empty() && !FCTFindByName(name))
        place.Fail(keyword, "the function \"" + name + "\" is not in the function file (.fct)");
}

// Curve 0 is the constant one; the file's curves are 1 to curve_count - 1.
void CheckCurve(int number, bool additive, const InputPlace& place)
{
    // For boundary conditions, a number above kAdditiveCurveOffset is reduced by the offset before
    // the check: offset + 3 is tested as curve 3. The offset itself is tested unchanged.
    const int curve = additive && number > kAdditiveCurveOffset ? number - kAdditiveCurveOffset : number;
    if (curve >= curve_count)
        place.Fail("$TIM_TYPE", "curve " + std::to_string(curve) +
                                    (curve != number ? " (added, as " + std::to_string(number) + ")" : "") +
                                    " is not in the curve file (.nqd), which has " +
                                    std::to_string(curve_count - 1) + " curves");
}

// A source term of a process whose mesh is marked LOCAL takes its function
// by the process's number, not by its name.
bool TakesFunctionByNumber(const CSourceTerm& term)
{
    const CFEMesh* mesh = MSHFindByProcessName(ProcessTypeName(term.GetPcsType()));
    // A term whose process has no mesh counts as naming its function, so the name is still
    // checked.
    return mesh && mesh->geo_name.find("LOCAL") != std::string::npos;
}
}  // namespace

void CheckConditionReferences()
{
    for (const auto& bc : boundary_conditions)
    {
        CheckFunction(bc->fct_name, bc->function_place, "$FCT_TYPE");
        for (const std::string& name : bc->linear_point_fct_names)
            CheckFunction(name, bc->linear_place, "$DIS_TYPE LINEAR");
        CheckCurve(bc->CurveIndex, true, bc->curve_place);
    }
    for (const auto& st : source_terms)
    {
        if (!TakesFunctionByNumber(*st))
            CheckFunction(st->fct_name, st->function_place, "$FCT_TYPE");
        CheckCurve(st->CurveIndex, false, st->curve_place);
    }
}
