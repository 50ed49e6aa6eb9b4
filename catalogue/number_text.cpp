#include "catalogue/number_text.h"

#include <charconv>
#include <string>

#include "platform/ui/message_box.h"

int CheckNumberText(std::string text) {
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == '.')
            continue;
        AfxMessageBox("문자열은 삽입할 수 없습니다.", MB_OK);
        return 0;
    }
    std::string::size_type point = text.find('.');
    if (point != std::string::npos && text.find('.', point + 1) != std::string::npos) {
        AfxMessageBox("잘못된 수입니다.", MB_OK);
        return 0;
    }
    return 1;
}

std::string FormatNumber(double value) {
    // Three decimals, exactly as printf's "%0.3f" rounds them (std::to_chars with a precision
    // promises that), without printf's cost: the catalogue formats every figure of every record.
    char buffer[400];  // the largest double has 309 digits before the point
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (error != std::errc())
        return {};
    std::string text(buffer, end);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}
