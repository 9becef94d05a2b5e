#include "builtin/dedupe/solution_store.h"

#include <new>

#include "builtin/run_state/run_stats.h"
#include "process/checks.h"

namespace {

// Never freed: the store lives until the program ends. The slots are left
// uninitialised, so that only the pages of slots in use are ever touched.
solution_slots* reserved_slots = nullptr;

}  // namespace

bool reserve_solution_store() {
    if (reserved_slots == nullptr) reserved_slots = new (std::nothrow) solution_slots;
    return reserved_slots != nullptr;
}

solution_slots& solution_store() {
    PELLATRO_CHECK(reserved_slots != nullptr);
    return *reserved_slots;
}

int32_t stored_solution_count() {
    return run_stats.solutions < SOLUTION_STORE_CAPACITY ? run_stats.solutions : SOLUTION_STORE_CAPACITY;
}
