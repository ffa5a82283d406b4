/*
 * Parses a 64-bit little-endian ELF image from raw bytes, checks it, and moves its program header
 * table so that bytes 80 to 117 are free. `parse` reads the file header, the program headers, the
 * section headers and the section names into an `Image`, checking each read against the buffer
 * size. Every problem is thrown as a StubError through `fail`. `RelocateProgramHeaders` checks the
 * room section, then builds a rewritten copy of the bytes. It runs `VerifyStub` on that copy
 * before handing it back, so a caller's vector is replaced only by a stub that passes every check.
 */
#include "tools/elfstub.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <optional>
#include <string>

namespace elfstub {
namespace {

[[noreturn]] void fail(const std::string& reason) {
    throw StubError(reason);
}

template <class T>
T readAt(std::span<const std::uint8_t> image, std::uint64_t offset) {
    // The offset is compared with the size before subtracting, so the subtraction cannot wrap.
    // With size 100, offset 96 and an 8-byte T, 100 - 96 = 4 < 8, and it fails.
    if (offset > image.size() || image.size() - offset < sizeof(T)) {
        fail("ELF 文件在偏移 " + std::to_string(offset) + " 处被截断");
    }
    T value;
    std::memcpy(&value, image.data() + offset, sizeof(T));
    return value;
}

template <class T>
void writeAt(std::span<std::uint8_t> image, std::uint64_t offset, const T& value) {
    // There is no bounds check here. Callers pass only offsets inside ranges already checked
    // against the buffer: the room at 523 and the 64-byte header, which parse required.
    std::memcpy(image.data() + offset, &value, sizeof(T));
}

bool overlaps(std::uint64_t aBegin, std::uint64_t aEnd, std::uint64_t bBegin, std::uint64_t bEnd) {
    // The ranges are half-open, so ranges that only touch do not overlap. [72, 80) against [80,
    // 118) gives 80 < 80, which is false.
    return aBegin < bEnd && bBegin < aEnd;
}

/// The parts of an ELF image this code reads, checked against its size.
struct Image {
    Elf64_Ehdr header{};
    std::vector<Elf64_Phdr> segments;
    std::vector<Elf64_Shdr> sections;
    std::vector<std::string> sectionNames;

    std::uint64_t tableSize() const { return std::uint64_t(header.e_phnum) * sizeof(Elf64_Phdr); }

    // This takes the first PT_LOAD in table order, not the one with the lowest address.
    const Elf64_Phdr& firstLoad() const {
        const auto it = std::find_if(segments.begin(), segments.end(),
                                     [](const Elf64_Phdr& p) { return p.p_type == PT_LOAD; });
        if (it == segments.end()) {
            fail("ELF 文件没有可装入的段");
        }
        return *it;
    }

    std::optional<std::size_t> phdrEntry() const {
        for (std::size_t i = 0; i < segments.size(); ++i) {
            if (segments[i].p_type == PT_PHDR) {
                return i;
            }
        }
        return std::nullopt;
    }

