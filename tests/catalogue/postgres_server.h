// A PostgreSQL server of our own for the tests and benchmarks: started in a temporary folder on
// a free port of 127.0.0.1 (password logins over TCP), the shipped catalogue source loaded into
// it, stopped and removed at the end. Run as root, the server programs run as the system's
// "postgres" user, since the server refuses to run as root.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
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
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/catalogue_source.h"
#include "catalogue/kaz_series.h"

namespace mvk::test {

// Holds the shipped CSV files. loadCatalogue copies one per table into the server's folder.
inline const std::string kCatalogueSource = std::string(MORVEK_SOURCE_DIR) + "/data/catalogue";
inline constexpr char kAdmin[] = "morvek_admin";
inline constexpr char kReader[] = "catalogue_reader";

// The folder of the newest installed server version's programs, or empty.
inline std::string PostgresBinFolder() {
    glob_t found{};
    std::string folder;
    // glob matches initdb in each installed version folder. A non-zero return, including no match,
    // leaves the result empty.
    if (::glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0) {
        std::vector<std::string> paths(found.gl_pathv, found.gl_pathv + found.gl_pathc);
        std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
            // Sorts by the number parsed after the prefix, where stoi stops at the next '/'.
            // Version 9 therefore sorts before 16, which a plain string compare would reverse.
            return std::stoi(a.substr(std::strlen("/usr/lib/postgresql/"))) <
                   std::stoi(b.substr(std::strlen("/usr/lib/postgresql/")));
        });
        // After the sort, the last path is the highest version. parent_path drops "/initdb" to
        // leave the bin folder.
        folder = std::filesystem::path(paths.back()).parent_path().string();
    }
    ::globfree(&found);
    return folder;
}

// Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back. The
// function returns 0 if either call fails.
inline int FreeLocalPort() {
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

// Draws 16 characters from a 32-character alphabet. Since 32 is a power of two, rd() % 32 favours
// none of them.
inline std::string RandomWord() {
    std::random_device rd;
    std::string w;
    for (int i = 0; i < 16; ++i)
        w += "abcdefghijkmnpqrstuvwxyz23456789"[rd() % 32];
    return w;
}

class PostgresServer {
public:
    // The steps must run in this order. The folder must exist, and be handed to postgres when we
    // are root, before initdb writes into it. initdb must finish before start can use the data
    // folder.
    PostgresServer() {
        bin_ = PostgresBinFolder();
        if (bin_.empty())
            throw std::runtime_error("no PostgreSQL server programs (tools/deps.sh installs postgresql)");
        // mkdtemp replaces the XXXXXX in place, so the name must be a writable array.
        char folder[] = "/tmp/morvek-pg-XXXXXX";
        if (!::mkdtemp(folder))
            throw std::runtime_error("cannot make a temporary folder");
        folder_ = folder;
        if (::geteuid() == 0) {
            // The server refuses to run as root.
            const passwd* pw = ::getpwnam("postgres");
            if (!pw)
                throw std::runtime_error("running as root needs the system user postgres");
            // uid_ stays 0 when we are not root, and run() treats 0 as "do not switch user".
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
            if (::chown(folder_.c_str(), uid_, gid_) != 0)
                throw std::runtime_error("cannot hand the temporary folder to postgres");
        }
        data_ = folder_ + "/data";
        // The admin login gets trust on the Unix socket and SCRAM passwords over TCP, so the
        // reader has to log in with its password. --no-sync only saves time.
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
        // running_ makes a repeated start a no-op. stop clears it even when pg_ctl fails, so start
        // can be tried again.
        if (running_)
            return;
        const std::string options =
            "-p " + std::to_string(port_) + " -k " + folder_ + " -c listen_addresses=127.0.0.1 -c fsync=off";
        // -w with -t 60 waits up to 60 seconds until the server accepts connections, so start
        // returns with a server ready to use.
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
        // The role is created first so that the final GRANT can name it.
        std::string script = "CREATE ROLE " + std::string(kReader) + " LOGIN PASSWORD '" + password + "';\n";
        for (int type = 0; type < kTypeCount; ++type) {
            std::string table = SourceTableName(type);
            std::transform(table.begin(), table.end(), table.begin(), ::tolower);
            script += "CREATE TABLE " + table + " (id integer PRIMARY KEY, series text, model text";
            // The columns after id, series and model follow SeriesValues' order and take integer
            // or double precision from isInteger.
            for (const SeriesValue& v : SeriesValues(type))
                script += std::string(", ") + v.name + (v.isInteger ? " integer" : " double precision");
            const std::string csv = folder_ + "/" + SourceFileName(type);
            // copy_file fails when the target already exists, so the catalogue can be loaded only
            // once per server.
            std::filesystem::copy_file(kCatalogueSource + "/" + SourceFileName(type), csv);
            // \copy is a psql meta-command that reads the file on psql's side. It ends at the line
            // end, not at a semicolon.
            script += ");\n\\copy " + table + " FROM '" + csv + "' WITH (FORMAT csv, HEADER true)\n";
        }
        // Coming after every CREATE TABLE, ALL TABLES covers each of the tables just made.
        script += "GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + std::string(kReader) + ";\n";
        std::ofstream(folder_ + "/load.sql") << script;
        // -X skips any psqlrc, and -h with the folder connects through the socket there as the
        // admin. ON_ERROR_STOP makes psql exit non-zero on the first error, so run() throws.
        run({bin_ + "/psql", "-X", "-q", "-h", folder_, "-p", std::to_string(port_), "-U", kAdmin, "-d",
             "postgres", "-v", "ON_ERROR_STOP=1", "-f", folder_ + "/load.sql"});
    }

    // The driver name must match the section written to odbcinst.ini. The entry carries no user or
    // password, so those come with the connection.
    std::string odbcSource(const std::string& name) const {
        return "[" + name +
               "]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" + std::to_string(port_) +
               "\nDatabase=postgres\n\n";
    }

private:
    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs a server program (as postgres when we are root), its output into the folder's log.
    bool run(const std::vector<std::string>& args, bool mayFail = false) {
        const std::string log = folder_ + "/programs.log";
        pid_t pid = ::fork();
        if (pid == 0) {
            if (uid_ != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
                ::_exit(126);
            // Every program appends to the same log, and a failure throws with that whole log plus
            // the server log.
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
        // status starts at -1, whose low bits make WIFEXITED false, so a failed waitpid also
        // counts as failure.
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok && !mayFail) {
            throw std::runtime_error(args[0] + " failed:\n" + readAll(log) +
                                     readAll(folder_ + "/server.log"));
        }
        return ok;
    }

    std::string bin_, folder_, data_;
    // A value of 0 in uid_ and gid_ means no user switch.
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace mvk::test
