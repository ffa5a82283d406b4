// The qmc commands on traditional and simplified Chinese:
//
//   qmc search TERM ROOT [--all] [--exact]
//       the workbench's full-text search over the collection below ROOT
//       (categories 1 to 5, or every category with --all), both scripts
//       alike unless --exact; one result per line, in the window's order:
//       category number, library name, entry number (0 the preface) and
//       entry title, separated by tabs, in UTF-8
//   qmc convert LIBRARY OUT --to simplified|traditional
//       a copy of a library file with every title, text and note converted
//
// Both throw std::runtime_error with a one-line message for the user.
#pragma once

#include <string>
#include <vector>

namespace qmc {

/// `args` are the arguments after "search". Returns the exit status.
int SearchCommand(const std::vector<std::string>& args);
/// `args` are the arguments after "convert". Returns the exit status.
int ConvertCommand(const std::vector<std::string>& args);

} // namespace qmc
