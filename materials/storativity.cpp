// The storage coefficient of a medium.
#include "materials/medium_properties.h"

// Only the model and its stored values decide the result, which also stays in last_storage; models
// other than 1 and 7 reset it to 0.
double CMediumProperties::Storativity(long, const double*, double)
{
    switch (storage_model)
    {
        case 1:
            last_storage = storage_model_values[0];
            break;
        case 7:
            last_storage = storage_model_values[1];
            break;
        default:
            last_storage = 0.0;
            break;
    }
    return last_storage;
}
