// End-to-end tests of split runs: pellatro --puzzle FILE --part K/N and
// pellatro --merge, the built program in fresh temporary folders. The merge of
// all parts writes the console and record of one run of the whole puzzle,
// byte for byte but for the run time; a set of parts that is not one whole
// split is one line, status 1, and nothing written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

using e2e::read_file;
using e2e::scratch_folder;
using e2e::write_file;

// Tests hand paths under this folder to a program that runs in a scratch folder, so
// PELLATRO_SOURCE_DIR has to be absolute for them to be found from there.
const fs::path PUZZLES = fs::path(PELLATRO_SOURCE_DIR) / "puzzles";

// A run that could not be started keeps these defaults. A status of -1 cannot be mistaken for an
// exit status, which WEXITSTATUS gives as 0 to 255.
struct run_result {
    std::string out;
    std::string err;
    int status = -1;  // -1 when the program did not exit normally
};

// Starts the program with `args` in `folder`: standard input from /dev/null,
// standard output and error into `out` and `err`; its process id, or -1.
pid_t start_in(const fs::path& folder, const std::vector<std::string>& args, const std::string& out_path,
               const std::string& err_path) {
    // `argv` points into these strings, so the vector is filled before the first pointer is taken:
    // growing it later could move the strings and leave the pointers dangling.
    std::vector<std::string> words{"pellatro"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the file actions in the order they are added. The change of folder
    // comes first, so a relative output path would be opened inside `folder`, not in the test's
    // own working directory.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, and the value of `pid` after
    // a failure is unspecified. Hence success is judged by the return value alone.
    const int spawned = posix_spawn(&pid, PELLATRO_EXECUTABLE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// The raw wait status of a process started by start_in.
int wait_for(pid_t pid) {
    int raw = 0;
    // A signal that arrives during the wait makes waitpid fail with EINTR while the child still
    // runs, so the wait is taken up again.
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    return raw;
}

// Runs the program with `args` in `folder` to its end.
run_result run_in(const fs::path& folder, const std::vector<std::string>& args) {
    // The two streams go to a scratch folder of their own, so that `folder` holds only what the
    // test and the program put there. PartUsage relies on this when it expects an empty folder.
    scratch_folder streams;
    const pid_t pid = start_in(folder, args, (streams / "out").string(), (streams / "err").string());
    run_result result;
    if (pid < 0) return result;
    const int raw = wait_for(pid);
    // A program ended by a signal has no exit status and is given as -1, so a crash fails a check
    // for 0, 1 or 2 alike.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(streams / "out");
    result.err = read_file(streams / "err");
    return result;
}

// The text with every run time after "run time = " replaced.
std::string mask_times(const std::string& text) {
    // `copied` is the index up to which `text` has been dealt with. In "run time = 00:00:07\nx"
    // the marker is at 0, the value at 11 and the line's end at 19: the marker and HH:MM:SS are
    // appended, and copying goes on from 19, the newline included.
    std::string masked;
    size_t copied = 0;
    const std::string marker = "run time = ";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        const size_t value = at + marker.size();
        const size_t end = text.find('\n', value);
        // The mask covers everything up to the line's end. A marker on a last line without a
        // newline is left unmasked, with the rest of the text.
        if (end == std::string::npos) break;
        masked.append(text, copied, value - copied).append("HH:MM:SS");
        copied = end;
    }
    return masked.append(text, copied, std::string::npos);
}

// The name a part's record gets when the command line has no --solutions, for instance
// pellatro-part-1-of-2.txt for part 1/2. It must match the program's own naming, as the tests read
// these files and pass them to --merge.
std::string part_name(int32_t k, int32_t n) {
    return "pellatro-part-" + std::to_string(k) + "-of-" + std::to_string(n) + ".txt";
}

// Takes the count from the summary, in a file record or in console output: 24 is the length of the
// searched phrase, and stoll stops at the first character after the digits. "All branches
// exhausted, 0 solutions" gives 0, while a text without a summary gives -1.
long long solutions_of(const std::string& record) {
    const size_t at = record.find("All branches exhausted, ");
    return at == std::string::npos ? -1 : std::stoll(record.substr(at + 24));
}

// A file name in PUZZLES, and the number of parts its search is split into.
struct merge_case {
    const char* puzzle;
    int32_t parts;
};

// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of
// merge_case. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const merge_case& c, std::ostream* out) { *out << c.puzzle << " in " << c.parts; }

// The instantiation's prefix names this suite Puzzles/MergeOfAllParts. The plain TESTs called
// MergeOfAllParts are thus a separate suite, and GoogleTest does not object to their different
// fixture class.
class MergeOfAllParts : public testing::TestWithParam<merge_case> {};

// Every part, then the merge: the console and record of one run, the parts'
// solutions adding up, a part on three threads the same as on one.
TEST_P(MergeOfAllParts, IsOneRunOfTheWholePuzzleByteForByte) {
    const merge_case& c = GetParam();
    scratch_folder folder;
    const std::string puzzle = (PUZZLES / c.puzzle).string();
    // The unsplit run is the reference: its console output and its record are what the merge has
    // to reproduce.
    const run_result whole = run_in(folder.path(), {"--puzzle", puzzle, "--solutions", "whole.txt"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::vector<std::string> merge{"--merge"};
    // A multiset keeps equal counts apart, so that count(0) tells how many parts found nothing.
    std::multiset<long long> part_solutions;
    for (int32_t k = c.parts; k >= 1; --k) {  // any order will do
        const std::vector<std::string> args{"--puzzle", puzzle, "--part",
                                            std::to_string(k) + "/" + std::to_string(c.parts), "-q"};
        const run_result part = run_in(folder.path(), args);
        ASSERT_EQ(part.status, 0) << part.err;
        const std::string record = read_file(folder / part_name(k, c.parts).c_str());
        part_solutions.insert(solutions_of(record));
        merge.push_back(part_name(k, c.parts));
        // Part 1 exists for every number of parts, so each case makes the threaded comparison
        // once. The second run writes to threaded.txt, which leaves the record meant for the merge
        // as it was.
        if (k == 1) {
            std::vector<std::string> threaded = args;
            threaded.insert(threaded.end(), {"--jobs", "3", "--solutions", "threaded.txt"});
            ASSERT_EQ(run_in(folder.path(), threaded).status, 0);
            const std::string again = read_file(folder / "threaded.txt");
            // Up to the last line's own time, with the clock figures masked: a
            // sanitized part may take seconds, on one thread or on three.
            EXPECT_EQ(mask_times(again.substr(0, again.rfind("run time"))),
                      mask_times(record.substr(0, record.rfind("run time"))));
        }
    }
    merge.insert(merge.end(), {"--solutions", "merged.txt"});
    const run_result merged = run_in(folder.path(), merge);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.err, "");
    EXPECT_EQ(mask_times(merged.out), mask_times(whole.out));
    EXPECT_EQ(mask_times(read_file(folder / "merged.txt")), mask_times(read_file(folder / "whole.txt")));
    // The puzzles of one solution leave parts without any and one part with all.
    const long long all = solutions_of(whole.out);
    // With a single solution in 7 parts, the multiset must hold six zeros and one 1. A part
    // without a summary would have added -1 and made one of the two counts fall short.
    if (all == 1 && c.parts > 1) {
        EXPECT_EQ(part_solutions.count(0), static_cast<size_t>(c.parts - 1));
        EXPECT_EQ(part_solutions.count(1), 1U);
    }
}

// The splits go from 1, where the merge gets a single file, up to 64, so the merge is tried both
// with few files and with many.
INSTANTIATE_TEST_SUITE_P(
    Puzzles, MergeOfAllParts,
    testing::Values(merge_case{"soma-cube.toml", 1}, merge_case{"soma-cube.toml", 2},
                    merge_case{"soma-cube.toml", 7}, merge_case{"soma-cube.toml", 64},
                    merge_case{"soma-cube-mirror.toml", 7}, merge_case{"slothouber-graatsma.toml", 1},
                    merge_case{"slothouber-graatsma.toml", 2}, merge_case{"slothouber-graatsma.toml", 7},
                    merge_case{"slothouber-graatsma.toml", 64}, merge_case{"pentominoes-4x15.toml", 2},
                    merge_case{"pentominoes-4x15.toml", 7}, merge_case{"pentominoes-4x15.toml", 64},
                    merge_case{"built-in.toml", 7}),
    [](const testing::TestParamInfo<merge_case>& case_info) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name, and no name
        // twice. "soma-cube.toml" in 7 parts becomes soma_cube_in_7: the extension is cut off and
        // the hyphens are replaced.
        std::string name = case_info.param.puzzle;
        name = name.substr(0, name.find('.'));
        for (char& ch : name) {
            if (ch == '-') ch = '_';
        }
        return name + "_in_" + std::to_string(case_info.param.parts);
    });

// What a run says about a piece without placements has to come back from the merge as well, while
// -q leaves only the two summary lines.
TEST(MergeOfAllParts, QuietPrintsTheSummaryAloneAndAPieceThatFitsNowhereIsSaid) {
    scratch_folder folder;
    write_file(folder / "nowhere.toml",
               "name = \"nowhere\"\nbox = [2, 2, 1]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 3]\n"
               "[[piece]]\nname = \"b\"\nsize = [1, 1, 1]\ncount = 1\n");
    // 3 + 1 cells in a box of 4 where the bar of 3 fits nowhere.
    const run_result whole = run_in(folder.path(), {"--puzzle", "nowhere.toml", "--solutions", "whole.txt"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // Without this text in the reference, the comparison of the two outputs would hold without
    // showing that the merge repeats the message.
    ASSERT_NE(whole.out.find("fits nowhere"), std::string::npos);
    for (const char* k : {"1/2", "2/2"}) {
        ASSERT_EQ(run_in(folder.path(), {"--puzzle", "nowhere.toml", "--part", k}).status, 0);
    }
    const run_result merged =
        run_in(folder.path(), {"--merge", part_name(1, 2), part_name(2, 2), "--solutions", "m.txt"});
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(mask_times(merged.out), mask_times(whole.out));
    EXPECT_EQ(mask_times(read_file(folder / "m.txt")), mask_times(read_file(folder / "whole.txt")));
    // The parts are given in reverse here, with the option between --merge and the files: neither
    // may change the result.
    const run_result quiet = run_in(folder.path(), {"--merge", "-q", part_name(2, 2), part_name(1, 2)});
    EXPECT_EQ(quiet.status, 0);
    // As the bar has no placement, no node is searched. Every figure but the time is therefore
    // known beforehand and the whole output can be compared.
    EXPECT_EQ(
        mask_times(quiet.out),
        "All branches exhausted, 0 solutions, 0 fillings\nTotal nodes = 0, total run time = HH:MM:SS\n");
}

// A box whose cells may all stay empty: its first solution places no piece,
// and its "Placed" line lists none.
TEST(MergeOfAllParts, SolutionThatPlacesNoPiece) {
    scratch_folder folder;
    // The domino may be used once or not at all and both cells may stay empty, so placing nothing
    // already counts as a solution.
    write_file(folder / "empty.toml",
               "name = \"empty\"\nbox = \"++\"\n[[piece]]\nname = \"d\"\nsize = [2, 1, 1]\ncount = [0, 1]\n");
    const run_result whole = run_in(folder.path(), {"--puzzle", "empty.toml", "--solutions", "whole.txt"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // The newline straight after the word shows that the line lists no piece, so the reference
    // does hold the case under test.
    ASSERT_NE(read_file(folder / "whole.txt").find("\nPlaced\n"), std::string::npos);
    for (const char* k : {"1/2", "2/2"}) {
        ASSERT_EQ(run_in(folder.path(), {"--puzzle", "empty.toml", "--part", k, "-q"}).status, 0);
    }
    const run_result merged =
        run_in(folder.path(), {"--merge", part_name(1, 2), part_name(2, 2), "--solutions", "m.txt"});
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(mask_times(merged.out), mask_times(whole.out));
    EXPECT_EQ(mask_times(read_file(folder / "m.txt")), mask_times(read_file(folder / "whole.txt")));
}

// A BurrTools file splits and merges as a TOML file does.
TEST(MergeOfAllParts, OfABurrToolsFileIsOneRunOfIt) {
    scratch_folder folder;
    const std::string soma = (PUZZLES / "soma-cube-mirror.toml").string();
    // The converted file lands in the scratch folder, where the later runs also start, so its bare
    // name is enough for them.
    ASSERT_EQ(run_in(folder.path(), {"--puzzle", soma, "--convert", "soma.xmpuzzle"}).status, 0);
    const run_result whole = run_in(folder.path(), {"--puzzle", "soma.xmpuzzle", "--solutions", "whole.txt"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // --solutions comes before the part files here, which the loop appends after it.
    std::vector<std::string> merge{"--merge", "--solutions", "merged.txt"};
    for (const int32_t k : {1, 2, 3}) {
        const run_result part =
            run_in(folder.path(), {"--puzzle", "soma.xmpuzzle", "--part", std::to_string(k) + "/3", "-q"});
        ASSERT_EQ(part.status, 0) << part.err;
        merge.push_back(part_name(k, 3));
    }
    const run_result merged = run_in(folder.path(), merge);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(mask_times(merged.out), mask_times(whole.out));
    EXPECT_EQ(mask_times(read_file(folder / "merged.txt")), mask_times(read_file(folder / "whole.txt")));
}

// A part killed once it has written a solution is refused by the merge; run
// again, it replaces its file's record with a whole one, and the merge is
// one run's.
TEST(PartRun, KilledPartRunAgainReplacesTheRecordOfItsFile) {
    scratch_folder folder;
    const std::string puzzle = (PUZZLES / "pentominoes-6x10.toml").string();
    // As part 1 of 1 this run has the whole search to do. The 6x10 box has 2339 solutions, so much
    // is left to search once the first one is written.
    const std::vector<std::string> part{"--puzzle", puzzle, "--part", "1/1", "-q"};
    const fs::path file = folder / part_name(1, 1).c_str();
    // Started without waiting, because the test has to act while the part is still running.
    const pid_t pid = start_in(folder.path(), part, "/dev/null", "/dev/null");
    ASSERT_GT(pid, 0);
    // The limit keeps a part that writes no solution from holding up the test forever. When it
    // passes, the loop just ends and the checks that follow decide.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (read_file(file).find("\nSolution 1\n") == std::string::npos &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // SIGKILL cannot be caught, so the program gets no chance to finish its record. Until wait_for
    // collects the process its id is not reused, so the signal cannot reach another one even if
    // the part has already ended.
    kill(pid, SIGKILL);
    const int raw = wait_for(pid);
    // A part that had run to its end would have left a complete record, and the refusal expected
    // next would not be tested.
    ASSERT_TRUE(WIFSIGNALED(raw)) << "the part ended before it was killed";
    const run_result cut = run_in(folder.path(), {"--merge", part_name(1, 1)});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "pellatro: " + part_name(1, 1) +
                           " has no summary: part 1 of 1 was cut short or is still running\n");
    EXPECT_EQ(cut.out, "");
    // This merge is given no --solutions, so the file that must not appear is the one with the
    // default name.
    EXPECT_FALSE(fs::exists(folder / "PellatroSolutions.txt"));

    ASSERT_EQ(run_in(folder.path(), part).status, 0);
    const std::string record = read_file(file);
    // The header must be at the very start of the file, and the search from index 1 must find no
    // second one. A record appended to the cut one would fail the next check.
    EXPECT_EQ(record.find("Pellatro part 1 of 1,"), 0U);
    EXPECT_EQ(record.find("Pellatro part", 1), std::string::npos);  // one record
    const run_result whole = run_in(folder.path(), {"--puzzle", puzzle, "--solutions", "whole.txt"});
    const run_result merged =
        run_in(folder.path(), {"--merge", part_name(1, 1), "--solutions", "merged.txt"});
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(mask_times(merged.out), mask_times(whole.out));
    EXPECT_EQ(mask_times(read_file(folder / "merged.txt")), mask_times(read_file(folder / "whole.txt")));
}

// A part's text with the checksum on its last line made anew: FNV-1a, 64
// bits, of every byte before ", checksum ".
std::string resealed(const std::string& part) {
    // Searched from the end, as the checksum closes the last line. A text without one is returned
    // unchanged.
    const size_t at = part.rfind(", checksum ");
    if (at == std::string::npos) return part;
    // FNV-1a begins with this offset basis and, for each byte, does the XOR before the
    // multiplication. The product wraps modulo 2^64, which is well defined for an unsigned type.
    uint64_t sum = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < at; ++i) {
        // Where char is signed, a byte of 0x80 or more would be sign-extended and flip the upper
        // bits of the sum too. The cast keeps the XOR to the lowest eight bits.
        sum ^= static_cast<unsigned char>(part[i]);
        sum *= 0x100000001b3ULL;
    }
    // Sixteen digits and the terminating zero. The padding keeps leading zeros, so the checksum
    // has the same width whatever its value.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
    return part.substr(0, at) + ", checksum " + hex + "\n";
}

// `text` with the first `from` after `after` replaced by `to`.
std::string replaced(std::string text, const std::string& after, const std::string& from,
                     const std::string& to) {
    // The search for `from` starts where `after` begins, not where it ends. If either is missing
    // the text comes back unchanged; the copy would then be undamaged and its case would fail, as
    // the merge would accept it.
    const size_t at = text.find(from, text.find(after));
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Sets of files that are not one whole split: each one line, status 1,
// nothing on standard output and no solutions file.
TEST(BadMerge, OneLineStatusOneNothingWritten) {
    scratch_folder folder;
    const std::string soma = (PUZZLES / "soma-cube.toml").string();
    const std::string sg = (PUZZLES / "slothouber-graatsma.toml").string();
    // The lambda returns nothing because ASSERT_EQ leaves its function with a plain return, which
    // a function with a result would not allow.
    auto part = [&](const std::string& puzzle, const char* k, const char* file) {
        ASSERT_EQ(run_in(folder.path(), {"--puzzle", puzzle, "--part", k, "-q", "--solutions", file}).status,
                  0);
    };
    // Complete parts of two splits of one puzzle and one part of another: the bad sets mix these,
    // leave one out or repeat one.
    part(soma, "1/2", "soma-1-2");
    part(soma, "2/2", "soma-2-2");
    part(soma, "1/3", "soma-1-3");
    part(soma, "2/3", "soma-2-3");
    part(soma, "3/3", "soma-3-3");
    part(sg, "2/2", "sg-2-2");
    // Despite its name this is the intact text of part 2 of 2, from which the damaged copies are
    // made.
    const std::string whole = read_file(folder / "soma-2-2");
    write_file(folder / "cut-in-a-solution", whole.substr(0, whole.find("Placed", whole.size() / 2)));
    // Only the last line is removed. The line with the solution count stays, and the part must
    // still be taken as having no summary.
    write_file(folder / "cut-in-the-summary", whole.substr(0, whole.rfind("Total nodes")));
    // Only the final newline is missing here, and that alone must make the part count as cut
    // short.
    write_file(folder / "cut-in-the-last-line", whole.substr(0, whole.size() - 1));
    write_file(folder / "empty", "");
    std::string other = whole;
    // Both strings are 11 characters long, newline included. The checksum is not made anew, so the
    // BadLine case also shows that the merge names the bad line and not the mismatch.
    other.replace(other.find("Solution 2\n"), 11, "Solution 9\n");
    write_file(folder / "renumbered", other);
    ASSERT_EQ(resealed(whole), whole);  // the checksum is as the format says
    // Damage a line check cannot see: a piece's letter in a picture, the count of fillings.
    const std::string picture = whole.substr(whole.find("\nSolution 1\n") + 12, 3);
    // Swaps the second and third characters of the picture, "abc" becoming "acb". The two have to
    // differ, or the copy would be the same as the original.
    write_file(folder / "damaged-picture", replaced(whole, "\nSolution 1\n", picture,
                                                    std::string(1, picture[0]) + picture[2] + picture[1]));
    // The space before the word becomes "0 ", which puts a zero at the end of the figure: "12
    // fillings" turns into "120 fillings". The line still reads as a valid one.
    write_file(folder / "damaged-fillings", replaced(whole, "All branches", " fillings", "0 fillings"));
    std::string older = whole;
    // ", checksum " takes 11 characters and the hexadecimal digits 16, together 27, so the newline
    // stays and the line is complete.
    older.erase(older.rfind(", checksum "), 27);
    write_file(folder / "older", older);
    // Figures that add up past 64 bits, each part's own checksum right.
    for (const char* k : {"1-2", "2-2"}) {
        const std::string text = read_file(folder / ("soma-" + std::string(k)).c_str());
        // `at` is the space after the figure. The search back starts one character earlier to find
        // the space before it, so that exactly the digits are replaced.
        const size_t at = text.find(" fillings\n");
        const size_t start = text.rfind(' ', at - 1) + 1;
        std::string huge = text;
        // The figure fits in a signed 64-bit integer, but two of them make 10^19, more than its
        // maximum of 9223372036854775807. Only the sum can therefore be refused.
        huge.replace(start, at - start, "5000000000000000000");
        write_file(folder / ("huge-" + std::string(k)).c_str(), resealed(huge));
    }
    // `err` is the beginning of the expected message, not all of it: TwoPuzzles and BadLine stop
    // before details that the table does not spell out. The order of `files` matters, as some
    // messages name the files by it.
    struct bad_case {
        const char* name;
        std::vector<std::string> files;
        std::string err;
    };
    const bad_case cases[] = {
        {"TwoPuzzles",
         {"soma-1-2", "sg-2-2"},
         "pellatro: sg-2-2 is a part of another puzzle than soma-1-2 (puzzle file checksum "},
        {"TwoCounts",
         {"soma-1-2", "soma-2-3", "soma-3-3"},
         "pellatro: soma-2-3 is part 2 of 3, but soma-1-2 is part 1 of 2\n"},
        {"PartTwice",
         {"soma-1-3", "soma-2-3", "soma-2-3", "soma-3-3"},
         "pellatro: part 2 of 3 is given twice: soma-2-3 and soma-2-3\n"},
        {"OneMissing", {"soma-1-3", "soma-3-3"}, "pellatro: part 2 of 3 is missing\n"},
        {"CutInASolution",
         {"soma-1-2", "cut-in-a-solution"},
         "pellatro: cut-in-a-solution has no summary: part 2 of 2 was cut short or is still running\n"},
        {"CutInTheSummary",
         {"soma-1-2", "cut-in-the-summary"},
         "pellatro: cut-in-the-summary has no summary: part 2 of 2 was cut short or is still running\n"},
        {"CutInTheLastLine",
         {"cut-in-the-last-line", "soma-1-2"},
         "pellatro: cut-in-the-last-line has no summary: part 2 of 2 was cut short or is still running\n"},
        {"NotAPart", {"soma-1-2", soma}, "pellatro: " + soma + " is not a part file of pellatro --part\n"},
        {"EmptyFile", {"empty"}, "pellatro: empty is not a part file of pellatro --part\n"},
        {"WholeRunRecord", {"whole.txt"}, "pellatro: whole.txt is not a part file of pellatro --part\n"},
        {"BadLine", {"soma-1-2", "renumbered"}, "pellatro: renumbered:"},
        {"DamagedPicture",
         {"soma-1-2", "damaged-picture"},
         "pellatro: damaged-picture was changed after its part wrote it: its content does not match its "
         "checksum\n"},
        {"DamagedFillings",
         {"damaged-fillings", "soma-1-2"},
         "pellatro: damaged-fillings was changed after its part wrote it: its content does not match its "
         "checksum\n"},
        {"NoChecksum",
         {"soma-1-2", "older"},
         "pellatro: older has no checksum: an older pellatro wrote it; run part 2 of 2 again\n"},
        {"SumsPast64Bits",
         {"huge-1-2", "huge-2-2"},
         "pellatro: the parts' summaries add up to more than a count can hold: a part is damaged\n"},
        {"Absent", {"soma-1-2", "absent"}, "pellatro: cannot read absent: No such file or directory\n"},
    };
    // The WholeRunRecord case needs this file. The table holds only its name, so it is enough to
    // write it before the loop.
    ASSERT_EQ(run_in(folder.path(), {"--puzzle", soma, "--solutions", "whole.txt", "-q"}).status, 0);
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--merge"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        args.insert(args.end(), {"--solutions", "merged.txt"});
        const run_result result = run_in(folder.path(), args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        // Searching backwards from position 0 can match only there, which makes this a test for a
        // prefix.
        EXPECT_EQ(result.err.rfind(c.err, 0), 0U) << result.err;
        // The first newline is also the last character, so the message is exactly one line.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        // The cases share one folder and one output name, so a file written by one of them would
        // fail the later ones as well.
        EXPECT_FALSE(fs::exists(folder / "merged.txt"));
    }
}

// A command line that makes no sense gets status 2, unlike the status 1 for a merge whose files
// are at fault, and it must be turned down before a file is created.
TEST(PartUsage, OneLineStatusTwo) {
    scratch_folder folder;
    const std::string soma = (PUZZLES / "soma-cube.toml").string();
    // Part numbers below and above the range, a split into too many parts, malformed fractions,
    // options that lack what they need or exclude each other, and a file name without an option.
    const std::vector<std::vector<std::string>> cases = {
        {"--puzzle", soma, "--part", "0/3"},
        {"--puzzle", soma, "--part", "4/3"},
        {"--puzzle", soma, "--part", "1/10001"},
        {"--puzzle", soma, "--part", "1/"},
        {"--puzzle", soma, "--part", "x"},
        {"--puzzle", soma, "--part", "1/3/4"},
        {"--part", "1/3"},
        {"--merge"},
        {"--merge", "a", "--puzzle", soma},
        {"--puzzle", soma, "--part", "1/2", "--convert", "x.toml"},
        {"a.txt"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const run_result result = run_in(folder.path(), args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        // The folder starts empty and is shared by all the cases, so this also shows that none of
        // the refused runs before left a file behind.
        EXPECT_TRUE(fs::is_empty(folder.path()));
    }
}

}  // namespace
