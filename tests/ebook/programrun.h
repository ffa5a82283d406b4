// Running a program as a user does: arguments in, exit status and both output
// streams back, with the offscreen platform for programs with windows.
#pragma once

#include "../storage/testsupport.h"
#include "storage/fileio.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace programrun {

struct Result {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

inline std::string readText(const std::filesystem::path& path) {
    const testsupport::Bytes bytes = storage::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

/// Where a program with windows may draw: the offscreen platform, or no
/// display at all (no platform chosen, DISPLAY and WAYLAND_DISPLAY unset), as
/// on a build machine.
enum class Display { Offscreen, None };

/// Runs `program` with `args` (standard input empty); the output streams go
/// through files in `dir`.
inline Result run(const testsupport::TempDir& dir, const std::filesystem::path& program,
                  std::vector<std::string> args, Display display = Display::Offscreen) {
    const auto outPath = dir / "stdout.txt";
    const auto errPath = dir / "stderr.txt";
    args.insert(args.begin(), program.string());
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
        if (display == Display::Offscreen) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else {
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Result result;
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readText(outPath);
    result.err = readText(errPath);
    return result;
}

} // namespace programrun
