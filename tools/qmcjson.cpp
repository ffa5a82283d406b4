/*
 * Converts a storage container to and from its JSON form, and finds the container held in a
 * container file or in an e-book that embeds one. ContainerToJson passes each item's description
 * and lines through encodeText in the chosen form. ContainerFromJson reads them back through
 * decodeText, checks every field, and reports the item and line at fault. RoundTripsAsText tells
 * whether the gb18030 form would give back exactly the stored bytes, so a caller can choose it
 * over hex.
 */
#include "tools/qmcjson.h"

#include "ebook/bookfile.h"
#include "storage/errors.h"
#include "storage/textcodec.h"

#include <stdexcept>

namespace qmc {
namespace {

// Two lowercase digits per byte, high nibble first: the byte 0xB0 gives "b0", so the output is
// exactly twice as long as the input.
std::string toHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Either letter case is accepted; -1 marks a non-digit for fromHex to reject.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// `where` starts each message so the user sees which item or line is wrong. An odd length such as
// "abc" is rejected before any digit is read; "4e2D" gives the bytes 0x4E 0x2D.
std::string fromHex(const std::string& hex, const std::string& where) {
    if (hex.size() % 2 != 0) {
        throw std::runtime_error(where + " 的十六进制文本长度不是偶数");
    }
    std::string out(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = hexValue(hex[2 * i]);
        const int lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            throw std::runtime_error(where + " 含有不是十六进制数字的字符");
        }
        out[i] = char(hi << 4 | lo);
    }
    return out;
}

// Hex keeps any stored bytes exactly, while the gb18030 form decodes them to UTF-8 so the JSON is
// readable.
std::string encodeText(const std::string& stored, TextForm form) {
    return form == TextForm::Hex ? toHex(stored) : storage::Gb18030ToUtf8(stored);
}

// A number, null or array where text is expected is rejected with its location instead of being
// converted.
std::string decodeText(const Json& value, TextForm form, const std::string& where) {
    if (!value.is_string()) {
        throw std::runtime_error(where + " 应当是字符串");
    }
    const std::string& text = value.get_ref<const std::string&>();
    return form == TextForm::Hex ? fromHex(text, where) : storage::Utf8ToGb18030(text);
}

} // namespace

Json ContainerToJson(const storage::Container& container, TextForm form) {
    Json items = Json::array();
    for (const storage::ContainerItem& item : container.items()) {
        Json lines = Json::array();
        for (const std::string& line : item.GetList()) {
            lines.push_back(encodeText(line, form));
        }
        items.push_back(Json{{"description", encodeText(item.Description, form)},
                             {"ident", item.Ident},
                             {"compressed", item.Compressed},
                             {"lines", std::move(lines)}});
    }
    // Json is an ordered_json, so the keys keep this insertion order in the output, with encoding
    // ahead of items.
    return Json{{"encoding", form == TextForm::Hex ? "hex" : "gb18030"},
                {"items", std::move(items)}};
}

storage::Container ContainerFromJson(const Json& json) {
    if (!json.is_object()) {
        throw std::runtime_error("JSON 的最外层应当是对象");
    }
    // With no encoding key the text is read as gb18030; any value other than the two names is
    // rejected.
    TextForm form = TextForm::Gb18030;
    if (const auto it = json.find("encoding"); it != json.end()) {
        if (*it == "hex") {
            form = TextForm::Hex;
        } else if (*it != "gb18030") {
            throw std::runtime_error("encoding 只能是 \"gb18030\" 或 \"hex\"");
        }
    }
    const auto items = json.find("items");
    if (items == json.end() || !items->is_array()) {
        throw std::runtime_error("JSON 缺少 items 数组");
    }
    storage::Container container;
    std::size_t index = 0;
    // Items are counted from 0 in messages: the third item is "第 2 项".
    for (const Json& entry : *items) {
        const std::string where = "第 " + std::to_string(index) + " 项";
        if (!entry.is_object()) {
            throw std::runtime_error(where + " 应当是对象");
        }
        storage::ContainerItem item;
        // Each field is optional; an absent one leaves the ContainerItem's default in place.
        if (const auto d = entry.find("description"); d != entry.end()) {
            item.Description = decodeText(*d, form, where + "的 description");
        }
        if (const auto i = entry.find("ident"); i != entry.end()) {
            // is_number_unsigned is false for negative and fractional numbers, so -1 and 1.5 are
            // rejected here, and 65536 is rejected by the bound.
            if (!i->is_number_unsigned() || i->get<std::uint64_t>() > 0xFFFF) {
                throw std::runtime_error(where + "的 ident 应当是 0 到 65535 之间的整数");
            }
            item.Ident = i->get<std::uint16_t>();
        }
        if (const auto c = entry.find("compressed"); c != entry.end()) {
            if (!c->is_boolean()) {
                throw std::runtime_error(where + "的 compressed 应当是 true 或 false");
            }
            item.Compressed = c->get<bool>();
        }
        if (const auto l = entry.find("lines"); l != entry.end()) {
            if (!l->is_array()) {
                throw std::runtime_error(where + "的 lines 应当是数组");
            }
            std::size_t lineNo = 0;
            for (const Json& line : *l) {
                const std::string lineWhere = where + "第 " + std::to_string(lineNo++) + " 行";
                std::string text = decodeText(line, form, lineWhere);
                // A stored line ends at CR or LF and a 0 byte ends the text:
                // such a line would not read back as it was given.
                if (const std::size_t at = text.find_first_of(std::string_view("\0\r\n", 3));
                    at != std::string::npos) {
                    const char* what = text[at] == '\0'   ? "NUL（0 字节）"
                                       : text[at] == '\r' ? "回车符（CR）"
                                                          : "换行符（LF）";
                    throw std::runtime_error(lineWhere + "含有" + what +
                                             "，库中的一行不能含有 NUL、回车或换行；"
                                             "请把它拆成几行或删去这些字符");
                }
                item.GetList().push_back(std::move(text));
            }
        }
        container.Add(std::move(item));
        ++index;
    }
    return container;
}

// Each description and line is decoded to UTF-8 and encoded again; the first one that differs
// returns false, and a container with no items returns true.
bool RoundTripsAsText(const storage::Container& container) {
    auto same = [](const std::string& s) {
        return storage::Utf8ToGb18030(storage::Gb18030ToUtf8(s)) == s;
    };
    for (const storage::ContainerItem& item : container.items()) {
        if (!same(item.Description)) {
            return false;
        }
        for (const std::string& line : item.GetList()) {
            if (!same(line)) {
                return false;
            }
        }
    }
    return true;
}

// Tries the file as a container first, then the e-book's offset field. The offset must not exceed
// the file size so that subspan stays inside the file.
storage::Container LoadContainerOrBook(std::span<const std::uint8_t> file,
                                       const std::string& name) {
    storage::Container container;
    if (storage::HasContainerSignature(file)) {
        container.LoadFromMemory(file, name);
        return container;
    }
    if (const auto offset = ebook::ReadOffsetField(file);
        offset && *offset <= file.size() && storage::HasContainerSignature(file.subspan(*offset))) {
        container.LoadFromMemory(file.subspan(*offset), name);
        return container;
    }
    // Reached when the file has no signature at its start and no offset field leads to one.
    throw storage::FormatError("文件“" + name + "”既不是诗词库文件，也不是含有书籍的电子书");
}

} // namespace qmc
