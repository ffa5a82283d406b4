// gbtext IN OUT: writes the UTF-8 text file IN as OUT in the stored form of
// the program's text files: GB18030 bytes, CR LF after every line. The build
// uses it for the texts it ships (the about box's pages).
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gbtext IN OUT\n");
        return 1;
    }
    try {
        const std::vector<std::uint8_t> bytes = storage::ReadFileBytes(argv[1]);
        const std::string utf8(bytes.begin(), bytes.end());
        std::string lines;
        std::size_t start = 0;
        while (start < utf8.size()) {
            std::size_t end = utf8.find('\n', start);
            if (end == std::string::npos) {
                end = utf8.size();
            }
            std::string line = utf8.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines += line + "\r\n";
            start = end + 1;
        }
        const std::string stored = storage::Utf8ToGb18030(lines);
        storage::WriteFileAtomically(
            argv[2],
            std::span(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gbtext: %s\n", error.what());
        return 1;
    }
    return 0;
}
