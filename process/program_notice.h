// What both programs print after their name and version under --version, as
// GNU programs do, and at the end of their --help: where bugs go.
#pragma once

constexpr const char* VERSION_NOTICE =
    "Copyright (C) 2026-2027 the pellatro authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
constexpr const char* BUG_REPORT_LINES =
    "Report bugs to: <https://example.org/pellatro/issues>\n"
    "pellatro home page: <https://example.org/pellatro>\n";
