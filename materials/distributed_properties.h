// Element-wise distributed medium properties: the permeability, porosity and
// geometry-area files that the medium file names, read into the elements of
// a mesh (CFEMesh::element_value_names, one value per name in each element's
// material_values).
//
// A distribution file:
//   #MEDIUM_PROPERTIES_DISTRIBUTED   the first line with text
//   $MSH_TYPE           next line: the mesh (by its process type name)
//   $MMP_TYPE           next word: the property ("PERMEABILITY", "POROSITY",
//                       "GEOMETRY_AREA", ...)
//   $DIS_TYPE           next word: E (element by element), N (the nearest
//                       data point), G (the data points inside the element)
//   $CONVERSION_FACTOR  next number: multiplies the values of N and G
//   $DATA               E: an element number and a value per element, in
//                       element order from 0 or 1; N, G: one point per line,
//                       x y z value, up to a line holding "STOP"
// A line holding "STOP" ends the file. When the file ends directly after its
// data, the sorted copies of every property of the mesh ("<property>_sorted",
// form E, in the working directory) are written too.
#pragma once

#include <vector>

class CFEMesh;

// Reads every medium's permeability, porosity and geometry-area files, in
// this order, each followed by the medium's Tecplot file; then a medium of
// permeability model 2 or porosity model 11 without its values on its mesh
// ends the run naming the medium.
void MMPSetDistributedProperties();

// The data point nearest to the element's centroid (squared distance below
// 1e7, the first of equally near ones); -1 when there is none.
long NearestDataPoint(long element, const CFEMesh& mesh, const std::vector<double>& x,
                      const std::vector<double>& y, const std::vector<double>& z);

// The element's value from scattered data: the mean of the values (not
// -999999) of the points inside the triangle of its first three nodes in
// the x-y plane, else the value of the nearest data point; -1 without
// either, and then *found (when given) is false.
double AssignNearestHeterogeneousValues(long element, const CFEMesh& mesh,
                                        const std::vector<double>& x, const std::vector<double>& y,
                                        const std::vector<double>& z,
                                        const std::vector<double>& values, bool* found = nullptr);
