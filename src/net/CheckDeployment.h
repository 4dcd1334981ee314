// Checks a deployment on a web server: a cache manifest of the right type
// and an index.html. Every request has a connect and a stall limit.
#pragma once
#include <string>
#include <utility>

namespace kestrel {

// (success, the text for the user). Throws HttpError when the server
// cannot be reached.
std::pair<bool, std::string> check_deployment(std::string url);

}  // namespace kestrel
