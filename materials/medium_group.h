// Medium groups: the binding of media to the processes and to the material
// groups of the process meshes.
//
// Process creation makes one group per process type (MMPGetGroup, else a
// new group named after the type, AssignMaterialIndex, appended to
// medium_groups); the driver then binds every medium that a process's mesh
// uses to that process (MMPAssignProcess).
#pragma once

#include <memory>
#include <string>
#include <vector>

class CNQProcess;

class CMediumGroup
{
public:
    // Renumbers the material groups of the process's mesh: when exactly one
    // medium names this group's process type in "$PCS_TYPE", every element
    // takes that medium's position. With several such media the material
    // groups of the mesh file stay (no single medium can stand for all).
    void AssignMaterialIndex(CNQProcess* process);

    std::string description;            // not written by the system
    std::string name;                   // the process type name the group stands for
    std::vector<int> material_indices;  // not filled by the system
};

// The groups in creation order.
extern std::vector<std::unique_ptr<CMediumGroup>> medium_groups;

// Binds the process to every medium that an element of its mesh uses
// (material groups without a medium are passed over); to every medium when
// the process has no mesh.
void MMPAssignProcess(CNQProcess* process);
// The first group of that name; null when none.
CMediumGroup* MMPGetGroup(const std::string& name);
// Deletes every group.
void MMPDeleteGroups();
