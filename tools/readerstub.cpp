// readerstub: makes the linked reader program into the e-book stub.
//
//   readerstub relocate FILE   move the program header table into its room
//                              and free bytes 80 to 117 (tools/elfstub.h)
//   readerstub verify FILE     check that FILE is a finished stub
//
// Errors print one line on standard error and exit with status 1.
#include "storage/fileio.h"
#include "tools/elfstub.h"

#include <exception>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    try {
        const std::string_view command = argc == 3 ? argv[1] : "";
        if (command == "relocate") {
            std::vector<std::uint8_t> image = storage::ReadFileBytes(argv[2]);
            const elfstub::Relocation moved = elfstub::RelocateProgramHeaders(image);
            if (!moved.alreadyDone) {
                storage::WriteFileAtomically(argv[2], image);
            }
            std::cout << "readerstub: " << argv[2] << ": " << moved.entries << " 个程序头位于偏移 "
                      << moved.newTableOffset << (moved.alreadyDone ? "（已经移过）" : "")
                      << "，第 80 至 117 字节空出\n";
            return 0;
        }
        if (command == "verify") {
            elfstub::VerifyStub(storage::ReadFileBytes(argv[2]));
            return 0;
        }
        std::cerr << "用法：readerstub relocate|verify 文件\n";
    } catch (const std::exception& e) {
        std::cerr << "readerstub: " << (argc == 3 ? argv[2] : "") << ": " << e.what() << '\n';
    }
    return 1;
}
