// The library version, from the macros of the public header.
#include "psx/gte.h"

#define PSX_GTE_STRINGIFY_(x) #x
#define PSX_GTE_VERSION_STRING_(a, b, c) PSX_GTE_STRINGIFY_(a) "." PSX_GTE_STRINGIFY_(b) "." PSX_GTE_STRINGIFY_(c)
extern "C" const char *psx_gte_version(void) {
    return PSX_GTE_VERSION_STRING_(PSX_GTE_VERSION_MAJOR, PSX_GTE_VERSION_MINOR, PSX_GTE_VERSION_PATCH);
}
