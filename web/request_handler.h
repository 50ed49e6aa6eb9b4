// The configurator's answers, as a pure function of the request's method, target and headers:
// no socket, no file, no clock. The HTTP server (web/http_server) hands each request here; the
// tests and the fuzz target call it directly.
//
// Request input reaches only the spec-code reader and the option table below: no text of a
// request names a file or reaches a shell, and every text echoed back is escaped for its format.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace mvk::web {

class CatalogueView;
class DrawingService;

struct Request {
    std::string method;  // "GET"
    std::string target;  // "/c/JC25CS8-10?view=left"
    std::vector<std::pair<std::string, std::string>> headers;
};

struct Response {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
};

// What a request may be at most; beyond it the answer is a 4xx that says which limit it broke.
struct RequestLimits {
    std::size_t targetBytes = 2048;   // 414
    std::size_t headerCount = 64;     // 431
    std::size_t headerBytes = 16384;  // all names and values together; 431
    std::size_t parameters = 16;      // query parameters; 400
};

// The drawing settings a request starts from: the settings file shipped with the add-in.
struct DrawingDefaults {
    int options = 0;
    double angle = 0;
};

class RequestHandler {
public:
    // drawings may be null (a handler that answers everything but files, for tests of the rest).
    RequestHandler(const CatalogueView& catalogue, DrawingService* drawings, DrawingDefaults defaults,
                   RequestLimits limits = {});
    Response handle(const Request& request) const;

private:
    const CatalogueView& catalogue_;
    DrawingService* drawings_;
    DrawingDefaults defaults_;
    RequestLimits limits_;
};

}  // namespace mvk::web
