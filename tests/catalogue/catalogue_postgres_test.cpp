// A design office's shared catalogue on a PostgreSQL server: each test starts its own server in a
// temporary folder (on a free port of 127.0.0.1, password logins over TCP), loads the shipped
// catalogue source into it, imports through the PostgreSQL ODBC driver, and stops it at the end.
// Run as root, the server programs run as the system's "postgres" user.
#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/cquery.h"
#include "tests/catalogue/odbc_setup.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kSource = std::string(MORVEK_SOURCE_DIR) + "/data/catalogue";
constexpr char kAdmin[] = "morvek_admin";
constexpr char kReader[] = "catalogue_reader";

std::string ShippedCatalogue() {
    const char* bin = std::getenv("MORVEK_BIN");
    return std::string(bin ? bin : "bin") + "/MORVEK.DAX";
}

// The folder of the newest installed server version's programs, or empty.
std::string PostgresBinFolder() {
    glob_t found{};
    std::string folder;
    if (::glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0) {
        std::vector<std::string> paths(found.gl_pathv, found.gl_pathv + found.gl_pathc);
        std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a.substr(std::strlen("/usr/lib/postgresql/"))) <
                   std::stoi(b.substr(std::strlen("/usr/lib/postgresql/")));
        });
        folder = std::filesystem::path(paths.back()).parent_path().string();
    }
    ::globfree(&found);
    return folder;
}

int FreeLocalPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(s);
    return port;
}

std::string RandomWord() {
    std::random_device rd;
    std::string w;
    for (int i = 0; i < 16; ++i)
        w += "abcdefghijkmnpqrstuvwxyz23456789"[rd() % 32];
    return w;
}

class PostgresServer {
public:
    PostgresServer() {
        bin_ = PostgresBinFolder();
        if (bin_.empty())
            throw std::runtime_error("no PostgreSQL server programs (tools/deps.sh installs postgresql)");
        char folder[] = "/tmp/morvek-pg-XXXXXX";
        if (!::mkdtemp(folder))
            throw std::runtime_error("cannot make a temporary folder");
        folder_ = folder;
        if (::geteuid() == 0) {
            // The server refuses to run as root.
            const passwd* pw = ::getpwnam("postgres");
            if (!pw)
                throw std::runtime_error("running as root needs the system user postgres");
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
            if (::chown(folder_.c_str(), uid_, gid_) != 0)
                throw std::runtime_error("cannot hand the temporary folder to postgres");
        }
        data_ = folder_ + "/data";
        run({bin_ + "/initdb", "-D", data_, "-U", kAdmin, "--auth-local=trust", "--auth-host=scram-sha-256",
             "--no-sync", "--locale=C", "--encoding=UTF8"});
        port_ = FreeLocalPort();
        start();
    }
    ~PostgresServer() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Starts the server (again) on its port.
    void start() {
        if (running_)
            return;
        const std::string options =
            "-p " + std::to_string(port_) + " -k " + folder_ + " -c listen_addresses=127.0.0.1 -c fsync=off";
        run({bin_ + "/pg_ctl", "-D", data_, "-l", folder_ + "/server.log", "-w", "-t", "60", "-o", options,
             "start"});
        running_ = true;
    }
    void stop() {
        if (running_)
            run({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "stop"}, true);
        running_ = false;
    }

    // The shipped source as the four tables (names folded to lower case, as unquoted names are
    // in queries), readable by a login with the password.
    void loadCatalogue(const std::string& password) {
        std::string script = "CREATE ROLE " + std::string(kReader) + " LOGIN PASSWORD '" + password + "';\n";
        for (int type = 0; type < kTypeCount; ++type) {
            std::string table = SourceTableName(type);
            std::transform(table.begin(), table.end(), table.begin(), ::tolower);
            script += "CREATE TABLE " + table + " (id integer PRIMARY KEY, series text, model text";
            for (const SeriesValue& v : SeriesValues(type))
                script += std::string(", ") + v.name + (v.isInteger ? " integer" : " double precision");
            const std::string csv = folder_ + "/" + SourceFileName(type);
            std::filesystem::copy_file(kSource + "/" + SourceFileName(type), csv);
            script += ");\n\\copy " + table + " FROM '" + csv + "' WITH (FORMAT csv, HEADER true)\n";
        }
        script += "GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + std::string(kReader) + ";\n";
        std::ofstream(folder_ + "/load.sql") << script;
        run({bin_ + "/psql", "-X", "-q", "-h", folder_, "-p", std::to_string(port_), "-U", kAdmin, "-d",
             "postgres", "-v", "ON_ERROR_STOP=1", "-f", folder_ + "/load.sql"});
    }

