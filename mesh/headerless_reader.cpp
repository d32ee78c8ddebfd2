// The headerless variant of the own mesh format.
#include "mesh/mesh_file.h"
#include "mesh/mesh_file_reader.h"
#include "mesh/mesh_records.h"

// Drops the first line, gathers the header numbers, then reads the nodes followed directly by the
// elements, in record format 1.
void MSHReadHeaderlessFile(MeshFileReader& reader, CFEMesh& mesh)
{
    std::string first_line;
    reader.GetLine(first_line);

    // Three integers, on one line or spread over several.
    long values[3] = {0, 0, 0};
    // Runs on across records while i restarts in each: "0 8" followed by "1" gives 8 nodes and 1
    // element.
    int found = 0;
    while (found < 3)
    {
        if (!reader.NextRecord())
            reader.Fail("the file ends before the node and element counts");
        for (std::size_t i = 0; i < reader.TokenCount() && found < 3; ++i, ++found)
            values[found] = found == 0 ? reader.Integer(i, "the first header number")
                                       : reader.Count(i, found == 1 ? "the node count"
                                                                    : "the element count");
    }
    ReadNodeRecords(reader, mesh, values[1], "node", false);
    ReadElementRecords(reader, mesh, values[2], 1, "element", false);
}
