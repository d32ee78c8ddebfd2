// Node and element sections shared by the own mesh format and its headerless
// variant.
#pragma once

class CFEMesh;
class MeshFileReader;

// Reads `count` node records "number x y z" (with area_allowed, optionally
// followed by "$AREA <area>") and appends the nodes. Node numbers must run
// 0, 1, 2, ... in file order: elements refer to nodes by position.
void ReadNodeRecords(MeshFileReader& reader, CFEMesh& mesh, long count, const char* section,
                     bool area_allowed);

// Reads `count` element records in the format (0 or 1) and appends them;
// every node number must name a node read before. With track_figures the
// mesh's element_type, max_material_groups and max_element_dim follow the
// elements read.
void ReadElementRecords(MeshFileReader& reader, CFEMesh& mesh, long count, int format,
                        const char* section, bool track_figures);
