/*
 * Writes one error containing line breaks and then about 5 MB of filler to a log in a temporary
 * directory, and checks the captured text, the rolled files and the first characters of the lines
 * read back.
 */
#include "engine/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace cs {
namespace {

TEST(Log, OneMessageIsOneLineAndTheFileRollsOverAtAMegabyte) {
    std::string tmpl = (fs::temp_directory_path() / "curbside-log-XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    Log::toFile(dir / "curbside.log");
    Log::clearCaptured();
    log().error("database disk image is malformed\nsecond line\r\nthird");
    ASSERT_EQ(Log::captured().size(), 1u);
    // One space replaces one line-break character, so the \r\n pair leaves two spaces before the
    // last word.
    EXPECT_EQ(Log::captured()[0], "database disk image is malformed second line  third");
    const std::string filler(1000, 'x');
    for (int i = 0; i < 5000; ++i) log().info("{} {}\n", i, filler);  // about 5 MB
    Log::toFile({});

    EXPECT_TRUE(fs::exists(dir / "curbside.1.log"));
    EXPECT_TRUE(fs::exists(dir / "curbside.2.log"));
    // Three files of at most 1 MiB hold less than the 5 MB written, so the oldest messages are
    // gone by now.
    EXPECT_FALSE(fs::exists(dir / "curbside.3.log"));
    for (const char* name : {"curbside.log", "curbside.1.log", "curbside.2.log"}) {
        SCOPED_TRACE(name);
        EXPECT_LE(fs::file_size(dir / name), 1024u * 1024u);
        std::ifstream in(dir / name);
        std::string line;
        int lines = 0;
        while (std::getline(in, line)) {
            ++lines;
            ASSERT_EQ(line.rfind("[20", 0), 0u) << "a line that does not start a message: " << line.substr(0, 40);
        }
        EXPECT_GT(lines, 100);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cs
