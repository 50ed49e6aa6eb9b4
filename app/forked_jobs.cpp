/*
 * Runs indexed jobs across forked worker processes and brings their texts back to the caller. Each
 * worker runs every workers-th index and streams each result down its own pipe as a ResultHeader
 * (index, length) followed by the text. The parent polls the open pipes, gathers bytes in each
 * Worker's pending buffer, and calls done at most once per index. Once every pipe has closed, any
 * index that was never reported gets `lost`. If any worker fails to start, the started ones are
 * killed and every job runs in the calling process instead.
 */
#include "app/forked_jobs.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mvk {
namespace {

// A result on its way to the caller: the job's index, the length of its text, the text.
struct ResultHeader {
    // On receipt an index at or beyond count, or one already reported, is dropped.
    std::uint64_t index;
    std::uint32_t length;
};

// Loops because write may take only part of the buffer; EINTR retries, while zero or an error
// gives false.
bool writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// What one worker has sent and the caller has not yet taken apart.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
};

void takeResults(Worker& w, std::vector<bool>& reported,
                 const std::function<void(std::size_t, const std::string&)>& done) {
    // A record is taken only once its header and all its text are buffered: with length 5 it needs
    // sizeof(ResultHeader) + 5 bytes, and anything shorter waits for a later read.
    while (w.pending.size() >= sizeof(ResultHeader)) {
        ResultHeader header{};
        std::memcpy(&header, w.pending.data(), sizeof header);
        if (w.pending.size() < sizeof header + header.length)
            return;
        const std::string text = w.pending.substr(sizeof header, header.length);
        w.pending.erase(0, sizeof header + header.length);
        if (header.index < reported.size() && !reported[header.index]) {
            reported[header.index] = true;
            done(static_cast<std::size_t>(header.index), text);
        }
    }
}

}  // namespace

// Examples: 8 processors and 3 jobs give 3; 0 jobs give 1; a failed sysconf gives 1.
unsigned jobWorkers(std::size_t count) {
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    std::size_t workers = processors > 0 ? static_cast<std::size_t>(processors) : 1;
    if (workers > count)
        workers = count;
    return workers == 0 ? 1 : static_cast<unsigned>(workers);
}

void runForkedJobs(std::size_t count, unsigned workers, const std::function<std::string(std::size_t)>& job,
                   const std::function<void(std::size_t, const std::string&)>& done,
                   const std::string& lost) {
    std::vector<Worker> pool;
    if (workers > 1) {
        for (unsigned k = 0; k < workers; ++k) {
            int fds[2];
            if (::pipe(fds) != 0)
                break;
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                break;
            }
            if (pid == 0) {
                ::close(fds[0]);
                // The child keeps only its own pipe's write end, not the read ends the parent
                // already holds for earlier workers.
                for (const Worker& other : pool)
                    ::close(other.fd);
                // With 3 workers, worker k = 1 runs indexes 1, 4, 7 and so on, so no two workers
                // share an index.
                for (std::size_t i = k; i < count; i += workers) {
                    const std::string text = job(i);
                    const ResultHeader header{i, static_cast<std::uint32_t>(text.size())};
                    // A failed write ends this worker's loop; its remaining indexes are later
                    // reported as `lost`.
                    if (!writeAll(fds[1], &header, sizeof header) ||
                        !writeAll(fds[1], text.data(), text.size()))
                        break;
                }
                // Only the results leave a worker: what the caller set up is the caller's to end.
                ::_exit(0);
            }
            ::close(fds[1]);
            pool.push_back({pid, fds[0], {}});
        }
        // A partial pool would leave the indexes of the missing workers unrun, since the split
        // assumes all of them.
        if (pool.size() != workers) {
            // A worker could not be started: the ones that were do no jobs twice only if the
            // split is theirs, so they are stopped and the caller does the jobs itself.
            for (Worker& w : pool) {
                ::kill(w.pid, SIGKILL);
                ::close(w.fd);
                ::waitpid(w.pid, nullptr, 0);
            }
            pool.clear();
        }
    }
    if (pool.empty()) {
        for (std::size_t i = 0; i < count; ++i)
            done(i, job(i));
        return;
    }

    std::vector<bool> reported(count, false);
    std::size_t open = pool.size();
    char buffer[64 * 1024];
    // open counts pipes still readable; a pipe reaches end of file when its worker exits.
    while (open > 0) {
        std::vector<pollfd> fds;
        for (const Worker& w : pool)
            if (w.fd >= 0)
                fds.push_back({w.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (Worker& w : pool) {
            if (w.fd < 0)
                continue;
            const auto it =
                std::find_if(fds.begin(), fds.end(), [&](const pollfd& p) { return p.fd == w.fd; });
            if (it == fds.end() || it->revents == 0)
                continue;
            // A return of 0 (end of file) or any non-EINTR error falls through and closes this
            // worker's pipe for good.
            const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                w.pending.append(buffer, static_cast<std::size_t>(n));
                takeResults(w, reported, done);
                continue;
            }
            ::close(w.fd);
            w.fd = -1;
            --open;
        }
    }
    for (Worker& w : pool) {
        if (w.fd >= 0)
            ::close(w.fd);
        ::waitpid(w.pid, nullptr, 0);
    }
    // Covers workers that died early, failed a write, or were cut short when poll failed and broke
    // the loop.
    for (std::size_t i = 0; i < count; ++i)
        if (!reported[i])
            done(i, lost);
}

}  // namespace mvk
