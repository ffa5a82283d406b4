// Fuzz target: settings files and catalogs from arbitrary bytes.
//
// IniFile::Parse takes any bytes; its content written out parses to the same
// content; the one-pass index of a section (Values) agrees with reading key
// by key; and every catalog name taken as a library of a category folder
// stays directly inside that folder.
#include "fuzzcheck.h"
#include "storage/catalog.h"
#include "storage/inifile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const storage::IniFile ini = storage::IniFile::Parse(bytes);
    const std::string written = ini.Serialize();
    FUZZ_CHECK_MSG(storage::IniFile::Parse(written).Serialize() == written,
                   "parsing what was written changes it");

    const std::filesystem::path folder = "/collection/QMSystem/0001";
    for (const std::string& section : ini.Sections()) {
        const auto values = ini.Values(section);
        for (const std::string& key : ini.Keys(section)) {
            const auto read = ini.Read(section, key);
            FUZZ_CHECK(read.has_value());
            const auto found = values.find(storage::LowerLatin(key));
            FUZZ_CHECK(found != values.end());
            FUZZ_CHECK_MSG(found->second == *read, "the index and the key lookup differ");
            if (storage::IsLibraryInFolder(folder, *read)) {
                const std::filesystem::path file = (folder / (*read + ".qmc")).lexically_normal();
                FUZZ_CHECK_MSG(file.parent_path() == folder, read->c_str());
            }
        }
    }
    return 0;
}
