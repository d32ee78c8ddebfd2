// The layout of a regional mesh (geometry name "REGIONAL"): vertical columns
// of L line elements and L + 1 nodes, numbered column by column. Node i of
// column u is node u (L + 1) + i, element i of column u is element u L + i.
#pragma once

class CFEMesh;

struct RegionalColumns
{
    int layers = 0;
    long columns = 0;

    long Node(long column, int i) const { return column * (layers + 1) + i; }
    long Element(long column, int i) const { return column * layers + i; }
};

// The columns of the mesh; a mesh that is not laid out so (no layers, an
// element count that is not a multiple of the layers, a node count other
// than (L + 1) per column, elements that are not lines) ends the run with a
// message.
RegionalColumns RegionalColumnsOf(const CFEMesh& mesh);
