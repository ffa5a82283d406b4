// Error types of the storage library.
//
// Every failure of the storage layer is reported as an exception derived from
// storage::Error. Messages are complete Chinese sentences meant for the user:
// they name the file and say what is wrong with it.
#pragma once

#include <stdexcept>
#include <string>

namespace storage {

/// Base of all storage errors.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Data that does not follow the byte format (damaged block, stream or container).
class FormatError : public Error {
public:
    using Error::Error;
};

/// A file that cannot be opened, read, created or written.
class IoError : public Error {
public:
    using Error::Error;
};

} // namespace storage
