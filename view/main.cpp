// pellatro-view: HTML pictures of the solutions that pellatro found.
#include <cstdio>

#include "process/exit_status.h"
#include "process/memory_spare.h"
#include "process/standard_streams.h"
#include "view/view_cli.h"

int main(int argc, char** argv) {
    if (!keep_memory_for_failure()) {
        std::fputs("pellatro-view: out of memory\n", stderr);
        return EXIT_OUT_OF_MEMORY;
    }
    const bool output_open = secure_standard_descriptors();
    ignore_file_size_signal();
    return view_main(argc, argv, stdout, stderr, output_open);
}
