#include <snap7.h>
int main() { return 0; }
