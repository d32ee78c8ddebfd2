// What the particle movement reads of the materials: transported component 0
// (mobility, decay, isotherm, molecular diffusion), the medium of an element
// (porosity, dispersion lengths, tortuosity) and the fluid's conductivity
// factor.
#pragma once

#include <array>

class CMediumProperties;
class CNQProcess;

// Component 0 of the run as the movement and the application tests read it.
struct ParticleComponent
{
    bool defined = false;
    int mobile = 0;                    // $MOBILE
    double decay = 0.0;                // first $DECAY value (lambda)
    int isotherm_model = -1;           // $ISOTHERM model
    std::array<double, 3> isotherm{};  // its first three values
};

// Component 0 of the run; `defined` false when the model has none.
ParticleComponent LoadParticleComponent();
// Molecular diffusion coefficient of component 0 in the element.
double ParticleDiffusionCoefficient(long element, CNQProcess* process);
// Tortuosity of the medium for the element.
double ParticleTortuosity(CMediumProperties& medium, long element);
// The medium of an element's material group; the run ends naming the caller
// when there is none.
CMediumProperties& ParticleMedium(int material_group, const char* caller);
// k rho 9.81 / mu of the medium's permeability for the element, with fluid
// phase 0 in its current state; 0 for a model without fluid properties.
double ParticleConductivity(CMediumProperties& medium, long element);
