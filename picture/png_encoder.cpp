#include "picture/png_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace mvk::picture {
namespace {

// Deflate's bits go out least significant first; a Huffman code is sent from its first bit, so
// codes are stored reversed.
unsigned reversed(unsigned code, int bits) {
    unsigned out = 0;
    for (int i = 0; i < bits; ++i, code >>= 1)
        out = (out << 1) | (code & 1);
    return out;
}

struct Code {
    std::uint16_t bits = 0;  // reversed, ready to send
    std::uint8_t length = 0;
};

// The lengths of a Huffman code for the frequencies, none over maxBits (0 for a symbol not
// used). At least two symbols get a code, as decoders want a complete code.
std::vector<std::uint8_t> codeLengths(std::vector<std::uint32_t> frequencies, int maxBits) {
    const std::size_t n = frequencies.size();
    std::size_t used = 0;
    for (std::uint32_t f : frequencies)
        used += f != 0;
    for (std::size_t s = 0; used < 2 && s < n; ++s)
        if (!frequencies[s]) {
            frequencies[s] = 1;
            ++used;
        }
    struct Node {
        std::uint64_t weight;
        int left, right;  // -1 for a symbol's leaf
    };
    std::vector<Node> nodes;
    nodes.reserve(2 * n);
    using Entry = std::pair<std::uint64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (std::size_t s = 0; s < n; ++s) {
        nodes.push_back({frequencies[s], -1, -1});
        if (frequencies[s])
            queue.push({frequencies[s], static_cast<int>(s)});
    }
    while (queue.size() > 1) {
        const Entry a = queue.top();
        queue.pop();
        const Entry b = queue.top();
        queue.pop();
        nodes.push_back({a.first + b.first, a.second, b.second});
        queue.push({a.first + b.first, static_cast<int>(nodes.size() - 1)});
    }
    // How many symbols sit at each depth of the tree, those deeper than maxBits counted at it,
    // and how many nodes lie deeper than that.
    std::vector<unsigned> count(static_cast<std::size_t>(maxBits) + 1, 0);
    int overflow = 0;
    std::vector<std::pair<int, int>> stack = {{queue.top().second, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        overflow += depth > maxBits;  // every node below the limit, leaf or not, as zlib counts them
        if (nodes[static_cast<std::size_t>(node)].left < 0) {
            ++count[static_cast<std::size_t>(std::min(std::max(depth, 1), maxBits))];
            continue;
        }
        stack.push_back({nodes[static_cast<std::size_t>(node)].left, depth + 1});
        stack.push_back({nodes[static_cast<std::size_t>(node)].right, depth + 1});
    }
    // Symbols cut to maxBits overfill the code: each step moves a leaf above the limit down one
    // level, where it and one of the cut symbols become brothers, which keeps the code complete.
    while (overflow > 0) {
        std::size_t bits = static_cast<std::size_t>(maxBits) - 1;
        while (count[bits] == 0)
            --bits;
        --count[bits];
        count[bits + 1] += 2;
        --count[static_cast<std::size_t>(maxBits)];
        overflow -= 2;
    }
    // The rarest symbols take the longest codes.
    std::vector<std::size_t> order;
    for (std::size_t s = 0; s < n; ++s)
        if (frequencies[s])
            order.push_back(s);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return frequencies[a] < frequencies[b]; });
    std::vector<std::uint8_t> lengths(n, 0);
    std::size_t next = 0;
    for (int bits = maxBits; bits >= 1; --bits)
        for (unsigned i = 0; i < count[static_cast<std::size_t>(bits)]; ++i)
            lengths[order[next++]] = static_cast<std::uint8_t>(bits);
    return lengths;
}

