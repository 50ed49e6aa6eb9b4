#include "web/http_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <map>
#include <mutex>
#include <thread>

#include "web/request_handler.h"

namespace mvk::web {
namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Requests in the handler per client address; an address leaves the map when its last request
// ends, so the map holds at most as many entries as there are threads.
class ClientCounts {
public:
    explicit ClientCounts(int limit) : limit_(limit) {}
    bool enter(const std::string& address) {
        std::lock_guard lock(mutex_);
        int& n = counts_[address];
        if (n >= limit_) {
            if (n == 0)
                counts_.erase(address);
            return false;
        }
        ++n;
        return true;
    }
    void leave(const std::string& address) {
        std::lock_guard lock(mutex_);
        const auto found = counts_.find(address);
        if (found != counts_.end() && --found->second <= 0)
            counts_.erase(found);
    }

private:
    int limit_;
    std::mutex mutex_;
    std::map<std::string, int> counts_;
};

// The library listens with a queue of 5 connections not yet accepted: under a burst of new
// connections (many clients, or a balancer opening its pool) the kernel drops the others' SYNs and
// they retry a second later. Linux takes a second listen() on a listening socket as a new queue
// length; the socket is the one of this process listening on the port.
void deepenListenQueue(int port) {
    for (int fd = 0; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t size = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening)
            continue;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            continue;
        int bound = -1;
        if (address.ss_family == AF_INET)
            bound = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        else if (address.ss_family == AF_INET6)
            bound = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        if (bound == port)
            ::listen(fd, SOMAXCONN);
    }
}

}  // namespace

void blockStopSignals() {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int serveUntilStopped(const RequestHandler& handler, const ServerSettings& settings,
                      const std::function<void(const std::string&)>& started, std::string& error) {
    httplib::Server server;
    const int threads = settings.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Requests carry no body: anything beyond a byte is refused (413) before it is read.
    server.set_payload_max_length(1);
    server.set_read_timeout(settings.readTimeoutSeconds, 0);
    server.set_write_timeout(settings.readTimeoutSeconds, 0);
    server.set_keep_alive_timeout(settings.keepAliveSeconds);
    server.set_keep_alive_max_count(1000);
    // The library writes the header and the body apart: without this, Nagle's algorithm holds the
    // body back for the client's delayed acknowledgement, 40 ms a request.
    server.set_tcp_nodelay(true);
    ClientCounts clients(settings.perClient);
    server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
        if (!clients.enter(req.remote_addr)) {
            res.status = 429;
            res.set_header("Retry-After", "1");
            res.set_content("{\"error\":\"Too many requests at once from this address; try again.\"}\n",
                            "application/json; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        Request request;
        request.method = req.method;
        request.target = req.target;
        for (const auto& [name, value] : req.headers)
            request.headers.emplace_back(name, value);
        Response response;
        try {
            response = handler.handle(request);
        } catch (...) {
            response = Response{500, "text/plain; charset=utf-8", "The server failed on this request.\n", {}};
        }
        clients.leave(req.remote_addr);
        res.status = response.status;
        for (const auto& [name, value] : response.headers)
            res.set_header(name.c_str(), value);
        res.set_content(std::move(response.body), response.contentType.c_str());
        return httplib::Server::HandlerResponse::Handled;
    });
    // What the library refuses itself (an over-long request line, a body) gets a text of ours.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content(
                "{\"error\":\"The request was refused (HTTP " + std::to_string(res.status) + ").\"}\n",
                "application/json; charset=utf-8");
    });

    int port = settings.port;
    if (port == 0) {
        port = server.bind_to_any_port(settings.bind);
        if (port < 0)
            port = 0;
    } else if (!server.bind_to_port(settings.bind, port)) {
        port = 0;
    }
    if (port == 0) {
        error = "can't listen on " + settings.bind + ":" + std::to_string(settings.port);
        return 1;
    }
    deepenListenQueue(port);
    const bool ipv6 = settings.bind.find(':') != std::string::npos;
    started("http://" + (ipv6 ? "[" + settings.bind + "]" : settings.bind) + ":" + std::to_string(port) +
            "/");

    std::thread stopper([&server] {
        const sigset_t set = stopSignals();
        int signal = 0;
        sigwait(&set, &signal);
        server.stop();
    });
    server.listen_after_bind();
    // The listener ended without a signal (it failed): the waiting thread is woken with one of
    // its own signals.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}

}  // namespace mvk::web
