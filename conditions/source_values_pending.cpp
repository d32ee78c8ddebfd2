// TEMPORARY stand-ins for the values evaluated during assembly, so that the
// placement builds and runs on its own: plain values pass through unchanged.
// This file goes when the evaluation of the coupled, analytical and
// depth-dependent terms and the precipitation loader are merged.
#include "conditions/source_term.h"
#include "control/messages.h"
#include "control/unbuilt_services.h"

double CSourceTerm::AnalyticalNodeValue(long)
{
    ExitNotBuilt("CSourceTerm::AnalyticalNodeValue", "evaluate ANALYTICAL source terms");
}

void CSourceTerm::StoreAnalyticalValue(long, int, double) {}

std::string CSourceTerm::LoadDirectValuesAtTime(double)
{
    ExitNotBuilt("CSourceTerm::LoadDirectValuesAtTime", "load PRECIPITATION value files");
}

void CSourceTerm::DeletePastValueArrays() {}

void EvaluateSourceTermNodeValue(double&, const CNodalSourceValue& record, CSourceTerm& term)
{
    if (term.conditional || term.analytical || record.distribution_type == NORMALDEPTH ||
        record.distribution_type == CRITICALDEPTH || record.distribution_type == GREEN_AMPT)
        ExitNotBuilt("EvaluateSourceTermNodeValue",
                     "evaluate coupled, analytical and depth-dependent source terms");
}
