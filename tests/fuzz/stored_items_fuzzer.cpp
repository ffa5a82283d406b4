// Fuzz target: the search's item reader on arbitrary bytes.
//
// ContainerItems and StoredItem::Text either refuse the data with
// storage::FormatError or give, for every item, the text whose lines are
// those Container::LoadFromMemory loads; a file the loader accepts is walked
// whole without a refusal. Decoding stays within kMaxDecodedStreamBytes.
#include "fuzzcheck.h"
#include "storage/compressedstream.h"
#include "storage/container.h"
#include "storage/errors.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    storage::Container loaded;
    bool loads = true;
    try {
        loaded.LoadFromMemory(bytes, "fuzz input");
    } catch (const storage::FormatError&) {
        loads = false;
    }
    std::vector<std::uint8_t> scratch;
    std::size_t index = 0;
    try {
        storage::ContainerItems items(bytes, "fuzz input");
        FUZZ_CHECK(!loads || items.GetCount() == loaded.GetCount());
        while (!items.AtEnd()) {
            const storage::StoredItem item = items.Next();
            const std::string_view text = item.Text(scratch);
            FUZZ_CHECK(text.size() <= storage::kMaxDecodedStreamBytes);
            if (loads) {
                const storage::ContainerItem& expected = loaded.GetArrayItem(index);
                FUZZ_CHECK_MSG(storage::SplitLines(text) == expected.GetList(),
                               "the search reads other lines than the loader");
                FUZZ_CHECK(item.Description == expected.Description);
                FUZZ_CHECK(item.Ident == expected.Ident);
            }
            ++index;
        }
    } catch (const storage::FormatError& e) {
        FUZZ_CHECK_MSG(!loads, e.what());
    }
    return 0;
}