// The canonical codes of the lengths (RFC 1951, 3.2.2), reversed for sending.
std::vector<Code> canonicalCodes(const std::vector<std::uint8_t>& lengths) {
    unsigned count[16] = {}, next[16] = {};
    for (std::uint8_t l : lengths)
        ++count[l];
    count[0] = 0;
    for (unsigned bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<Code> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (const unsigned l = lengths[s])
            codes[s] = {static_cast<std::uint16_t>(reversed(next[l]++, static_cast<int>(l))),
                        static_cast<std::uint8_t>(l)};
    return codes;
}

// A copy's length (3 to 258) as its symbol, extra bits and their value.
struct LengthCode {
    unsigned symbol, extraBits, extra;
};
LengthCode lengthCode(unsigned length) {
    static const unsigned base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const unsigned extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    unsigned i = 28;
    while (base[i] > length)
        --i;
    return {257 + i, extra[i], length - base[i]};
}

class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void put(std::uint64_t bits, unsigned count) {
        buffer_ |= bits << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            const std::uint32_t word = static_cast<std::uint32_t>(buffer_);
            const char bytes[4] = {static_cast<char>(word), static_cast<char>(word >> 8),
                                   static_cast<char>(word >> 16), static_cast<char>(word >> 24)};
            out_.append(bytes, 4);
            buffer_ >>= 32;
            filled_ -= 32;
        }
    }
    void flush() {
        while (filled_ > 0) {
            out_.push_back(static_cast<char>(buffer_ & 0xFF));
            buffer_ >>= 8;
            filled_ = filled_ > 8 ? filled_ - 8 : 0;
        }
    }

private:
    std::string& out_;
    std::uint64_t buffer_ = 0;
    unsigned filled_ = 0;
};

// How many bytes from `from` on equal `value`, up to `end`: eight at a time where it can.
std::size_t runLength(const unsigned char* from, const unsigned char* end, unsigned char value) {
    const unsigned char* p = from;
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word != pattern)
            break;
        p += 8;
    }
    while (p < end && *p == value)
        ++p;
    return static_cast<std::size_t>(p - from);
}

void appendBigEndian(std::string& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

// One PNG chunk: its length, type and data, and the CRC of type and data.
void appendChunk(std::string& out, const char* type, const char* data, std::size_t size) {
    appendBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.append(type, 4);
    if (size)
        out.append(data, size);
    appendBigEndian(out, libdeflate_crc32(0, out.data() + typeAt, size + 4));
}

}  // namespace

