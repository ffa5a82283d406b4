// Traditional and simplified Chinese: converting a text from one script to
// the other, and folding both scripts to one form for matching.
//
// Conversion is phrase-aware as OpenCC's configurations t2s.json and
// s2t.json make it, so 頭髮 becomes 头发 and 发现 becomes 發現: their
// phrase and character tables (TSPhrases, TSCharacters; STPhrases,
// STCharacters) are read into hash maps (phraseconverter.h), which convert
// the same text to the same result several times faster than OpenCC's tries. The fold maps one
// code point to one code point, from OpenCC's character tables: the first
// simplified candidate of every traditional character (TSCharacters) and the
// standard form of the regional variants (TWVariantsRev, HKVariantsRev,
// JPVariantsRev), followed to the end, so that 髮 and 發 both give 发 and 説
// gives 说. A mapping that would change the number of UTF-16 units is left
// out, so a position in folded text is the same position in the original.
//
// The dictionaries are read once, on first use, from the folder named by
// QUILLMERE_OPENCC_DIR or else OpenCC's data folder. When they cannot be
// read, ScriptSupportError() says so and everything here is the identity:
// texts are shown as stored and matched exactly.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace storage {

enum class Script {
    Simplified,  ///< 简体
    Traditional, ///< 繁体
};

/// The environment variable that names the folder of OpenCC's dictionaries.
inline constexpr const char* kScriptDictionaryVariable = "QUILLMERE_OPENCC_DIR";

/// The converters and the fold table read from one dictionary folder.
/// Reading never throws: what fails is reported by Error() and leaves the
/// identity in place. All members are safe to call from several threads.
class ScriptSupport {
public:
    explicit ScriptSupport(const std::filesystem::path& folder);
    ~ScriptSupport();
    ScriptSupport(const ScriptSupport&) = delete;
    ScriptSupport& operator=(const ScriptSupport&) = delete;

    /// Whether the dictionaries were read.
    bool Available() const { return m_error.empty(); }
    /// "繁简转换词典不可用：" and the reason; empty when Available().
    const std::string& Error() const { return m_error; }

    /// `utf8` in the script `to`. Text that is not valid UTF-8, or any
    /// failure of the converter, gives `utf8` unchanged.
    std::string ConvertUtf8(std::string_view utf8, Script to) const;
    /// `text` in the script `to` (unpaired surrogates become U+FFFD).
    std::u16string Convert(std::u16string_view text, Script to) const;

    /// The folded form of one code point.
    char32_t Fold(char32_t c) const;
    /// The folded form of one UTF-16 unit: BMP characters only; surrogates
    /// are returned as they are.
    char16_t FoldUnit(char16_t c) const { return m_bmp[c]; }
    /// Folds `text` in place; its length does not change.
    void Fold(std::u16string& text) const;
    /// Whether `folded` is the fold of no code point but itself: text holds
    /// a character folding to it only where it holds `folded` itself.
    bool FoldIsSole(char32_t folded) const;

private:
    struct Converters;
    std::string m_error;
    std::unique_ptr<Converters> m_converters;
    std::vector<char16_t> m_bmp;                     // every BMP unit
    std::vector<bool> m_bmpShared;                   // folded BMP units with other sources
    std::unordered_map<char32_t, char32_t> m_astral; // supplementary code points
    std::unordered_map<char32_t, bool> m_astralShared;
};

/// The folder the process-wide ScriptSupport reads: QUILLMERE_OPENCC_DIR
/// when set and not empty, else OpenCC's data folder.
std::filesystem::path ScriptDictionaryFolder();

/// The process-wide ScriptSupport, read on first use (once, thread-safe).
const ScriptSupport& Scripts();

/// Shorthands for Scripts().
bool ScriptSupportAvailable();
/// Empty when the dictionaries were read, else one line for the user.
std::string ScriptSupportError();
std::u16string ConvertScript(std::u16string_view text, Script to);
std::string ConvertScriptUtf8(std::string_view utf8, Script to);
/// Stored text (GB18030) in the script `to`, line by line as split by
/// SplitLines and joined with the breaks it had. A line whose bytes do not
/// decode and encode back to themselves is left as it is, so no byte of
/// text the conversion does not understand is lost.
std::string ConvertScriptGb18030(std::string_view stored, Script to);
char16_t FoldScriptUnit(char16_t c);
void FoldScripts(std::u16string& text);
bool ScriptFoldIsSole(char32_t folded);

} // namespace storage
