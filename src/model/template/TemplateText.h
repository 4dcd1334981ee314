// Text helpers of the template formatter: UTF-8 code points, number and
// quoted source forms.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/template/JFormat.h"

namespace kestrel::tmpl {

// Code points of a UTF-8 text; a byte that starts no valid sequence reads as U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(const std::vector<char32_t>& cps);
size_t CodePointCount(std::string_view text);

// The shortest decimal form that reads back to the same double, laid out with
// a fixed point for decimal exponents -4..15 and as "1e+16" beyond.
std::string FloatRepr(double d);

// A whole number of a JSON value (signed or an unsigned that fits), else nullopt.
std::optional<int64_t> AsInt(const TemplateValue::Json& j);
// A number (whole or fraction) as double; the caller checks is_number first.
double AsDouble(const TemplateValue::Json& j);

// Element count of a text (characters), list or map; nullopt for other kinds.
std::optional<size_t> Length(const TemplateValue& v);
// The element of a list at a position 0..size-1 (the caller checks bounds).
TemplateValue ListElement(const TemplateValue& list, size_t index);

// A name for a value's kind in error texts ("text", "whole number", ...).
std::string KindName(const TemplateValue& v);

}  // namespace kestrel::tmpl
