#include "platform/settings.h"

#include "platform/paths.h"
#include "storage/casepath.h"
#include "storage/errors.h"

#include <stdexcept>
#include <system_error>

namespace platform {

SettingsFile::SettingsFile(std::filesystem::path collectionRoot)
    : m_root(std::move(collectionRoot)) {}

std::filesystem::path SettingsFile::path() const {
    return storage::ResolvePath(m_root, kSettingsFile);
}

bool SettingsFile::EnsureFolder() const {
    // Both levels: a collection root that has no "QMSystem" yet (a new, empty
    // collection) would otherwise never keep its settings.
    const std::filesystem::path folder = storage::ResolvePath(m_root, kSystemFolder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

storage::IniFile SettingsFile::Load() const {
    return storage::IniFile::Load(path());
}

void SettingsFile::Save(const storage::IniFile& copy) const {
    copy.Save(path());
}

std::string SettingsFile::SettingsAccess(std::string_view mode, std::string_view section,
                                         std::string_view key, std::string_view value) const {
    if (mode != "w" && mode != "d" && mode != "r") {
        throw std::invalid_argument("SettingsAccess: unknown mode " + std::string(mode));
    }
    EnsureFolder();
    storage::IniFile file;
    try {
        file = Load();
    } catch (const storage::IoError&) {
        return {};
    }
    if (mode == "r") {
        return std::string(storage::TrimBlanks(file.ReadString(section, key)));
    }
    const std::string before = file.Serialize();
    if (mode == "w") {
        file.Write(section, key, value);
    } else {
        file.DeleteKey(section, key);
    }
    if (file.Serialize() != before) {
        try {
            Save(file);
        } catch (const storage::IoError&) {
            // A settings folder that cannot be written loses the change; the
            // program goes on with the value it already uses.
        }
    }
    return {};
}

} // namespace platform
