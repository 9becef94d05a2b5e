// libFuzzer entry: any bytes as a solutions file. The reader must answer
// with a result or a message, never crash, and what it accepts must draw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "view/page_render.h"
#include "view/solutions_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    solutions_file_view file;
    read_error error;
    if (parse_solutions_text(text, file, error) == 0) {
        // A refusal always says where and what.
        if (error.what.empty() || error.line < 1) std::abort();
        return 0;
    }
    std::vector<const solution_picture*> chosen;
    for (int32_t all_runs = 0; all_runs <= 1; ++all_runs) {
        if (select_solutions(file, all_runs, chosen, error) == 0) continue;
        for (const solution_picture* s : chosen) {
            const std::string page =
                render_solution_page(*s, {"fuzz.txt", static_cast<int32_t>(file.runs.size())});
            if (page.find("</html>") == std::string::npos) std::abort();
        }
    }
    return 0;
}
