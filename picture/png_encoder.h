// PNG files of the pictures the window library paints, encoded for speed. A drawing's picture is
// mostly paper with thin lines: predicted from the row above (PNG's filter "up"), nearly every
// byte is a zero in a long run, and the encoder is built for exactly that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mvk::picture {

// The PNG file (8-bit RGB, not interlaced) of width x height pixels given as 0xAARRGGBB words
// (alpha ignored), `stride` bytes from the start of one row to the next. Empty when the image is
// empty or too large for one PNG (its filtered rows over 2 GiB).
std::string encodePng(const std::uint32_t* pixels, std::size_t width, std::size_t height, std::size_t stride);

// The compressed stream the encoder writes (zlib format, RFC 1950/1951): the bytes as literals
// and their runs as copies of the byte before, in one block with Huffman codes of its own.
std::string compressRuns(const unsigned char* data, std::size_t size);

}  // namespace mvk::picture
