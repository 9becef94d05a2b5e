/*
 * Starts the built program as a child process and gathers its output and status. run_in prepares
 * arguments and descriptors, forks, drains the terminal if one is used, then calls wait_for and
 * only afterwards reads the stream files, when the child has finished writing. Those files live in
 * a scratch folder apart from the one the program runs in.
 */
#include "e2e_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace e2e {

int wait_for(pid_t pid) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by a signal has no exit status, so it gives -1 like a failed wait.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

run_result run_in(const fs::path& folder, const std::vector<std::string>& args, bool error_on_terminal) {
    scratch_folder streams;
    const fs::path out_path = streams / "out";
    const fs::path err_path = streams / "err";
    std::vector<std::string> words{"pellatro"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into `words`, which must not grow or change from here until execv.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string folder_text = folder.string();
    int terminal = -1;
    int terminal_side = -1;
    if (error_on_terminal && openpty(&terminal, &terminal_side, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed: " << std::strerror(errno);
        return {};
    }
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err_fd = error_on_terminal
                           ? terminal_side
                           : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in_fd = open("/dev/null", O_RDONLY);
        if (chdir(folder_text.c_str()) != 0 || in_fd < 0) _exit(126);
        // The copies made by dup2 lack the close-on-exec flag, so they stay open in the program
        // while the O_CLOEXEC originals close.
        dup2(in_fd, STDIN_FILENO);
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        if (terminal >= 0) close(terminal);
        execv(PELLATRO_EXECUTABLE, argv.data());
        _exit(127);
    }
    close(out_fd);
    // With a terminal, the read loop below ends only when no process holds this side open, the
    // parent included.
    close(err_fd);
    run_result result;
    // Drained before waiting: a child blocked on a full terminal buffer would never exit.
    if (error_on_terminal) {
        std::array<char, 4096> chunk{};
        for (;;) {
            const ssize_t got = read(terminal, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;  // EIO once the program has closed its side
            result.err.append(chunk.data(), static_cast<size_t>(got));
        }
        close(terminal);
    }
    result.status = pid > 0 ? wait_for(pid) : -1;
    result.out = read_file(out_path);
    if (!error_on_terminal) result.err = read_file(err_path);
    return result;
}

}  // namespace e2e
