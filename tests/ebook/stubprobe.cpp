// A small program linked like the reader (with room for its program header
// table) for the tests of tools/elfstub.h. It reports whether the loader
// handed it a consistent program header table: AT_PHDR must point at the
// table, and AT_PHDR minus the PT_PHDR entry's address must be the load bias
// that the dynamic loader reports for the program.
#include <cstdio>
#include <elf.h>
#include <link.h>
#include <sys/auxv.h>

namespace {

int report(dl_phdr_info* info, size_t, void* data) {
    // The first object is the program itself.
    auto* done = static_cast<bool*>(data);
    if (*done) {
        return 0;
    }
    *done = true;
    const auto* table = reinterpret_cast<const ElfW(Phdr)*>(getauxval(AT_PHDR));
    const unsigned long count = getauxval(AT_PHNUM);
    bool consistent = table == info->dlpi_phdr && count == info->dlpi_phnum;
    int loads = 0;
    for (unsigned long i = 0; i < count; ++i) {
        if (table[i].p_type == PT_PHDR) {
            consistent = consistent &&
                         info->dlpi_addr + table[i].p_vaddr == reinterpret_cast<ElfW(Addr)>(table);
        }
        loads += table[i].p_type == PT_LOAD ? 1 : 0;
    }
    std::printf("program headers: %s, %d loadable segments\n",
                consistent ? "consistent" : "INCONSISTENT", loads);
    return 0;
}

} // namespace

int main() {
    bool done = false;
    dl_iterate_phdr(report, &done);
    return 0;
}
