// Saving never loses the previous library file: a write that fails, for any
// reason and at any point, leaves the old file as it was.
#include "storage/container.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "testsupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using storage::Container;
using storage::ContainerItem;
using storage::Lines;
using testsupport::Bytes;

namespace {

// All corpus lines go into one uncompressed item, large enough that writing it passes the
// 4096-byte limits used below.
Container bigLibrary() {
    Container list;
    const Lines lines = storage::SplitLines(testsupport::corpusGb18030());
    list.Add(ContainerItem("5", false, lines)); // uncompressed: several hundred KB
    return list;
}

// Names are sorted so the comparison does not depend on directory iteration order. This makes
// leftover temporary files easy to spot.
std::vector<std::string> folderEntries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. SIGXFSZ is ignored, so by POSIX rules a write past the limit
    // fails with an error instead of killing the process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limit and the previous SIGXFSZ handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int);
};

class SaveFailure : public ::testing::Test {
protected:
    // Saves a small compressed library and keeps its exact bytes. expectOriginalIntact checks
    // those bytes and that the file still loads equal.
    void SetUp() override {
        m_original.Add(ContainerItem("5", true, Lines{"old"}));
        m_original.SaveToFile(m_path);
        m_originalBytes = storage::ReadFileBytes(m_path);
    }
    void expectOriginalIntact() {
        EXPECT_EQ(storage::ReadFileBytes(m_path), m_originalBytes);
        Container back;
        back.LoadFromFile(m_path);
        EXPECT_EQ(back, m_original);
    }
    testsupport::TempDir m_dir;
    // m_dir is declared before m_path, so it is already built when m_path is initialised from it.
    std::filesystem::path m_path = m_dir / "诗词.qmc";
    Container m_original;
    Bytes m_originalBytes;
};

TEST_F(SaveFailure, FullDiskLeavesTheOldFileAndNoDebris) {
    const Container big = bigLibrary();
    {
        FileSizeLimit limit(4096);
        EXPECT_THROW(big.SaveToFile(m_path), storage::IoError);
    }
    expectOriginalIntact();
    // Only the original name remains, so no temporary file was left behind.
    EXPECT_EQ(folderEntries(m_dir.path()), std::vector<std::string>{"诗词.qmc"});
}

TEST_F(SaveFailure, ProcessKilledMidWriteLeavesTheOldFile) {
    const Container big = bigLibrary();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child, SIGXFSZ has its default action, which terminates the process mid-write with no
    // cleanup. _exit(0) is only reached if the save did not die, and the parent's WIFSIGNALED
    // check then fails.
    if (child == 0) {
        // Killed by SIGXFSZ once the write passes 4 KB.
        rlimit limit{4096, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        try {
            big.SaveToFile(m_path);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was expected to die mid-write";
    expectOriginalIntact();
}

TEST_F(SaveFailure, UnwritableTargetsAreReportedNamingTheFile) {
    // The parent folder is missing, the target is a directory, and the parent is a regular file.
    const std::filesystem::path cases[] = {
        m_dir / "no-such-folder" / "x.qmc",
        m_dir.path(), // a folder where the file should be
        m_path / "inside-a-file.qmc",
    };
    for (const auto& target : cases) {
        SCOPED_TRACE(target.string());
        try {
            m_original.SaveToFile(target);
            ADD_FAILURE() << "save succeeded";
        } catch (const storage::IoError& e) {
            EXPECT_NE(std::string(e.what()).find(target.filename().string()), std::string::npos)
                << e.what();
        }
    }
    expectOriginalIntact();
}

TEST_F(SaveFailure, ReplacedFileKeepsItsPermissions) {
    // The mode is set to 0640 before saving; the file that replaces the original must carry that
    // mode over.
    ASSERT_EQ(chmod(m_path.c_str(), 0640), 0);
    bigLibrary().SaveToFile(m_path);
    struct stat info {};
    ASSERT_EQ(stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(FileIo, CreateNewFileNeverReplacesOrFollowsWhatIsThere) {
    testsupport::TempDir dir;
    // CreateNewFile writes a file only where nothing exists yet.
    storage::CreateNewFile(dir / "new.ku", Bytes{1, 2, 3});
    EXPECT_EQ(storage::ReadFileBytes(dir / "new.ku"), (Bytes{1, 2, 3}));

    storage::WriteFileAtomically(dir / "mine.ku", Bytes{9});
    std::filesystem::create_directory(dir / "folder.ku");
    std::filesystem::create_symlink(dir / "target", dir / "dangling.ku");
    // An existing file, a directory, a dangling symlink and the file just created are all refused,
    // and none of them changes.
    for (const char* name : {"mine.ku", "folder.ku", "dangling.ku", "new.ku"}) {
        EXPECT_THROW(storage::CreateNewFile(dir / name, Bytes{7, 7}), storage::IoError) << name;
    }
    EXPECT_EQ(storage::ReadFileBytes(dir / "mine.ku"), Bytes{9});
    EXPECT_EQ(storage::ReadFileBytes(dir / "new.ku"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir / "target")); // the link was not followed
    // A missing parent folder is refused rather than created.
    EXPECT_THROW(storage::CreateNewFile(dir / "no-folder" / "x.ku", Bytes{1}), storage::IoError);
}

} // namespace
