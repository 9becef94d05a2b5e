// pellatro-view: HTML pictures of the solutions that pellatro found.
#include <cstdio>

#include "process/standard_streams.h"
#include "view/view_cli.h"

int main(int argc, char** argv) {
    const bool output_open = secure_standard_descriptors();
    ignore_file_size_signal();
    return view_main(argc, argv, stdout, stderr, output_open);
}
