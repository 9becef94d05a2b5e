/*
 * Runs a program as a child process under chosen limits and standard streams, and collects how it
 * ended and what it wrote. run_in is the whole path: start opens the descriptors and forks,
 * wait_into reaps the child, and only then are the two capture files read. A caller that must act
 * while the program runs uses start itself and reaps with ended_within or wait_into. Each process
 * can be reaped once, so after ended_within returns true its pid must not be waited for again.
 */
#include "process_launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace e2e {

namespace {

// The descriptor for standard output of `kind`; -1 for none.
int console_descriptor(console kind, const fs::path& capture) {
    // -1 stands for a closed stream and for a failed open alike; start tells them apart by
    // how.out.
    switch (kind) {
        case console::captured: return open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        case console::closed: return -1;
        case console::full_device: return open("/dev/full", O_WRONLY | O_CLOEXEC);
        case console::reader_gone: {
            std::array<int, 2> ends{};
            if (pipe2(ends.data(), O_CLOEXEC) != 0) return -1;
            close(ends[0]);
            return ends[1];
        }
    }
    return -1;
}

}  // namespace

pid_t start(const fs::path& folder, const launch& how, const fs::path& out, const fs::path& err) {
    std::string name = how.which == program::solver ? "pellatro" : "pellatro-view";
    const char* executable = how.which == program::solver ? PELLATRO_EXECUTABLE : PELLATRO_VIEW_EXECUTABLE;
    // execv takes pointers to writable text, and argv points into name and words, so both must
    // live until the call.
    std::vector<std::string> words = how.args;
    std::vector<char*> argv{name.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string folder_text = folder.string();
    const rlimit limit{how.memory_kib * 1024, how.memory_kib * 1024};
    const rlimit size_limit{how.file_size, how.file_size};
    const rlimit files_limit{how.open_files, how.open_files};
    const int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out_fd = console_descriptor(how.out, out);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child can report a failure only by its exit status: 126 for the setup, 127 when
        // execv fails.
        if (in_fd < 0 || (out_fd < 0 && how.out != console::closed) || err_fd < 0 ||
            chdir(folder_text.c_str()) != 0) {
            _exit(126);
        }
        if (how.memory_kib != RLIM_INFINITY && setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        if (how.file_size != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &size_limit) != 0) _exit(126);
        if (how.open_files != RLIM_INFINITY && setrlimit(RLIMIT_NOFILE, &files_limit) != 0) _exit(126);
        // An ignored SIGPIPE would survive execv; with the default, writing to a pipe without a
        // reader ends the program by that signal.
        signal(SIGPIPE, SIG_DFL);
        dup2(in_fd, STDIN_FILENO);
        if (how.out == console::closed) {
            close(STDOUT_FILENO);
        } else {
            dup2(out_fd, STDOUT_FILENO);
        }
        if (how.error_closed) {
            close(STDERR_FILENO);
        } else {
            dup2(err_fd, STDERR_FILENO);
        }
        execv(executable, argv.data());
        _exit(127);
    }
    for (const int fd : {in_fd, out_fd, err_fd}) {
        if (fd >= 0) close(fd);
    }
    return pid;
}

void wait_into(pid_t pid, run_result& result) {
    int raw = 0;
    // A wait interrupted by a signal is repeated; any other error leaves result as it was.
    while (waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR) return;
    }
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
}

run_result run_in(const fs::path& folder, const launch& how) {
    scratch_folder streams;
    run_result result;
    const pid_t pid = start(folder, how, streams / "out", streams / "err");
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return result;
    }
    wait_into(pid, result);
    result.out = read_file(streams / "out");
    result.err = read_file(streams / "err");
    return result;
}

bool ended_within(pid_t pid, int tenths, run_result& result) {
    // Checks before each sleep of 0.1 s, so 10 tenths last about one second. On false the process
    // has not been reaped and the caller still has to wait for it.
    for (int i = 0; i < tenths; ++i) {
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) == pid) {
            result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            result.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
            return true;
        }
        usleep(100000);
    }
    return false;
}

}  // namespace e2e
