// pellatro-view: HTML pictures of the solutions that pellatro found.
#include <cstdio>

#include "view/view_cli.h"

int main(int argc, char** argv) {
    reserve_standard_descriptors();
    return view_main(argc, argv, stdout, stderr);
}
