// Entry point of knot.
#include "cli/KnotMain.h"

int main(int argc, char** argv) { return knot::KnotMain(argc, argv); }
