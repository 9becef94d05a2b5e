// What both programs print after their name and version under --version, as
// GNU programs do, and at the end of their --help: how to report a problem.
#pragma once

constexpr const char* VERSION_NOTICE =
    "Copyright (C) 2026-2027 the pellatro authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
constexpr const char* BUG_REPORT_LINES =
    "To report a problem, give the command you ran, what it printed and the\n"
    "first line of --version to whoever gave you pellatro (see its README).\n";
