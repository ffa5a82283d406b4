// Reading back an EPUB in the tests: its entries in archive order, with the
// compression method of each, through libzip; and a well-formedness check of
// XML through Qt's stream reader.
#pragma once

#include <QString>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>
#include <zip.h>

namespace epubarchive {

struct Entry {
    std::string name;
    std::string data;
    bool stored = false; ///< compression method "store"
};

/// Every entry of the archive at `path`, in the order of its directory.
inline std::vector<Entry> ReadArchive(const std::filesystem::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        throw std::runtime_error("not a zip archive: " + path.string());
    }
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        Entry entry{st.name, std::string(st.size, '\0'), st.comp_method == ZIP_CM_STORE};
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, entry.data.data(), st.size) : -1;
        if (file) {
            zip_fclose(file);
        }
        if (read != zip_int64_t(st.size)) {
            zip_discard(archive);
            throw std::runtime_error("cannot read " + entry.name);
        }
        entries.push_back(std::move(entry));
    }
    zip_discard(archive);
    return entries;
}

inline std::map<std::string, std::string> ByName(const std::vector<Entry>& entries) {
    std::map<std::string, std::string> byName;
    for (const Entry& entry : entries) {
        byName[entry.name] = entry.data;
    }
    return byName;
}

/// Empty when `xml` is well-formed XML, else the parser's complaint.
inline std::string XmlError(const std::string& xml) {
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), qsizetype(xml.size())));
    while (!reader.atEnd()) {
        reader.readNext();
    }
    if (reader.hasError()) {
        return reader.errorString().toStdString() + " at line " +
               std::to_string(reader.lineNumber());
    }
    return {};
}

/// The text of every element named `name`, in document order.
inline std::vector<std::string> ElementTexts(const std::string& xml, const QString& name) {
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), qsizetype(xml.size())));
    std::vector<std::string> texts;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name) {
            texts.push_back(
                reader.readElementText(QXmlStreamReader::IncludeChildElements).toStdString());
        }
    }
    return texts;
}

/// The value of attribute `attribute` of every element named `name`.
inline std::vector<std::string> Attributes(const std::string& xml, const QString& name,
                                           const QString& attribute) {
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), qsizetype(xml.size())));
    std::vector<std::string> values;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name &&
            reader.attributes().hasAttribute(attribute)) {
            values.push_back(reader.attributes().value(attribute).toString().toStdString());
        }
    }
    return values;
}

} // namespace epubarchive
