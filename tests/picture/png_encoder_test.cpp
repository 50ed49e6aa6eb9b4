// The PNG encoder of painted pictures: what it compresses, a real decoder (libdeflate) gives
// back byte for byte, whatever the runs and however skewed the bytes' frequencies; its files
// have sound chunks, and their rows give back the pixels.
#include <gtest/gtest.h>

#include "picture/png_encoder.h"

#include <libdeflate.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> inflated(const std::string& stream, std::size_t size) {
    std::vector<unsigned char> out(size + 1);
    std::size_t got = 0;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    const libdeflate_result r =
        libdeflate_zlib_decompress(d, stream.data(), stream.size(), out.data(), out.size(), &got);
    libdeflate_free_decompressor(d);
    EXPECT_EQ(r, LIBDEFLATE_SUCCESS);
    out.resize(r == LIBDEFLATE_SUCCESS ? got : 0);
    return out;
}

std::uint32_t bigEndian(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

TEST(PngEncoder, CompressedBytesComeBackWhole) {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;  // xorshift: the same bytes every run
    auto next = [&state] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    std::vector<std::pair<std::string, std::vector<unsigned char>>> cases;
    cases.push_back({"nothing", {}});
    cases.push_back({"one byte", {7}});
    cases.push_back({"ten million zeros", std::vector<unsigned char>(10'000'000, 0)});
    // Runs of every length around the copies' limit and the tails too short for a copy.
    std::vector<unsigned char> runs;
    for (unsigned length = 1; length <= 600; ++length)
        runs.insert(runs.end(), length, static_cast<unsigned char>(length % 251));
    cases.push_back({"runs of 1 to 600", runs});
    std::vector<unsigned char> noise(200'000);
    for (auto& b : noise)
        b = static_cast<unsigned char>(next());
    cases.push_back({"noise, every byte value", noise});
    // Byte k about fib(k) times, scattered: a Huffman tree far deeper than fifteen levels, so
    // the codes must be cut to length and stay complete.
    std::vector<unsigned char> skewed;
    for (std::uint64_t k = 0, a = 1, b = 1; k < 27; ++k, b = a + b, a = b - a)
        skewed.insert(skewed.end(), a, static_cast<unsigned char>(k * 7));
    for (std::size_t i = skewed.size(); i > 1; --i)
        std::swap(skewed[i - 1], skewed[next() % i]);
    cases.push_back({"fibonacci frequencies", skewed});
    // A picture's rows: mostly zeros, a few bytes of lines here and there.
    std::vector<unsigned char> rows(4801 * 300, 0);
    for (int i = 0; i < 3000; ++i)
        rows[next() % rows.size()] = static_cast<unsigned char>(next() % 4 == 0 ? 0x20 : 0xE0);
    cases.push_back({"sparse lines", rows});

    for (const auto& [what, bytes] : cases) {
        const std::string stream = mvk::picture::compressRuns(bytes.data(), bytes.size());
        EXPECT_EQ(inflated(stream, bytes.size()), bytes) << what;
        if (bytes.size() >= 10'000'000) {
            EXPECT_LT(stream.size(), bytes.size() / 200) << what << ": runs are not copied";
        }
    }
}

TEST(PngEncoder, AFileHasSoundChunksAndItsRowsGiveBackThePixels) {
    // 7 x 5 pixels in rows of 9 words (the painter's rows may be padded), a different colour
    // in each, alpha left in the words and ignored.
    constexpr std::size_t width = 7, height = 5, stride = 9 * 4;
    std::vector<std::uint32_t> pixels(9 * height, 0xDEADBEEF);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            pixels[y * 9 + x] =
                0xFF000000u | static_cast<std::uint32_t>((x * 40) << 16 | (y * 50) << 8 | (x ^ y) * 30);
    const std::string png = mvk::picture::encodePng(pixels.data(), width, height, stride);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::vector<std::string> types;
    std::string idat;
    for (std::size_t at = 8; at < png.size();) {
        ASSERT_LE(at + 12, png.size());
        const std::uint32_t length = bigEndian(png, at);
        ASSERT_LE(at + 12 + length, png.size());
        types.push_back(png.substr(at + 4, 4));
        EXPECT_EQ(bigEndian(png, at + 8 + length), libdeflate_crc32(0, png.data() + at + 4, length + 4))
            << types.back();
        if (types.back() == "IHDR") {
            EXPECT_EQ(bigEndian(png, at + 8), width);
            EXPECT_EQ(bigEndian(png, at + 12), height);
            EXPECT_EQ(png.substr(at + 16, 5), std::string("\x08\x02\x00\x00\x00", 5));  // 8-bit RGB
        }
        if (types.back() == "IDAT")
            idat += png.substr(at + 8, length);
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    const std::vector<unsigned char> rows = inflated(idat, (1 + 3 * width) * height);
    ASSERT_EQ(rows.size(), (1 + 3 * width) * height);
    std::vector<unsigned char> above(3 * width, 0);
    for (std::size_t y = 0; y < height; ++y) {
        const unsigned char* line = rows.data() + y * (1 + 3 * width);
        ASSERT_EQ(line[0], 2) << "row " << y << " is filtered by the row above";
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[y * 9 + x];
            for (int c = 0; c < 3; ++c) {
                const auto value = static_cast<unsigned char>(line[1 + 3 * x + c] + above[3 * x + c]);
                EXPECT_EQ(value, static_cast<unsigned char>(p >> (16 - 8 * c)))
                    << x << "," << y << " channel " << c;
                above[3 * x + c] = value;
            }
        }
    }
    EXPECT_EQ(mvk::picture::encodePng(pixels.data(), 0, height, stride), "");
    EXPECT_EQ(mvk::picture::encodePng(pixels.data(), width, 0, stride), "");
}

}  // namespace
