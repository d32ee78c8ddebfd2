/*
 * Converts a record to and from one text row; WriteLine and ReadLine must keep the same order of
 * fields.
 */
#include "conditions/nodal_source_value.h"

void CNodalSourceValue::WriteLine(std::ostream& os) const
{
    os << geo_node_number << "  " << msh_node_number << "  " << CurveIndex << "  " << node_value
       << "  " << '\n';
}

bool CNodalSourceValue::ReadLine(std::istream& is)
{
    long geo = 0;
    long msh = 0;
    int curve = 0;
    double value = 0.0;
    if (!(is >> geo >> msh >> curve >> value))
        return false;
    // Assigned only after all four numbers were read, so a broken row changes nothing.
    geo_node_number = geo;
    msh_node_number = msh;
    CurveIndex = curve;
    node_value = value;
    is >> std::ws;
    return true;
}
