// Names in messages: shown as they are when a shell would read them so, and
// otherwise quoted so that a shell reads them back as the same bytes.
#include "process/quoting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A row feeds both the string comparison and the shell round trip, so a row added to the table is
// checked both ways.
struct quoting_case {
    const char* name;
    std::string given;
    const char* as_needed;  // quoted_name
    const char* always;     // quoted_always
};

// Some literals are split because a hex escape takes in every hex digit that follows: \x7f
// directly before b would read as one longer escape. In the expected text, a newline closes the
// quotes, stands in its own $'...' and the quotes open again.
const quoting_case QUOTING_CASES[] = {
    {"a plain name", "PellatroSolutions.txt", "PellatroSolutions.txt", "'PellatroSolutions.txt'"},
    {"a path", "runs/2024-01/out_1+2,3@x=y:z", "runs/2024-01/out_1+2,3@x=y:z",
     "'runs/2024-01/out_1+2,3@x=y:z'"},
    {"nothing", "", "''", "''"},
    {"a blank", "my runs", "'my runs'", "'my runs'"},
    {"a shell character", "a;b", "'a;b'", "'a;b'"},
    {"a quote", "it's", "'it'\\''s'", "'it'\\''s'"},
    {"a newline inside", "a\nb", "'a'$'\\n''b'", "'a'$'\\n''b'"},
    {"a newline first", "\nb", "''$'\\n''b'", "''$'\\n''b'"},
    {"a newline last", "a\n", "'a'$'\\n'", "'a'$'\\n'"},
    {"control characters in a row",
     "a\t\r\x01\x7f"
     "b",
     "'a'$'\\t\\r\\001\\177''b'", "'a'$'\\t\\r\\001\\177''b'"},
    {"UTF-8", "r\xc3\xa9sultat", "r\xc3\xa9sultat", "'r\xc3\xa9sultat'"},
    // A terminal shows neither as the bytes they are.
    {"bytes that are not UTF-8", "a\xff\xc3(b\xe2\x82", "'a'$'\\377\\303''(b'$'\\342\\202'",
     "'a'$'\\377\\303''(b'$'\\342\\202'"},
    {"a control character above 127",
     "a\xc2\x9b"
     "1m\xc2\xa0",
     "'a'$'\\302\\233''1m\xc2\xa0'", "'a'$'\\302\\233''1m\xc2\xa0'"},
};

TEST(Quoting, NamesAsMessagesShowThem) {
    for (const quoting_case& c : QUOTING_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quoted_name(c.given), c.as_needed);
        EXPECT_EQ(quoted_always(c.given), c.always);
    }
}

// The word bash makes of `quoted` ($'...' is bash's, and POSIX's since
// 2024): the script prints it with printf's %s.
std::string shell_reads(const std::string& quoted) {
    // mkstemp writes the real name over the X's, so this must be a writable array; popen and
    // unlink then use that name.
    char script[] = "/tmp/pellatro-quoting-XXXXXX";
    const int fd = mkstemp(script);
    if (fd < 0) return "(no script)";
    // The quoted text goes through a file because popen hands its command to sh, which would
    // interpret the quoting before bash saw it.
    const std::string text = "printf %s " + quoted + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    // This placeholder equals no name in the table, so a failed write or popen shows up as a
    // mismatch.
    std::string word = "(no shell)";
    std::FILE* pipe = written ? popen((std::string("bash ") + script).c_str(), "r") : nullptr;
    if (pipe != nullptr) {
        word.clear();
        std::array<char, 256> chunk{};
        // Reads by byte count and trims nothing, so the final newline of "a\n" survives.
        for (size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
            word.append(chunk.data(), got);
        pclose(pipe);
    }
    // Must follow pclose, which waits for bash to end; removed earlier, the script could be gone
    // before bash opened it.
    unlink(script);
    return word;
}

TEST(Quoting, TextPassedOnHasItsControlsAndStrayBytesEscaped) {
    // Escapes appear without any quotes here, and the two bytes of a valid UTF-8 character pass
    // through unchanged.
    EXPECT_EQ(escaped_controls("line\nnext \x1b[1m r\xc3\xa9"
                               "el \xff"),
              "line\\nnext \\033[1m r\xc3\xa9"
              "el \\377");
}

TEST(Quoting, AShellReadsTheQuotedNameBackAsTheName) {
    for (const quoting_case& c : QUOTING_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell_reads(quoted_name(c.given)), c.given);
        EXPECT_EQ(shell_reads(quoted_always(c.given)), c.given);
    }
}

}  // namespace
