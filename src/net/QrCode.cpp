/*
 * Turns text into a QR code and writes it as a 1-bit grey PNG in memory. QrPng lets libqrencode
 * compute the modules, then scales them up row by row while libpng passes its output to AppendPng,
 * which collects it in a string. QrPngDataUrl wraps that image through MimeBase64.
 */
#include "net/QrCode.h"

#include <png.h>
#include <qrencode.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "base/Digest.h"

namespace kestrel {

namespace {
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// A string needs no flushing, but without a function libpng would use its own, which treats the
// target as a FILE.
void FlushPng(png_structp) {}
}  // namespace

std::string QrPng(const std::string& text, int moduleSize, int border) {
  // Version 0: the smallest that holds the text; 8-bit mode keeps any bytes.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                        QR_ECLEVEL_M),
      QRcode_free);
  if (!code) throw std::runtime_error("the text does not fit in a QR code");
  const int modules = code->width;
  // For 21 modules, a border of 4 and 4 pixels per module this is (21 + 8) * 4 = 116 pixels, so a
  // row below takes 15 bytes.
  const int side = (modules + 2 * border) * moduleSize;

  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("cannot write PNG");
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here with a non-zero value, so this branch also handles
  // failures of the calls below.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    throw std::runtime_error("cannot write PNG");
  }
  png_set_write_fn(png, &out, AppendPng, FlushPng);
  png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row((side + 7) / 8);
  for (int y = 0; y < side; ++y) {
    // With a border of 1 and 4 pixels per module, y 0 to 3 give -1, the quiet zone, and y 4 gives
    // module row 0.
    const int my = y / moduleSize - border;
    std::fill(row.begin(), row.end(), 0xff);  // 1 bits are white
    for (int x = 0; x < side; ++x) {
      const int mx = x / moduleSize - border;
      const bool dark = mx >= 0 && my >= 0 && mx < modules && my < modules && (code->data[my * modules + mx] & 1);
      // The leftmost pixel is the highest bit: x = 10 clears 0x20 in byte 1.
      if (dark) row[x / 8] &= static_cast<png_byte>(~(0x80 >> (x % 8)));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string MimeBase64(const std::string& bytes) {
  const std::string flat = Base64Encode(bytes);
  std::string out;
  // One line feed per line: 136 characters make lines of 76 and 60, and 136 + 1 + 1 = 138 bytes
  // are reserved.
  out.reserve(flat.size() + flat.size() / 76 + 1);
  for (size_t i = 0; i < flat.size(); i += 76) {
    out.append(flat, i, 76);
    out += '\n';
  }
  return out;
}

std::string QrPngDataUrl(const std::string& text) { return "data:image/png;base64," + MimeBase64(QrPng(text, 4, 0)); }

}  // namespace kestrel
