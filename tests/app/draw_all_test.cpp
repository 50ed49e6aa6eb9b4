// `morvek draw --all DIR`: every record of the catalogue in its three views, each file the same
// drawing `morvek draw SPEC --view V` writes; only a summary when standard output is not a
// terminal, a progress bar when it is; the failures listed with exit status 1.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

// MORVEK_BIN points the tests at a build elsewhere; without it ../bin is taken relative to the
// working folder.
std::string bin() {
    const char* b = std::getenv("MORVEK_BIN");
    return b ? std::string(b) : std::string("../bin");
}

// The order codes of the installed catalogue ("HC16C"), as `catalogue list` gives them.
std::vector<std::string> orderCodes() {
    // The CSV listing is the reference for what the catalogue holds, so counts below follow the
    // installed catalogue rather than a fixed number.
    auto r = mvk::test::runCommandApart(bin() + "/morvek catalogue list --csv");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    std::vector<std::string> codes;
    std::istringstream lines(r.output);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line))
        codes.push_back(line.substr(0, line.find(',')));
    return codes;
}

std::size_t catalogueRecordCount() {
    return orderCodes().size();
}

// Only the folder's own entries, not recursive; directories count too, which the failure tests
// rely on.
std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(DrawAll, EveryRecordInThreeViewsEachAsMorvekDrawWritesItWithOnlyASummary) {
    mvk::test::TempFolder folder;
    const std::string dir = folder.file("all");
    auto r = mvk::test::runCommandApart(bin() + "/morvek draw --all " + dir + " --option no-group");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::size_t records = catalogueRecordCount();
    ASSERT_GT(records, 50u);
    // Three views per record, so the summary counts 3 × records drawings.
    EXPECT_EQ(r.output, "Saved " + std::to_string(3 * records) + " drawings in " + dir + ".\n");
    EXPECT_EQ(r.errors, "") << "nothing but the summary when nothing failed";
    const std::set<std::string> names = filesIn(dir);
    EXPECT_EQ(names.size(), 3 * records);
    // Each record three times: its order code with its bores, then the view.
    for (const std::string& code : orderCodes()) {
        for (const char* view : {"-front.dxf", "-left.dxf", "-right.dxf"}) {
            int found = 0;
            for (const std::string& name : names)
                found += name.starts_with(code) &&
                         std::isdigit(static_cast<unsigned char>(name[code.size()])) && name.ends_with(view);
            EXPECT_EQ(found, 1) << code << view;
        }
    }
    // The same drawing one `morvek draw` writes, with the same options.
    for (const char* view : {"front", "left", "right"}) {
        const std::string one = folder.file(std::string("one-") + view + ".dxf");
        // Same --option in both runs, so a byte-for-byte match shows --all writes exactly what a
        // single draw does.
        auto single = mvk::test::runCommand(bin() + "/morvek draw HC16C3-3 --option no-group --view " + view +
                                            " -o " + one);
        ASSERT_EQ(single.exitCode, 0) << single.output;
        EXPECT_TRUE(mvk::test::TempFolder::readFile(one) ==
                    mvk::test::TempFolder::readFile(dir + "/HC16C3-3-" + view + ".dxf"))
            << view;
    }
}

TEST(DrawAll, TheFailuresAreListedTheRestIsSavedAndTheExitStatusIsOne) {
    mvk::test::TempFolder folder;
    const std::string dir = folder.file("svg");
    // A folder where one picture would go: that one cannot be saved.
    std::filesystem::create_directories(dir + "/HC16C3-3-left.svg");
    auto r = mvk::test::runCommandApart(bin() + "/morvek draw --all " + dir + " --format SVG");
    EXPECT_EQ(r.exitCode, 1);
    const std::size_t total = 3 * catalogueRecordCount();
    EXPECT_EQ(r.output, "Saved " + std::to_string(total - 1) + " of " + std::to_string(total) +
                            " drawings in " + dir + "; 1 failed.\n");
    EXPECT_EQ(mvk::test::countOf(r.errors, "morvek: error: "), 1) << r.errors;
    EXPECT_NE(r.errors.find("morvek: error: HC16C3-3-left: "), std::string::npos) << r.errors;
    // total − 1 pictures plus the planted directory make total entries.
    EXPECT_EQ(filesIn(dir).size(), total) << "every other picture, and the folder that was there";
    EXPECT_NE(mvk::test::TempFolder::readFile(dir + "/HC16C3-3-front.svg").find("<svg"), std::string::npos);
}

