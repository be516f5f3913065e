// A C++ host that found psx_gte with find_package: the model, and the
// checker run on it from the host's own binary.
#include "../rtps_check.h"

#include "psx/gte_check.h"

int main() {
    psx_gte_check_options options;
    psx_gte_check_options_init(&options);
    options.cases = 1000;
    options.output = [](void *, int, const char *) {};
    return rtps_check() != 0 || psx_gte_check_run(psx_gte_check_model(), &options, nullptr) != PSX_GTE_CHECK_SAME;
}
