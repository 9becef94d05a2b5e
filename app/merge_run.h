// The merge of a split search's part files (pellatro --merge): the checks
// that they are all the parts of one split, then the record and console
// output that one run of the whole puzzle writes.
#pragma once

#include <vector>

struct merge_request {
    const std::vector<const char*>& part_files;
    const char* solutions_path;  // the solutions file the record is appended to
    bool quiet;                  // the console shows the summary only
};

// The whole merge; returns the exit status. Parts that do not make one whole
// search are one line on standard error and status 1, with nothing written.
// The run time is the sum of the parts' run times.
int run_merge_program(const merge_request& request);
