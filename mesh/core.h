// The common base of the mesh entities (nodes, edges, elements and boundary
// faces). It has no virtual functions: millions of entities carry no table
// pointer, and every entity is deleted through its own type (the lists own
// nodes, edges and elements each by their class).
#pragma once

#include <cstddef>
#include <cstdint>

#include "mesh/entity_pool.h"

namespace Mesh_Group
{
class CCore
{
public:
    explicit CCore(long index_ = 0) : index(static_cast<int32_t>(index_)) {}

    // Entities made with new come from the entity pools (entity_pool.h).
    static void* operator new(std::size_t size) { return EntityMemory::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept
    {
        EntityMemory::Release(p, size);
    }

    // Nodes: the number read from the file (until the GMSH reader renumbers
    // it); elements: the record number; edges and faces: their position in
    // the mesh's edge or face list. 32 bits, as the node links hold
    // positions (the readers refuse larger numbers).
    int32_t index = 0;
    // 'I' interior or 'B' boundary; the face construction sets 'B' on faces,
    // their nodes and their edges ('0' and '1' on a node are kept).
    char location_code = 'I';
    // Unmarked elements are left out of the node-to-element links and of the
    // material-group queries; processes clear it to deactivate elements.
    bool mark = true;
    // Set once the entity carries middle nodes.
    bool quadratic = false;
};
}  // namespace Mesh_Group
