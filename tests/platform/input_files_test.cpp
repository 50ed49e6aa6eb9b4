// Files the platform reads: anything in a file's place that is no regular file (a named pipe
// above all, whose open would wait for a writer) is refused at once with a message naming it,
// and a file beyond its reader's bound is refused by its size before a byte of it is read.
// Each read runs in a child process with a time limit, so that a reader that waits fails the
// test instead of hanging it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/db/database.h"
#include "platform/db/linetype_file.h"
#include "platform/ed/frontend.h"
#include "platform/rx/application.h"
#include "platform/ui/help.h"
#include "platform/ui/menus.h"
#include "platform/ui/slide_file.h"
#include "platform/win/private_profile.h"
#include "platform/win/registry.h"
#include "platform/win/whole_file.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

using mvk::test::TempFolder;

// What `read` returns, computed in a child process; nothing when it did not finish within the
// time limit (the child is then killed).
std::optional<std::string> readInChild(const std::function<std::string()>& read,
                                       std::chrono::seconds limit = std::chrono::seconds(10)) {
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string out = read();
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    bool finished = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!finished) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            finished = true;
        else
            out.append(buf, static_cast<std::size_t>(n));
    }
    if (!finished)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(fds[0]);
    return finished ? std::optional<std::string>(out) : std::nullopt;
}

std::string namedPipe(const TempFolder& folder, const std::string& name) {
    const std::string path = folder.file(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

TEST(InputFiles, ANamedPipeInAFilesPlaceIsRefusedAtOnceByEveryReader) {
    TempFolder folder;
    struct Case {
        const char* name;  // the pipe's name, in the file's place
        std::function<std::string(const std::string&)> read;
    };
    const Case cases[] = {
        {"whole.bin", [](const std::string& p) { return mvk::readWholeFile(p, 1 << 20).error; }},
        {"drawing.dxf",
         [](const std::string& p) {
             std::string error;
             AcDbDatabase::readDxf(p.c_str(), error);
             return error;
         }},
        {"acadiso.lin",
         [](const std::string& p) {
             mvk::db::LinetypeDefinition def;
             std::string problem;
             mvk::db::readLinetypeDefinition(p, "CENTER", def, problem);
             return problem;
         }},
        {"MORVEK.SLB", [](const std::string& p) { return mvk::slide::FileSource(p).error(); }},
        {"MORVEK.chm",
         [](const std::string& p) {
             std::string error;
             mvk::ui::readHelpTopic(p, "/CONTENTS/about.htm", error);
             return error;
         }},
        {"MORVEK.MNS",
         [](const std::string& p) {
             std::string error;
             mvk::ui::readMenuSource(p, error);
             return error;
         }},
        {"MAKER.INI",
         [](const std::string& p) {
             char value[64] = "";
             GetPrivateProfileStringA("Maker", "Company", "", value, sizeof value, p.c_str());
             return mvk::privateProfileLastError();
         }},
        {"plugin.so",
         [](const std::string& p) {
             mvk::test::ScriptedFrontEnd frontEnd;
             acrxDynamicLinker->loadApp(p);
             return frontEnd.output();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pipe = namedPipe(folder, c.name);
        std::optional<std::string> said = readInChild([&] { return c.read(pipe); });
        ASSERT_TRUE(said) << "the reader waits on the named pipe";
        EXPECT_NE(said->find(pipe + " is not a regular file (a named pipe)"), std::string::npos) << *said;
    }
}

// The user's registry has no one to tell: it reads as empty, and is not replaced by a write.
TEST(InputFiles, ARegistryThatIsANamedPipeIsNeitherWaitedOnNorReplaced) {
    TempFolder folder;
    ASSERT_EQ(::mkdir(folder.file("morvek").c_str(), 0700), 0);
    const std::string pipe = namedPipe(folder, "morvek/registry");
    std::optional<std::string> said = readInChild([&] {
        ::setenv("XDG_CONFIG_HOME", folder.folder().c_str(), 1);
        mvk::win::UserRegistry& registry = mvk::win::UserRegistry::instance();
        return std::string(registry.setString("Software\\Test", "name", "value") ? "written" : "refused");
    });
    ASSERT_TRUE(said) << "the registry waits on the named pipe";
    EXPECT_EQ(*said, "refused");
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A file is read whole up to its bound and refused a byte beyond it, whatever its size says: an
// empty file reads empty, and one that says it is empty while it has text (the kernel's files,
// or a file that grew since) is read to its end.
TEST(InputFiles, AFileIsReadWholeUpToItsBoundWhateverItsSizeSays) {
    TempFolder folder;
    const std::string path = folder.file("text.txt");
    const std::string text(40000, 'x');
    struct Case {
        std::size_t length, bound;
        bool read;
    } cases[] = {{0, 10, true}, {40000, 40000, true}, {40000, 39999, false}, {40000, 1u << 20, true}};
    for (const Case& c : cases) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text.substr(0, c.length);
        }
        const mvk::WholeFile file = mvk::readWholeFile(path, c.bound);
        EXPECT_EQ(file.status, c.read ? mvk::WholeFile::Status::Read : mvk::WholeFile::Status::TooLarge)
            << c.length << " of " << c.bound;
        EXPECT_EQ(file.bytes, c.read ? text.substr(0, c.length) : std::string())
            << c.length << " of " << c.bound;
    }
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/status", &st), 0);
    ASSERT_EQ(st.st_size, 0);
    const mvk::WholeFile status = mvk::readWholeFile("/proc/self/status", 1u << 20);
    EXPECT_EQ(status.status, mvk::WholeFile::Status::Read);
    EXPECT_NE(status.bytes.find("Name:"), std::string::npos);
    EXPECT_EQ(status.bytes.find('\0'), std::string::npos) << "nothing but what was read";
    EXPECT_EQ(mvk::readWholeFile("/proc/self/status", 8).status, mvk::WholeFile::Status::TooLarge);
}

// A file far beyond the bound is refused by its size: the 2 GiB (sparse) file is not read, so
// the process's largest resident size stays far below the 1 GiB a read up to the bound took.
TEST(InputFiles, AFileBeyondTheBoundIsRefusedWithoutReadingIt) {
    TempFolder folder;
    const std::string big = folder.file("big.dxf");
    {
        const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
        ::close(fd);
    }
    std::optional<std::string> said = readInChild([&] {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        mvk::WholeFile file = mvk::readWholeFile(big, std::size_t{1} << 30);
        std::string dxfError;
        AcDbDatabase::readDxf(big.c_str(), dxfError);
        ::getrusage(RUSAGE_SELF, &after);
        const long grownKiB = after.ru_maxrss - before.ru_maxrss;
        return std::to_string(file.status == mvk::WholeFile::Status::TooLarge) + " " + file.error + "\n" +
               dxfError + "\n" + (grownKiB < 64 * 1024 ? "small" : std::to_string(grownKiB) + " KiB");
    });
    ASSERT_TRUE(said);
    EXPECT_EQ(*said, "1 " + big + " is larger than 1073741824 bytes\nthe file is larger than 1 GiB\nsmall");
}

}  // namespace
