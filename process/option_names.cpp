/*
 * Gathers the matching names first, because the separators between them depend on how many there
 * are.
 */
#include "process/option_names.h"

#include <vector>

std::string options_abbreviated(const option* options, std::string_view prefix) {
    std::vector<std::string_view> names;
    for (const option* o = options; o->name != nullptr; ++o) {
        if (std::string_view(o->name).substr(0, prefix.size()) == prefix) names.emplace_back(o->name);
    }
    if (names.size() < 2) return "";
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        // Three matches a, b and c give "--a, --b or --c".
        text += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
        text += "--";
        text += names[i];
    }
    return text;
}
