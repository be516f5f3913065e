// A host that reaches for a header the library keeps to itself: its build
// must fail for want of the file (consumer.cmake checks why).
#include PRIVATE_HEADER

int main() { return 0; }
