#include "output/output_request.h"

std::vector<std::unique_ptr<COutput>> output_requests;