    std::string odbcSource(const std::string& name) const {
        return "[" + name +
               "]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" + std::to_string(port_) +
               "\nDatabase=postgres\n\n";
    }

private:
    // Runs a server program (as postgres when we are root), its output into the folder's log.
    bool run(const std::vector<std::string>& args, bool mayFail = false) {
        const std::string log = folder_ + "/programs.log";
        pid_t pid = ::fork();
        if (pid == 0) {
            if (uid_ != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
                ::_exit(126);
            int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::setenv("LC_ALL", "C", 1);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = -1;
        ::waitpid(pid, &status, 0);
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok && !mayFail) {
            throw std::runtime_error(args[0] + " failed:\n" + mvk::test::TempFolder::readFile(log) +
                                     mvk::test::TempFolder::readFile(folder_ + "/server.log"));
        }
        return ok;
    }

    std::string bin_, folder_, data_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    int port_ = 0;
    bool running_ = false;
};

// One server per test process, with the catalogue loaded and the data source configured
// before the first ODBC call (the driver manager reads odbc.ini once); stopped at exit.
struct Office {
    static Office& get() {
        static Office instance;
        return instance;
    }
    Office() : password("Pw-" + RandomWord()) {
        server.loadCatalogue(password);
        odbc.useDataSources(server.odbcSource("OFFICE_CATALOGUE"));
    }
    PostgresServer server;
    mvk::test::PrivateOdbc odbc;
    std::string password;
};

class PostgresCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        Office& office = Office::get();
        office.server.start();
        server_ = &office.server;
        password_ = office.password;
    }
    // The settings file beside the add-in names the server's data source and login.
    void writeSettings(const std::string& password) {
        dir_.write("MORVEK.INI", "[DATA SOURCE]\nName=OFFICE_CATALOGUE\nUser=" + std::string(kReader) +
                                     "\nPassword=" + password + "\n");
    }
    SeriesList shipped() {
        ZTKazGlobal g;
        SeriesList records;
        EXPECT_TRUE(ReadCatalogueFile(ShippedCatalogue(), g, records).ok());
        return records;
    }

    mvk::test::TempFolder dir_;
    PostgresServer* server_ = nullptr;
    std::string password_;
};

TEST_F(PostgresCatalogue, ImportThroughThePostgresDriverGivesTheSameCatalogue) {
    mvk::test::ScriptedFrontEnd fe;
    writeSettings(password_);
    ZTKazGlobal global;
    global.moduleFolder = dir_.folder();
    ImportCatalogue(global);
    mvk::test::ExpectSameCatalogue(global.seriesList, shipped());
    EXPECT_EQ(fe.output(), "\n116 catalogue records imported from the data source OFFICE_CATALOGUE.");
}

TEST_F(PostgresCatalogue, AWrongPasswordIsRefusedAndNeverShown) {
    mvk::test::ScriptedFrontEnd fe;
    const std::string wrong = "Wrong-" + RandomWord();
    writeSettings(wrong);
    ZTKazGlobal global;
    global.moduleFolder = dir_.folder();
    ImportCatalogue(global);
    EXPECT_TRUE(global.seriesList.empty());
    EXPECT_NE(fe.output().find("\nSQLSTATE:08001, 진단정보:"), std::string::npos) << fe.output();
    EXPECT_NE(fe.output().find("password authentication failed"), std::string::npos) << fe.output();
    EXPECT_EQ(fe.output().find(wrong), std::string::npos) << fe.output();
    EXPECT_EQ(fe.output().find(password_), std::string::npos) << fe.output();
}

TEST_F(PostgresCatalogue, AServerGoneBetweenQueriesLeavesTheRestOut) {
    mvk::test::ScriptedFrontEnd fe;
    CatalogueDataSource source;
    source.name = "OFFICE_CATALOGUE";
    source.user = kReader;
    source.password = password_;
    SeriesList imported;
    CatalogueImportResult result = ImportCatalogueFrom(source, imported, [&](int type) {
        if (type == kTypeHC)
            server_->stop();
    });
    EXPECT_TRUE(result.connected);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(result.tablesImported, 1);
    ASSERT_EQ(result.problems.size(), 3u);
    EXPECT_EQ(result.problems[0], "JC_DATA: the query failed; the table is left out");
    EXPECT_EQ(imported.size(), 20u);
    EXPECT_NE(fe.output().find("\nSQLSTATE:"), std::string::npos) << fe.output();
    server_->start();  // for the tests that follow in this process
}

}  // namespace
