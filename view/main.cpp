// pellatro-view: HTML pictures of the solutions that pellatro found.
#include <cstdio>

#include "view/view_cli.h"

int main(int argc, char** argv) { return view_main(argc, argv, stdout, stderr); }