    const Elf64_Shdr* section(std::string_view name) const {
        for (std::size_t i = 0; i < sections.size(); ++i) {
            if (sectionNames[i] == name) {
                return &sections[i];
            }
        }
        return nullptr;
    }
};

Image parse(std::span<const std::uint8_t> bytes) {
    Image image;
    // The length is checked first so memcmp and the header read stay inside the buffer.
    if (bytes.size() < sizeof(Elf64_Ehdr) || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) {
        fail("不是 ELF 文件");
    }
    image.header = readAt<Elf64_Ehdr>(bytes, 0);
    const Elf64_Ehdr& h = image.header;
    if (h.e_ident[EI_CLASS] != ELFCLASS64 || h.e_ident[EI_DATA] != ELFDATA2LSB) {
        fail("不是 64 位小端的 ELF 文件");
    }
    if (h.e_type != ET_EXEC && h.e_type != ET_DYN) {
        fail("ELF 文件不是可执行程序");
    }
    // A zero count is rejected, and so is PN_XNUM, which would place the real count in section 0.
    if (h.e_phentsize != sizeof(Elf64_Phdr) || h.e_phnum == 0 || h.e_phnum == PN_XNUM) {
        fail("ELF 文件的程序头表项大小或数目不对");
    }
    for (std::uint16_t i = 0; i < h.e_phnum; ++i) {
        image.segments.push_back(readAt<Elf64_Phdr>(bytes, h.e_phoff + i * sizeof(Elf64_Phdr)));
    }
    if (h.e_shnum != 0) {
        if (h.e_shentsize != sizeof(Elf64_Shdr) || h.e_shstrndx >= h.e_shnum) {
            fail("ELF 文件的节头表不对");
        }
        for (std::uint16_t i = 0; i < h.e_shnum; ++i) {
            image.sections.push_back(readAt<Elf64_Shdr>(bytes, h.e_shoff + i * sizeof(Elf64_Shdr)));
        }
        const Elf64_Shdr& names = image.sections[h.e_shstrndx];
        // Same wrap-free check as readAt, applied to the whole name table.
        if (names.sh_offset > bytes.size() || bytes.size() - names.sh_offset < names.sh_size) {
            fail("ELF 文件的节名表被截断");
        }
        const auto table = bytes.subspan(names.sh_offset, names.sh_size);
        for (const Elf64_Shdr& s : image.sections) {
            std::string name;
            // A name runs to its NUL or to the table's end. An sh_name past the end yields an
            // empty name.
            for (std::uint64_t at = s.sh_name; at < table.size() && table[at] != 0; ++at) {
                name += char(table[at]);
            }
            image.sectionNames.push_back(std::move(name));
        }
    }
    return image;
}

/// True when the file bytes [offset, offset + size) are part of `segment`'s
/// file image.
bool insideFileImage(const Elf64_Phdr& segment, std::uint64_t offset, std::uint64_t size) {
    // The size is checked against p_filesz first so `p_filesz - size` cannot wrap. For example,
    // p_offset 0, filesz 4096, offset 1024 and size 448 give 1024 <= 3648, which is inside.
    return offset >= segment.p_offset && size <= segment.p_filesz &&
           offset - segment.p_offset <= segment.p_filesz - size;
}

void checkFieldFreeOfSections(const Image& image) {
    for (std::size_t i = 0; i < image.sections.size(); ++i) {
        const Elf64_Shdr& s = image.sections[i];
        // SHT_NOBITS and empty sections take no file bytes, so they cannot clash with the field.
        if (s.sh_type != SHT_NOBITS && s.sh_size != 0 &&
            overlaps(s.sh_offset, s.sh_offset + s.sh_size, kFieldAt, kFieldEnd)) {
            fail("节“" + image.sectionNames[i] + "”占用了第 80 至 117 字节");
        }
    }
}

} // namespace

void VerifyStub(std::span<const std::uint8_t> bytes) {
    const Image image = parse(bytes);
    const Elf64_Ehdr& h = image.header;
    if (overlaps(h.e_phoff, h.e_phoff + image.tableSize(), kFieldAt, kFieldEnd)) {
        fail("程序头表仍然占用第 80 至 117 字节");
    }
    const Elf64_Phdr& load = image.firstLoad();
    if (!insideFileImage(load, h.e_phoff, image.tableSize())) {
        fail("程序头表不在第一个可装入段之内");
    }
    const std::optional<std::size_t> phdr = image.phdrEntry();
    if (!phdr) {
        fail("ELF 文件没有 PT_PHDR 项");
    }
    const Elf64_Phdr& entry = image.segments[*phdr];
    // This is the virtual address at which the first load segment maps e_phoff. The PT_PHDR entry
    // must give exactly this address, the same offset, and the table's size.
    const std::uint64_t address = load.p_vaddr + (h.e_phoff - load.p_offset);
    if (entry.p_offset != h.e_phoff || entry.p_vaddr != address || entry.p_paddr != address ||
        entry.p_filesz != image.tableSize() || entry.p_memsz != image.tableSize()) {
        fail("PT_PHDR 项与程序头表的位置不符");
    }
    checkFieldFreeOfSections(image);
    // The last check is that the field names no book: not one byte in it may be a decimal digit.
    const auto field = bytes.subspan(kFieldAt, kFieldEnd - kFieldAt);
    if (std::any_of(field.begin(), field.end(),
                    [](std::uint8_t b) { return b >= '0' && b <= '9'; })) {
        fail("第 80 至 117 字节中含有数字");
    }
}

Relocation RelocateProgramHeaders(std::vector<std::uint8_t>& bytes) {
    const Image image = parse(bytes);
    const Elf64_Ehdr& h = image.header;
    const Elf64_Shdr* room = image.section(kProgramHeaderRoom);
    if (room == nullptr) {
        fail("ELF 文件没有为程序头表预留的节 " + std::string(kProgramHeaderRoom) +
             "（链接时需要 reader/programheaderroom.ld）");
    }
    Relocation result;
    result.oldTableOffset = h.e_phoff;
    result.newTableOffset = room->sh_offset;
    result.entries = h.e_phnum;
    // The table already sits in the room, so nothing is rewritten. The image is only checked, and
    // it throws if it is not a finished stub.
    if (h.e_phoff == room->sh_offset) {
        VerifyStub(bytes);
        result.alreadyDone = true;
        return result;
    }
    // The room must be allocated data that is neither writable nor executable.
    if (room->sh_type != SHT_PROGBITS || (room->sh_flags & SHF_ALLOC) == 0 ||
        (room->sh_flags & (SHF_WRITE | SHF_EXECINSTR)) != 0) {
        fail("节 " + std::string(kProgramHeaderRoom) + " 不是只读的已分配数据");
    }
    if (room->sh_size < image.tableSize()) {
        fail("节 " + std::string(kProgramHeaderRoom) + " 放不下 " + std::to_string(h.e_phnum) +
             " 个程序头");
    }
    // The offset must be a multiple of Elf64_Phdr's alignment, and the room must lie wholly inside
    // the file.
    if (room->sh_offset % alignof(Elf64_Phdr) != 0 || room->sh_offset > bytes.size() ||
        bytes.size() - room->sh_offset < room->sh_size) {
        fail("节 " + std::string(kProgramHeaderRoom) + " 的位置不对");
    }
    const Elf64_Phdr& load = image.firstLoad();
    // The room's address must match its file position within the first load segment. Then the
    // address the kernel derives from e_phoff equals sh_addr, which the PT_PHDR entry is given
    // below.
    if (!insideFileImage(load, room->sh_offset, image.tableSize()) ||
        room->sh_addr != load.p_vaddr + (room->sh_offset - load.p_offset)) {
        fail("节 " + std::string(kProgramHeaderRoom) + " 不在第一个可装入段之内");
    }
    const std::optional<std::size_t> phdr = image.phdrEntry();
    if (!phdr) {
        fail("ELF 文件没有 PT_PHDR 项");
    }
    checkFieldFreeOfSections(image);
    // The old table's bytes are cleared below; no section may live there.
    for (std::size_t i = 0; i < image.sections.size(); ++i) {
        const Elf64_Shdr& s = image.sections[i];
        if (s.sh_type != SHT_NOBITS && s.sh_size != 0 &&
            overlaps(s.sh_offset, s.sh_offset + s.sh_size, h.e_phoff,
                     h.e_phoff + image.tableSize()) &&
            &s != room) {
            fail("节“" + image.sectionNames[i] + "”与原来的程序头表重叠");
        }
    }

    // Only the PT_PHDR entry changes. Its sizes stay equal to the table size already in it.
    std::vector<Elf64_Phdr> table = image.segments;
    Elf64_Phdr& entry = table[*phdr];
    entry.p_offset = room->sh_offset;
    entry.p_vaddr = room->sh_addr;
    entry.p_paddr = room->sh_addr;

    // The edits go to a copy, so `bytes` stays as it was if any step below throws.
    std::vector<std::uint8_t> result_bytes = bytes;
    // The old table is zeroed before the new table and header are written. Any shared bytes then
    // end up holding the new contents.
    std::fill(result_bytes.begin() + std::ptrdiff_t(h.e_phoff),
              result_bytes.begin() + std::ptrdiff_t(h.e_phoff + image.tableSize()), 0);
    for (std::size_t i = 0; i < table.size(); ++i) {
        writeAt(std::span(result_bytes), room->sh_offset + i * sizeof(Elf64_Phdr), table[i]);
    }
    Elf64_Ehdr header = h;
    header.e_phoff = room->sh_offset;
    writeAt(std::span(result_bytes), 0, header);
    // The header ends at byte 64, so writing it does not touch the field. The text fills all 38
    // bytes from 80.
    std::copy(kFieldText.begin(), kFieldText.end(), result_bytes.begin() + kFieldAt);
    // The copy is checked before it is committed, and only then replaces the caller's bytes.
    VerifyStub(result_bytes);
    bytes = std::move(result_bytes);
    return result;
}

} // namespace elfstub
