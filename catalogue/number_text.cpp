#include "catalogue/number_text.h"

#include <cstdio>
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
    char small[64];
    int n = std::snprintf(small, sizeof small, "%0.3f", value);
    std::string text;
    if (n < 0)
        return text;
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        // Only values beyond about 1e59 need more room than the buffer on the stack.
        text.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(text.data(), text.size(), "%0.3f", value);
        text.resize(static_cast<std::size_t>(n));
    }
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}
