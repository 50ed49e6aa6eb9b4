#include "platform/db/interned_name.h"

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace mvk::db {
namespace {

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Pool {
    std::mutex mutex;
    // Nodes never move: the pointers handed out stay valid as the set grows.
    std::unordered_set<std::string, Hash, std::equal_to<>> names;
};

Pool& pool() {
    static Pool* p = new Pool;  // never destroyed: names may be read while the process ends
    return *p;
}

const std::string* lookUp(std::string_view text) {
    // A reader or a generator names the same few layers again and again: the names this thread
    // met last answer without taking the lock.
    constexpr std::size_t kRecent = 8;
    thread_local std::array<const std::string*, kRecent> recent{};
    thread_local std::size_t next = 0;
    for (const std::string* s : recent)
        if (s && *s == text)
            return s;
    Pool& p = pool();
    const std::string* found;
    {
        std::lock_guard lock(p.mutex);
        auto it = p.names.find(text);
        if (it == p.names.end())
            it = p.names.emplace(text).first;
        found = &*it;
    }
    recent[next] = found;
    next = (next + 1) % kRecent;
    return found;
}

}  // namespace

InternedName::InternedName(std::string_view text) : text_(lookUp(text)) {}

}  // namespace mvk::db
