/* A C host built only with the flags pkg-config gives for psx_gte. */
#include "../rtps_check.h"

int main(void) { return rtps_check(); }
