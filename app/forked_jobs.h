// Jobs spread over worker processes. The plug-in keeps its state in globals (the catalogue, the
// current drawing), so work that wants every core runs in processes, not threads: each worker is
// a fork of the caller, with everything it had loaded, and does every workers-th job.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace mvk {

// Runs job(0) ... job(count - 1) in `workers` forked processes (in this one when workers is 1 or
// fork fails). A job returns "" when it succeeded and why not otherwise; done(index, result) is
// called in this process as results arrive. The jobs of a worker that ended before reporting
// them are done with `lost`. The caller must not have threads running when it calls this.
void runForkedJobs(std::size_t count, unsigned workers, const std::function<std::string(std::size_t)>& job,
                   const std::function<void(std::size_t, const std::string&)>& done, const std::string& lost);

// The workers to use for `count` jobs: one a processor, at most one a job, at least one.
unsigned jobWorkers(std::size_t count);

}  // namespace mvk