// Records the catalogue left out at load are drawings --all cannot make: they are listed as
// failures, and the exit status says the catalogue was not drawn whole.
TEST(DrawAll, RecordsTheCatalogueLeftOutAreListedAndFailTheRun) {
    mvk::test::TempFolder folder;
    namespace fs = std::filesystem;
    // The program and its support files are copied so that it reads the edited MORVEK.DAX beside
    // the copy rather than the shipped one.
    for (const char* file : {"morvek", "libmorvek_platform.so", "ZTMorvek.so", "MORVEK.INI", "acadiso.lin"})
        fs::copy_file(bin() + "/" + file, folder.file(file));
    // Execute permission is added explicitly so the copy can be run.
    fs::permissions(folder.file("morvek"), fs::perms::owner_exec, fs::perm_options::add);
    // The shipped catalogue with the style of its first record (HC16C) made 99.
    std::string dax = mvk::test::TempFolder::readFile(bin() + "/MORVEK.DAX");
    // Checks the five bytes at offset 8 before replacing them, so a changed shipped catalogue
    // fails here rather than producing an unrelated edit; the six bytes written make the file one
    // byte longer.
    ASSERT_EQ(dax.substr(8, 5), std::string("\x01\0\0\0"
                                            "2",
                                            5));
    dax.replace(8, 5,
                std::string("\x02\0\0\0"
                            "99",
                            6));
    folder.write("MORVEK.DAX", dax);
    const std::string dir = folder.file("out");
    auto r = mvk::test::runCommandApart(folder.file("morvek") + " draw --all " + dir + " --format svg");
    EXPECT_EQ(r.exitCode, 1) << r.output << r.errors;
    // The left-out record contributes none of its three views; catalogueRecordCount still reads
    // the shipped catalogue under bin().
    const std::size_t total = 3 * (catalogueRecordCount() - 1);
    EXPECT_EQ(r.output, "Saved " + std::to_string(total) + " drawings in " + dir +
                            "; the catalogue left records out.\n");
    EXPECT_NE(r.errors.find("morvek: error: the catalogue: " + folder.file("MORVEK.DAX") +
                            ": record 1 (HC16?): hubStyle: must be 0 to 8"),
              std::string::npos)
        << r.errors;
    EXPECT_EQ(filesIn(dir).size(), total);
}

TEST(DrawAll, WrongCommandLinesAndFoldersAreRefusedBeforeAnythingIsDrawn) {
    mvk::test::TempFolder folder;
    folder.write("file", "x");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"--all", 2, "--all needs a folder"},
        {"--all " + folder.file("a") + " HC16C3-3", 2, "no spec code goes with it"},
        {"--all " + folder.file("a") + " -o x.dxf", 2, "-o does not go with it"},
        {"--all " + folder.file("a") + " --view left", 2, "--view does not go with it"},
        {"--all " + folder.file("a") + " --format bmp", 2, "--format takes dxf, svg, png or pdf"},
        {"HC16C3-3 --format svg", 2, "--format goes with --all"},
        {"HC16C3-3 --jobs 2", 2, "--jobs goes with --all"},
        {"--all " + folder.file("a") + " --jobs 0", 2, "--jobs needs a number of processes from 1 to 256"},
        {"--all " + folder.file("a") + " --jobs many", 2, "--jobs needs a number"},
        {"--all " + folder.file("file"), 1, folder.file("file") + " is not a folder"},
        {"--all " + folder.file("no/such"), 1, "can't make the folder " + folder.file("no/such")},
    };
    for (const Case& c : cases) {
        auto r = mvk::test::runCommandApart(bin() + "/morvek draw " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.args << "\n" << r.errors;
        EXPECT_EQ(r.output, "") << c.args;
    }
    // Although most cases name folder "a", a refused run must not create it.
    EXPECT_FALSE(folder.exists("a")) << "a refused command line makes no folder";
}

