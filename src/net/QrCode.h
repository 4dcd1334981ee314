// QR code images (libqrencode and libpng behind this one file).
#pragma once
#include <string>

namespace kestrel {

// PNG bytes of the text's QR code: the smallest version that holds it, error
// correction M, `moduleSize` pixels per module, `border` modules of quiet
// zone, black on white. Throws std::runtime_error when the text does not fit.
std::string QrPng(const std::string& text, int moduleSize = 4, int border = 0);

// "data:image/png;base64," and the MIME base64 text (76-character lines,
// each ended by a line feed) of QrPng(text).
std::string QrPngDataUrl(const std::string& text);

// Base64 in lines of 76 characters, each ended by a line feed.
std::string MimeBase64(const std::string& bytes);

}  // namespace kestrel
