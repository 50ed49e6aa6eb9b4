// Requests come from anyone who reaches the server. Raw request text (a request line, header
// lines, as a client sends it) goes to the configurator's request handler over the shipped
// catalogue, with the drawings made: every answer has a status the server gives, a refusal is a
// 4xx with a reason, and nothing crashes, hangs or leaks.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/database.h"
#include "web/configurator.h"
#include "web/request_handler.h"

namespace {

mvk::web::Configurator& server() {
    static mvk::web::Configurator* configurator = [] {
        acdbHostApplicationServices()->setSupportPath({MORVEK_SUPPORT_DIR});
        std::string error;
        // A small cache: the fuzzer's drawings are mostly new ones.
        auto started = mvk::web::Configurator::start(std::string(MORVEK_RUNTIME_DIR) + "/", "", {},
                                                     {64, std::chrono::milliseconds(20000), 1u << 20}, error);
        if (!started)
            std::abort();  // the fuzz build has no catalogue: nothing would be drawn
        return started.release();
    }();
    return *configurator;
}

// "METHOD TARGET VERSION" then "Name: value" lines, as the HTTP library hands them on.
mvk::web::Request readRequest(std::string_view text) {
    mvk::web::Request request;
    auto line = [&] {
        const std::size_t end = text.find('\n');
        std::string_view l = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        return l;
    };
    std::string_view first = line();
    const std::size_t space = first.find(' ');
    request.method = std::string(first.substr(0, space));
    first = space == std::string_view::npos ? std::string_view() : first.substr(space + 1);
    request.target = std::string(first.substr(0, first.rfind(' ')));
    while (!text.empty()) {
        const std::string_view header = line();
        const std::size_t colon = header.find(':');
        if (colon != std::string_view::npos)
            request.headers.emplace_back(std::string(header.substr(0, colon)),
                                         std::string(header.substr(colon + 1)));
    }
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const mvk::web::Request request =
        readRequest(std::string_view(reinterpret_cast<const char*>(data), size));
    const mvk::web::Response response = server().handler().handle(request);
    const int s = response.status;
    if (s != 200 && s != 400 && s != 404 && s != 405 && s != 414 && s != 431 && s != 500 && s != 503)
        std::abort();  // a status the server does not give
    if (s >= 400 && response.body.empty())
        std::abort();  // refused without a reason
    if (response.contentType.empty())
        std::abort();
    return 0;
}
