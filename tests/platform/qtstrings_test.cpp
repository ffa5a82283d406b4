// Conversions between Qt strings and standard strings and paths.
#include "../storage/testsupport.h"
#include "platform/qtstrings.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// U+20000 needs a surrogate pair, so this checks that both directions keep the two units together.
// An empty input gives an empty QString.
TEST(QtStrings, TextRoundTripsThroughUtf16) {
    // A character outside the basic plane is two UTF-16 units both ways.
    const QString text = QStringLiteral("春眠不觉晓 𠀀 abc");
    const std::u16string units = platform::ToU16(text);
    EXPECT_EQ(units, u"春眠不觉晓 𠀀 abc");
    EXPECT_EQ(platform::FromU16(units), text);
    EXPECT_TRUE(platform::FromU16(u"").isEmpty());
}

// ToPath encodes the name as UTF-8, and '/' inside the QString still separates path components.
TEST(QtStrings, PathNamesAreUtf8) {
    const QString name = QStringLiteral("唐诗/静夜思.qm");
    const std::filesystem::path path = platform::ToPath(name);
    EXPECT_TRUE(path.u8string() == u8"唐诗/静夜思.qm");
    EXPECT_TRUE(path.filename().u8string() == u8"静夜思.qm");
    EXPECT_EQ(platform::FromPath(path), name);
}

// A file made by Qt under a non-ASCII name with a space must be the same file std::filesystem sees
// through ToPath. Converting back must match QFileInfo's spelling.
TEST(QtStrings, APathNamesTheFileQtNames) {
    testsupport::TempDir folder;
    const QString name = platform::FromPath(folder.path()) + QStringLiteral("/诗词库 一.txt");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::filesystem::path path = platform::ToPath(name);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(platform::FromPath(path), QFileInfo(name).filePath());
}

// ASCII bytes mean the same in GB18030, so plain text passes through unchanged.
TEST(QtStrings, StoredTextIsGb18030) {
    EXPECT_EQ(platform::FromStored("\xb4\xba\xcf\xfe"), QStringLiteral("春晓"));
    EXPECT_EQ(platform::FromStored("abc"), QStringLiteral("abc"));
}

} // namespace
