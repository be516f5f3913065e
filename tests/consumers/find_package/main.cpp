// A C++ host that found psx_gte with find_package.
#include "../rtps_check.h"

int main() { return rtps_check(); }
