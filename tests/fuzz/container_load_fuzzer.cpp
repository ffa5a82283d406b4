// Fuzz target: loading a container file from arbitrary bytes.
//
// Container::LoadFromMemory either refuses the data with
// storage::FormatError, leaving the previous content exactly as it was, or
// replaces the content. A loaded container must then survive a save and a
// reload unchanged: every description read from a file is at most 255 bytes
// and no loaded line holds a line break or a 0 byte, so nothing is lost.
#include "fuzzcheck.h"
#include "storage/container.h"
#include "storage/errors.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    storage::Container list;
    list.Add(storage::ContainerItem("5", true, {""}));
    list.Add(storage::ContainerItem("L1", true, {"first", "second"}));
    const storage::Container previous = list;

    try {
        list.LoadFromMemory(std::span<const std::uint8_t>(data, size), "fuzz input");
    } catch (const storage::FormatError&) {
        FUZZ_CHECK_MSG(list == previous, "a refused load changed the container");
        return 0;
    }

    const std::vector<std::uint8_t> saved = list.SaveToMemory();
    FUZZ_CHECK(storage::HasContainerSignature(saved));

    storage::Container reloaded;
    try {
        reloaded.LoadFromMemory(saved, "saved copy");
    } catch (const storage::FormatError& e) {
        fuzzcheck::Fail("a saved container is refused", e.what(), __FILE__, __LINE__);
    }
    FUZZ_CHECK_MSG(reloaded == list, "save and reload changed the container");
    FUZZ_CHECK_MSG(reloaded.SaveToMemory() == saved, "saving the same content twice differs");
    return 0;
}
