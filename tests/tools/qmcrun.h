// Running the qmc program as a user does: arguments in, exit status and both
// output streams back.
#pragma once

#include "../ebook/programrun.h"

#include <string>
#include <utility>
#include <vector>

namespace qmcrun {

using programrun::readText;
using programrun::Result;

/// Runs QMC_BINARY with `args`, standard input empty; the output streams go
/// through files in `dir`.
inline Result runQmc(const testsupport::TempDir& dir, std::vector<std::string> args) {
    return programrun::run(dir, QMC_BINARY, std::move(args));
}

} // namespace qmcrun
