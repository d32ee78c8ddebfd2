/*
 * Writes only a line break for an entity and flushes the stream.
 */
#include "mesh/core.h"

#include <ostream>

namespace Mesh_Group
{
void CCore::Print(std::ostream& os) const { os << std::endl; }
}  // namespace Mesh_Group