// The drawings are shared out among processes: several write what one writes, and failures in
// different processes' shares are listed in the catalogue's order.
TEST(DrawAll, ProcessesDrawWhatOneDrawsAndListFailuresInTheCataloguesOrder) {
    mvk::test::TempFolder folder;
    const std::string one = folder.file("one"), three = folder.file("three");
    // A single-process run is the reference the three-process run is compared against.
    auto r = mvk::test::runCommandApart(bin() + "/morvek draw --all " + one + " --format svg --jobs 1");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // Jobs 0, 1 and 2 go to three different processes.
    for (const char* view : {"right", "front"})
        std::filesystem::create_directories(three + "/HC16C3-3-" + view + ".svg");
    r = mvk::test::runCommandApart(bin() + "/morvek draw --all " + three + " --format svg --jobs 3");
    EXPECT_EQ(r.exitCode, 1);
    const std::size_t front = r.errors.find("morvek: error: HC16C3-3-front: ");
    const std::size_t right = r.errors.find("morvek: error: HC16C3-3-right: ");
    EXPECT_NE(front, std::string::npos) << r.errors;
    EXPECT_NE(right, std::string::npos) << r.errors;
    // Front precedes right in the catalogue's order, so its error must be listed first whatever
    // process finished first.
    EXPECT_LT(front, right) << r.errors;
    for (const std::string& name : filesIn(one)) {
        // Front and right of HC16C3-3 are directories in the three-process folder, so only the
        // left view of that record is compared.
        if (name.starts_with("HC16C3-3-f") || name.starts_with("HC16C3-3-r"))
            continue;
        EXPECT_TRUE(mvk::test::TempFolder::readFile(one + "/" + name) ==
                    mvk::test::TempFolder::readFile(three + "/" + name))
            << name;
    }
    // Equal entry counts: the two blocking directories stand where the two missing pictures would
    // be.
    EXPECT_EQ(filesIn(one).size(), filesIn(three).size());
}

TEST(DrawAll, ATerminalSeesAProgressBarThatEndsCleared) {
    mvk::test::TempFolder folder;
    const std::string dir = folder.file("bar");
    int fd = -1;
    // forkpty gives the child a pseudo-terminal as its standard output, so morvek sees a terminal
    // and draws its bar.
    const pid_t pid = forkpty(&fd, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string exe = bin() + "/morvek";
        execl(exe.c_str(), exe.c_str(), "draw", "--all", dir.c_str(), "--format", "svg",
              static_cast<char*>(nullptr));
        // Reached only if execl failed; _exit ends the child without running the test process's
        // exit handlers.
        _exit(127);
    }
    std::string screen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // A 200 ms poll lets the loop check the 120-second deadline even while the program writes
        // nothing.
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        // Once the child closes the terminal, read returns 0 or fails, ending the loop.
        if (n <= 0)
            break;  // the program ended and closed the terminal
        screen.append(buf, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
    const std::string total = std::to_string(3 * catalogueRecordCount());
    // The empty bar is 30 dots at 0 of 3 × records and names a first drawing starting with HC.
    EXPECT_NE(screen.find("\r[" + std::string(30, '.') + "] 0/" + total + " HC"), std::string::npos)
        << "the bar starts empty, naming the first drawing";
    EXPECT_NE(screen.find("\r[" + std::string(30, '#') + "] " + total + "/" + total), std::string::npos)
        << "and ends full";
    // \r returns to the line start and \033[K clears it, so the summary overwrites the bar.
    EXPECT_NE(screen.find("\r\033[KSaved " + total + " drawings in " + dir + "."), std::string::npos)
        << "the summary replaces the bar";
}

}  // namespace
