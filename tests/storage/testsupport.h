// Shared helpers of the storage tests: the text corpus, byte helpers and a
// temporary folder that is removed when the test ends.
#pragma once

#include "storage/fileio.h"
#include "storage/textcodec.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

inline std::span<const std::uint8_t> spanOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

/// A UTF-8 text file of tests/data.
inline std::string readDataFile(const std::string& name) {
    const Bytes bytes = storage::ReadFileBytes(std::filesystem::path(QM_TEST_DATA) / name);
    return std::string(bytes.begin(), bytes.end());
}

/// Real classical Chinese text (Tang poems and classical prose) in GB18030.
inline const std::string& corpusGb18030() {
    static const std::string text =
        storage::Utf8ToGb18030(readDataFile("tangshi300.txt") + readDataFile("guwenguanzhi.txt"));
    return text;
}

/// A random generator whose starting value is printed and attached to every
/// failure of the test that uses it. Setting QM_TEST_RANDOM to that value
/// replays the failing case.
inline std::uint64_t randomStartValue() {
    if (const char* fixed = std::getenv("QM_TEST_RANDOM")) {
        return std::strtoull(fixed, nullptr, 10);
    }
    return std::random_device{}();
}

class ReplayableRandom {
public:
    explicit ReplayableRandom(std::uint64_t start = randomStartValue())
        : m_engine(start), m_trace(__FILE__, __LINE__, "QM_TEST_RANDOM=" + std::to_string(start)) {
        // Printed too, for failures that are exceptions rather than assertions.
        std::cout << "[ QM_TEST_RANDOM=" << start << " ]\n";
    }
    std::mt19937_64& engine() { return m_engine; }
    std::uint64_t below(std::uint64_t limit) { return m_engine() % limit; }

private:
    std::mt19937_64 m_engine;
    ::testing::ScopedTrace m_trace;
};

/// A fresh folder below the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        const auto base = std::filesystem::temp_directory_path();
        std::random_device rd;
        for (;;) {
            m_path = base / ("qm-test-" + std::to_string(rd()));
            if (std::filesystem::create_directory(m_path)) {
                break;
            }
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace testsupport
