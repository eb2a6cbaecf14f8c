// Entry point of knot.
#include "ui/KnotMain.h"

int main(int argc, char** argv) { return knot::KnotMain(argc, argv); }
