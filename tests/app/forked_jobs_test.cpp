// Jobs shared out among forked processes.
#include "app/forked_jobs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

namespace {

// Runs ten jobs first with one worker and then with three. Each job returns the id of the process
// that ran it and its own index, except jobs 0, 4 and 8, which return an empty string.
TEST(ForkedJobs, EveryJobIsReportedOnceFromTheWorkersThatRanIt) {
    for (unsigned workers : {1u, 3u}) {
        std::map<std::size_t, std::string> results;
        std::set<std::string> pids;
        const std::string parent = std::to_string(::getpid());
        mvk::runForkedJobs(
            10, workers,
            [](std::size_t i) {
                // An empty result is a real answer, kept apart from the "lost" text passed as the
                // last argument, so a job that ran is not mistaken for one that never reported.
                return i % 4 == 0 ? std::string() : std::to_string(::getpid()) + ":" + std::to_string(i);
            },
            [&](std::size_t i, const std::string& text) {
                // emplace's second is false when the index is already in the map, so a job
                // reported twice fails here.
                EXPECT_TRUE(results.emplace(i, text).second) << "job " << i << " twice";
            },
            "lost");
        // Ten entries means each of the ten jobs was reported exactly once.
        ASSERT_EQ(results.size(), 10u) << workers;
        for (const auto& [i, text] : results) {
            if (i % 4 == 0) {
                EXPECT_EQ(text, "") << i;
                continue;
            }
            // The text before the colon is the process id of the worker that ran the job.
            const std::string pid = text.substr(0, text.find(':'));
            EXPECT_EQ(text.substr(text.find(':') + 1), std::to_string(i));
            pids.insert(pid);
        }
        // With one worker every job ran in this process. With three, none ran here, and each of
        // the three workers ran at least one of the seven jobs that return text.
        if (workers == 1) {
            EXPECT_EQ(pids, std::set<std::string>{parent});
        } else {
            EXPECT_EQ(pids.count(parent), 0u) << "the jobs ran in the workers";
            EXPECT_EQ(pids.size(), 3u);
        }
    }
}

TEST(ForkedJobs, AWorkerThatDiesLeavesItsRemainingJobsLost) {
    std::map<std::size_t, std::string> results;
    // Two workers: the one with the odd jobs dies at job 5, after it reported 1 and 3.
    mvk::runForkedJobs(
        8, 2,
        [](std::size_t i) {
            if (i == 5)
                ::_exit(3);
            return std::string();
        },
        [&](std::size_t i, const std::string& text) { results[i] = text; }, "lost");
    // All eight are still reported: jobs 5 and 7, which the dead worker never finished, get the
    // "lost" text.
    ASSERT_EQ(results.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(results[i], i == 5 || i == 7 ? "lost" : "") << i;
}

TEST(ForkedJobs, WorkersFollowTheProcessorsAndTheJobs) {
    // No jobs or one job needs only a single worker, and many jobs get no more workers than there
    // are online processors.
    EXPECT_EQ(mvk::jobWorkers(0), 1u);
    EXPECT_EQ(mvk::jobWorkers(1), 1u);
    EXPECT_GE(mvk::jobWorkers(1000), 1u);
    EXPECT_LE(mvk::jobWorkers(1000), static_cast<unsigned>(::sysconf(_SC_NPROCESSORS_ONLN)));
}

}  // namespace
