// Running the qmc program as a user does: arguments in, exit status and both
// output streams back.
#pragma once

#include "../storage/testsupport.h"
#include "storage/fileio.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qmcrun {

struct Result {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

inline std::string readText(const std::filesystem::path& path) {
    const testsupport::Bytes bytes = storage::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

/// Runs QMC_BINARY with `args`, standard input empty; the output streams go
/// through files in `dir`.
inline Result runQmc(const testsupport::TempDir& dir, std::vector<std::string> args) {
    const auto outPath = dir / "stdout.txt";
    const auto errPath = dir / "stderr.txt";
    args.insert(args.begin(), QMC_BINARY);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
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

} // namespace qmcrun
