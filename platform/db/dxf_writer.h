// The tag sink of the DXF output: group codes and values in the ASCII form, texts converted
// to the drawing's code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mvk::dxf {

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    void str(int code, std::string_view value);  // ASCII names and keywords
    void text(int code, std::string_view utf8);  // user texts: converted to code page 949
    void integer(int code, long long value);
    void real(int code, double value);
    void angle(int code, double radians);  // written in degrees
    void point(int code, double x, double y, double z);
    void point2(int code, double x, double y);
    void handle(int code, std::uint64_t handle);

    // The shortest text that reads back as exactly the same double.
    static std::string formatReal(double value);

private:
    void code(int c);
    std::string& out_;
};

}  // namespace mvk::dxf
