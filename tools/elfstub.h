// Making the reader program usable as an e-book stub. An e-book keeps the
// position of its book in bytes 80 to 117 of the file (the offset field), but
// an ELF executable keeps its program header table right after the 64-byte
// file header, over exactly those bytes. The reader is therefore linked with
// a room for the table inside its first loaded segment (the section
// kProgramHeaderRoom, placed by reader/programheaderroom.ld), and this code
// moves the table there: it copies the table into the room, points e_phoff
// and the PT_PHDR entry at it, clears the old place and writes kFieldText
// into bytes 80 to 117.
//
// The loader finds the table through e_phoff (the kernel) and the auxiliary
// vector entry AT_PHDR (the dynamic loader), which the kernel computes from
// the loaded segment that holds e_phoff; the dynamic loader takes the load
// bias of a position-independent program from AT_PHDR minus the PT_PHDR
// entry's address. Keeping the table inside the first PT_LOAD and the PT_PHDR
// entry equal to its new place keeps all of these right.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace elfstub {

/// The section that reserves room for the program header table.
inline constexpr std::string_view kProgramHeaderRoom = ".lumarch.phdr";
/// What bytes 80 to 117 of the stub hold: a text without digits, so the
/// offset field of a bare stub names no book.
inline constexpr std::string_view kFieldText = "LumarchBook reader: no book attached\r\n";
inline constexpr std::size_t kFieldAt = 80;
inline constexpr std::size_t kFieldEnd = 118;
static_assert(kFieldText.size() == kFieldEnd - kFieldAt);

/// A file that is not an ELF executable this code can make into a stub.
class StubError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Relocation {
    std::uint64_t oldTableOffset = 0;
    std::uint64_t newTableOffset = 0;
    std::uint16_t entries = 0;
    bool alreadyDone = false; ///< the table was in the room already
};

/// Moves the program header table of the 64-bit little-endian ELF executable
/// `image` into its room and writes kFieldText at offset 80, in place. A stub
/// already made is left as it is (alreadyDone). Throws StubError, with the
/// reason, when the file is not such an executable, has no room or a room
/// that is too small or outside the first loaded segment, has no PT_PHDR
/// entry, or keeps other contents in bytes 80 to 117; `image` is then
/// unchanged. The result passes VerifyStub.
Relocation RelocateProgramHeaders(std::vector<std::uint8_t>& image);

/// Checks that `image` is a finished stub: the program header table lies
/// inside the first PT_LOAD segment at the address the PT_PHDR entry gives,
/// outside bytes 80 to 117, which no section uses either and which hold no
/// decimal digit. Throws StubError naming the first problem.
void VerifyStub(std::span<const std::uint8_t> image);

} // namespace elfstub
