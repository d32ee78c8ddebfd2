// The set-up of a domain decomposition once the processes exist: the build
// of the domains read by DOMRead (solvers/subdomain.h) for the processes of
// the model, and the condition records of each process by domain.
#pragma once

class CNQProcess;

// Builds every domain of subdomain_list: local numbering, element arrays,
// border nodes, node connectivity and the domain system, which holds the
// largest need of the processes (unknowns per node times the local nodes;
// DEFORMATION n times the local nodes, DEFORMATION_FLOW also the pressure
// on the corner nodes). The build is quadratic with a deformation process.
// What the domain path cannot assemble ends the run naming the process:
// DEFORMATION_H2, the jagged-diagonal storage, flux-corrected transport,
// coupling values between processes, source terms that change the matrix
// and a mesh other than the domains'. Nothing without domains.
void BuildDomains();

// node_domain_count for the process's mesh (all nodes for the deformation
// codes 4 and 41, the corner nodes otherwise).
void CountDomainsPerNode(CNQProcess& process);

// After the processes were created: BuildDomains, then per process its
// deactivated groups, the count of domains per node and its condition
// records by domain; node_domain_count is emptied at the end. Nothing
// without domains.
void SetUpDomainDecomposition();
