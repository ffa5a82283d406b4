// The libraries of the benchmarks: made of the real poems of tests/data
// (QM_TEST_DATA), about 240 compressed bytes per entry like the imported
// ones, or a real library file named by QUILLMERE_BENCH_LIBRARY.
#pragma once

#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "tests/workbench/collectionbuilder.h"

#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace benchsupport {

/// `count` entries cut from the poems of tests/data: title, body, and a note
/// of three lines (author, dynasty, tags) as the imported libraries have.
inline std::vector<collectionbuilder::Entry> PoemEntries(std::size_t count) {
    const std::vector<std::uint8_t> bytes =
        storage::ReadFileBytes(std::filesystem::path(QM_TEST_DATA) / "tangshi300.txt");
    const QStringList blocks =
        QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
            .split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    std::vector<collectionbuilder::Entry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        QStringList lines = blocks[qsizetype(i % std::size_t(blocks.size()))].split(u'\n');
        const QString title = lines.takeFirst() + QString::number(i / std::size_t(blocks.size()));
        const QString author = lines.isEmpty() ? QString() : lines.takeFirst();
        entries.push_back({title.toStdString(), lines.join(u'\n').toStdString(),
                           ("作者：" + author + "\n朝代：唐\n标签：唐诗三百首").toStdString()});
    }
    return entries;
}

/// The library file QUILLMERE_BENCH_LIBRARY names, in the current layout, or
/// else 21,000 entries made of the poems of tests/data.
inline storage::Container LargeLibrary() {
    storage::Container library;
    if (const char* real = std::getenv("QUILLMERE_BENCH_LIBRARY"); real && *real) {
        library.LoadFromFile(real);
        storage::UpgradeLayout(library);
    } else {
        library = collectionbuilder::MakeLibrary(PoemEntries(21000), "唐诗三百首");
    }
    return library;
}

} // namespace benchsupport
