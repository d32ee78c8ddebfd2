// The part of an element object that the material models read through
// MaterialEvaluationPoint: the current element, its Gauss point and rule,
// node values interpolated there, and the time weight of a process's
// numerics. The scalar and the deformation element objects are made on it.
#pragma once

#include <string>
#include <vector>

#include "fem/element.h"
#include "materials/evaluation_point.h"

class CNQProcess;

namespace FiniteElement
{
class CEvaluationElement : public CElement, public MaterialEvaluationPoint
{
public:
    // process: the owning process; the code and order as for CElement.
    CEvaluationElement(CNQProcess* owner, int coordinate_code, int interpolation_order)
        : CElement(coordinate_code, interpolation_order), process(owner)
    {
    }

    long ElementIndex() const override { return element_index; }
    double InterpolateProcessVariable(int column, const CNQProcess& p) override
    {
        return CElement::InterpolateProcessVariable(column, p);
    }
    double ElementMeanOfProcessVariable(int column, const CNQProcess& p) override
    {
        return CElement::ElementMeanOfProcessVariable(column, p);
    }
    // time_theta of the numerics of that process (of the own process for
    // null); 1 without numerics.
    double TimeWeight(const CNQProcess* p) const override;
    int GaussPointNumber() const override { return gauss_point; }
    int GaussPointCount() const override { return gauss_point_count; }
    void GaussPointCoordinates(double& x, double& y, double& z) const override
    {
        GaussPointRealCoordinates(x, y, z);
    }

    CNQProcess* process = nullptr;  // owner (not owned)

protected:
    // The start-of-step values of the unknowns of the own dynamic
    // deformation process; without them the run ends with a message naming
    // the routine and where the values are made.
    const std::vector<double>& StartOfStepValues(const std::string& routine,
                                                 const char* made_by) const;
};
}  // namespace FiniteElement
