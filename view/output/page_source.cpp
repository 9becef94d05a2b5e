/*
 * Words the cut-short notice from the record's finished flag and solution count alone.
 */
#include "view/output/page_source.h"

std::string unfinished_note(const page_source& source) {
    if (source.finished) return "";
    // Only a count of 1 is singular; 0 reads "0 solutions".
    return "The run did not finish: it was stopped, or its disk filled, after " +
           std::to_string(source.found) + (source.found == 1 ? " solution" : " solutions") +
           ", and the record has no summary. The puzzle may have more solutions than these.";
}