std::string compressRuns(const unsigned char* data, std::size_t size) {
    // The bytes as tokens: a literal (0 to 255), or a copy of the byte before of length L as
    // 256 + L. A run goes as its first byte and copies of at most 258; a tail too short for a
    // copy goes as literals.
    std::vector<std::uint16_t> tokens;
    tokens.reserve(size / 64 + 16);
    const unsigned char* p = data;
    const unsigned char* const end = data + size;
    while (p < end) {
        const unsigned char value = *p++;
        tokens.push_back(value);
        std::size_t run = runLength(p, end, value);
        p += run;
        while (run >= 3) {
            std::size_t length = run > 258 ? 258 : run;
            if (run - length > 0 && run - length < 3)
                length -= 3;
            tokens.push_back(static_cast<std::uint16_t>(256 + length));
            run -= length;
        }
        for (; run > 0; --run)
            tokens.push_back(value);
    }

    // The literal/length code fitted to what the tokens use; the one distance (1) has a code
    // of one bit.
    std::vector<std::uint32_t> frequencies(286, 0);
    for (std::uint16_t t : tokens)
        ++frequencies[t < 256 ? t : lengthCode(t - 256u).symbol];
    frequencies[256] = 1;  // the end of the block
    const std::vector<std::uint8_t> lengths = codeLengths(frequencies, 15);
    const std::vector<Code> codes = canonicalCodes(lengths);
    std::size_t literalCount = 257;
    for (std::size_t s = 257; s < lengths.size(); ++s)
        if (lengths[s])
            literalCount = s + 1;

    // The two codes' lengths, as runs (16 repeats the length before, 17 and 18 are zeros), with
    // a code of their own.
    std::vector<std::uint8_t> all(lengths.begin(),
                                  lengths.begin() + static_cast<std::ptrdiff_t>(literalCount));
    all.push_back(1);  // distance code 0
    struct LengthToken {
        std::uint8_t symbol, extraBits, extra;
    };
    std::vector<LengthToken> lengthTokens;
    for (std::size_t i = 0; i < all.size();) {
        const std::uint8_t v = all[i];
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == v)
            ++run;
        i += run;
        if (v == 0) {
            for (; run >= 11; run -= std::min<std::size_t>(run, 138))
                lengthTokens.push_back(
                    {18, 7, static_cast<std::uint8_t>(std::min<std::size_t>(run, 138) - 11)});
            if (run >= 3) {
                lengthTokens.push_back({17, 3, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            lengthTokens.push_back({v, 0, 0});
            --run;
            for (; run >= 3; run -= std::min<std::size_t>(run, 6))
                lengthTokens.push_back({16, 2, static_cast<std::uint8_t>(std::min<std::size_t>(run, 6) - 3)});
        }
        for (; run > 0; --run)
            lengthTokens.push_back({v, 0, 0});
    }
    std::vector<std::uint32_t> lengthFrequencies(19, 0);
    for (const LengthToken& t : lengthTokens)
        ++lengthFrequencies[t.symbol];
    const std::vector<std::uint8_t> lengthLengths = codeLengths(lengthFrequencies, 7);
    const std::vector<Code> lengthCodes = canonicalCodes(lengthLengths);
    static const std::uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::size_t orderCount = 19;
    while (orderCount > 4 && lengthLengths[kOrder[orderCount - 1]] == 0)
        --orderCount;

    std::string out;
    out.reserve(size / 32 + 256);
    out.append("\x78\x01", 2);  // deflate, 32 KiB window, fastest
    BitWriter bits(out);
    bits.put(1, 1);  // the last block
    bits.put(2, 2);  // of its own codes
    bits.put(literalCount - 257, 5);
    bits.put(0, 5);  // one distance code
    bits.put(orderCount - 4, 4);
    for (std::size_t i = 0; i < orderCount; ++i)
        bits.put(lengthLengths[kOrder[i]], 3);
    for (const LengthToken& t : lengthTokens) {
        bits.put(lengthCodes[t.symbol].bits, lengthCodes[t.symbol].length);
        if (t.extraBits)
            bits.put(t.extra, t.extraBits);
    }
    for (std::uint16_t t : tokens) {
        if (t < 256) {
            bits.put(codes[t].bits, codes[t].length);
            continue;
        }
        const LengthCode l = lengthCode(t - 256u);
        bits.put(codes[l.symbol].bits, codes[l.symbol].length);
        if (l.extraBits)
            bits.put(l.extra, l.extraBits);
        bits.put(0, 1);  // distance 1
    }
    bits.put(codes[256].bits, codes[256].length);  // end of block
    bits.flush();
    appendBigEndian(out, libdeflate_adler32(1, data, size));
    return out;
}

std::string encodePng(const std::uint32_t* pixels, std::size_t width, std::size_t height,
                      std::size_t stride) {
    const std::size_t row = 1 + 3 * width;
    if (width == 0 || height == 0 || width > 0x7fffffffu / 3 || row * height > 0x7fffffffu)
        return {};
    // Each row as RGB bytes after its filter byte (2: "up"), less the row above. A pixel's
    // difference is taken in one word, byte by byte without borrows, and stored as four bytes
    // of which the next pixel overwrites the fourth: the buffer has one byte to spare.
    std::vector<unsigned char> filtered(row * height + 1);
    const unsigned char* base = reinterpret_cast<const unsigned char*>(pixels);
    for (std::size_t y = 0; y < height; ++y) {
        const auto* current = reinterpret_cast<const std::uint32_t*>(base + y * stride);
        const auto* above = y ? reinterpret_cast<const std::uint32_t*>(base + (y - 1) * stride) : nullptr;
        unsigned char* line = filtered.data() + y * row;
        line[0] = 2;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t a = current[x], b = above ? above[x] : 0;
            // Byte-wise a - b: high bits set in a, cleared in b, so no lane borrows from the next.
            const std::uint32_t difference =
                ((a | 0x80808080u) - (b & 0x7F7F7F7Fu)) ^ ((a ^ ~b) & 0x80808080u);
            const unsigned char rgb[4] = {static_cast<unsigned char>(difference >> 16),
                                          static_cast<unsigned char>(difference >> 8),
                                          static_cast<unsigned char>(difference), 0};
            std::memcpy(line + 1 + 3 * x, rgb, 4);
        }
    }
    const std::string compressed = compressRuns(filtered.data(), row * height);
    std::string out;
    out.reserve(compressed.size() + 64);
    out.assign("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filtered by rows, not interlaced
    appendChunk(out, "IHDR", header.data(), header.size());
    appendChunk(out, "IDAT", compressed.data(), compressed.size());
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace mvk::picture
