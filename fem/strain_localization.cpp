// The strain localisation of the deformation element (the localisation test
// and the band geometry of the discontinuity element), which this build
// does not compute yet.
#include <string>

#include "control/base/messages.h"
#include "fem/deformation_element.h"

namespace FiniteElement
{
bool CFiniteElementVec::TestStrainLocalization(Mesh_Group::CElem& element)
{
    ExitNotBuilt("FiniteElement::CFiniteElementVec::TestStrainLocalization",
                 "test element " + std::to_string(element.index) + " for strain localisation");
}

int CFiniteElementVec::IntersectBandWithEdges(int, const double*, double*)
{
    ExitNotBuilt("FiniteElement::CFiniteElementVec::IntersectBandWithEdges",
                 "trace a localisation band through element " + std::to_string(element_index));
}
}  // namespace FiniteElement
