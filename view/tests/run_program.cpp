/*
 * Starts a program in a child process, waits for it and hands back its exit status or signal with
 * what it wrote. Output goes to files in a fresh temporary folder and not through pipes, so a
 * talkative program cannot block on a full pipe while the parent waits. The files are read only
 * after the child has ended, and the folder is removed last. The folder and file helpers serve the
 * tests as well.
 */
#include "view/tests/run_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// A file that cannot be opened reads as empty, so callers cannot tell the two apart.
std::string slurp(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {};
    std::string text;
    char buf[4096];
    size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
    std::fclose(f);
    return text;
}

}  // namespace

program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd) {
    run_setup setup;
    setup.cwd = cwd;
    return run_program(program, args, setup);
}

program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const run_setup& setup) {
    const std::string capture = make_temp_dir("pellatro-view-run");
    const std::string out_path = setup.stdout_path.empty() ? capture + "/out" : setup.stdout_path;
    const std::string err_path = setup.stderr_path.empty() ? capture + "/err" : setup.stderr_path;
    int gone[2] = {-1, -1};
    if (setup.stdout_reader_gone) {
        if (pipe(gone) != 0) throw std::runtime_error("pipe failed");
        // Closed before the fork, so that neither process holds the reading end and a write by the
        // program meets a broken pipe.
        close(gone[0]);
    }
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The program meets SIGPIPE as a shell would start it, whatever the test runner does with it.
        std::signal(SIGPIPE, SIG_DFL);
        // The files are opened before the folder and umask change, so relative output paths start
        // from the caller's folder and `umask_bits` affects only what the program creates.
        const int in = open("/dev/null", O_RDONLY);
        const int out =
            setup.stdout_reader_gone ? gone[1] : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (setup.stdout_closed) close(1);
        if (!setup.cwd.empty() && chdir(setup.cwd.c_str()) != 0) _exit(126);
        if (setup.umask_bits >= 0) umask(static_cast<mode_t>(setup.umask_bits));
        if (setup.address_space != 0) {
            const rlimit limit = {setup.address_space, setup.address_space};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        // execv wants a null-terminated array of mutable pointers. They point into `program` and
        // `args`, which the child's copy of memory keeps alive.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test runner.
        _exit(127);
    }
    if (setup.stdout_reader_gone) close(gone[1]);
    int wstatus = 0;
    // A signal can interrupt the wait before the child has ended.
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    program_result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    // `out` stays empty when standard output went elsewhere.
    if (setup.stdout_path.empty() && !setup.stdout_reader_gone && !setup.stdout_closed)
        r.out = slurp(out_path);
    r.err = slurp(err_path);
    remove_tree(capture);
    return r;
}

std::string make_temp_dir(const char* prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string templ =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X characters in place, so `templ` then holds the real name.
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return templ;
}

void remove_tree(const std::string& path) {
    // FTW_DEPTH visits contents before their folder, which must be empty to be removed. FTW_PHYS
    // removes links without following them.
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

std::vector<std::string> list_dir(const std::string& path) {
    std::vector<std::string> names;
    DIR* d = opendir(path.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

void write_text_file(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::string read_text_file(const std::string& path) { return slurp(path); }
