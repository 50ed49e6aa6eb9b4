// The socket side of the configurator: cpp-httplib's server with its thread pool, every request
// handed whole to the request handler. What only the socket side knows is decided here: how many
// requests one client address may have in the handler at once (429 beyond it).
#pragma once

#include <functional>
#include <string>

namespace mvk::web {

class RequestHandler;

struct ServerSettings {
    std::string bind = "127.0.0.1";
    int port = 8080;    // 0: any free port
    int threads = 8;    // requests handled at once
    int perClient = 8;  // requests one client address may have in the handler at once
    int keepAliveSeconds = 5;
    int readTimeoutSeconds = 5;
};

// Serves until SIGINT or SIGTERM. Those two signals must already be blocked in every thread of
// the process (blockStopSignals before any thread starts): a thread of the server waits for them.
// `started` gets the address ("http://127.0.0.1:8080/") once the socket listens. 0 after a
// clean stop; 1, with why, when the address cannot be bound.
int serveUntilStopped(const RequestHandler& handler, const ServerSettings& settings,
                      const std::function<void(const std::string& address)>& started, std::string& error);

// Blocks SIGINT and SIGTERM in the calling thread and the threads it starts from now on.
void blockStopSignals();

}  // namespace mvk::web
