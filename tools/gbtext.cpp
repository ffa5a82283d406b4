// gbtext IN OUT: writes the text file IN (UTF-8, or any encoding
// storage::ReadTextFile recognises) as OUT in the stored form of the
// program's text files: GB18030 bytes, CR LF after every line. The build uses
// it for the texts it ships (the about box's pages).
#include "storage/textfile.h"

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gbtext IN OUT\n");
        return 1;
    }
    try {
        storage::WriteTextFile(argv[2], storage::ReadTextFile(argv[1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gbtext: %s\n", error.what());
        return 1;
    }
    return 0;
}
