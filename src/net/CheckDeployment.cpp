/*
 * Probes a web address in a fixed order, first the cache manifest, then its MIME type, then
 * index.html, and stops at the first failed probe with a text for the user. A status other than
 * 200 counts as missing.
 */
#include "net/CheckDeployment.h"

#include "model/host/Host.h"
#include "platform/Http.h"

namespace kestrel {

namespace {
HttpResponse Get(const std::string& url) {
  HttpRequest r;
  r.url = url;
  r.connectTimeoutSeconds = 30;
  r.lowSpeedSeconds = 60;
  return HttpSend(r);
}
}  // namespace

std::pair<bool, std::string> check_deployment(std::string url) {
  if (url.empty() || url.back() != '/') url += '/';
  HttpResponse found = Get(url + "OfflineApp.appcache");
  // found is replaced here, so the type check below looks at whichever manifest answered.
  if (found.status != 200) found = Get(url + "OfflineApp.manifest");
  if (found.status != 200)
    return {false, Translate("No deployment found at this URL. Check that you have the correct URL.")};
  auto type = found.headers.find("content-type");
  if (type == found.headers.end() || type->second != "text/cache-manifest")
    return {false, Translate("Bad cache manifest: Set MIME type of .appcache to 'text/cache-manifest'")};
  if (Get(url + "index.html").status != 200)
    return {false, Translate("Missing index.html. Check Deploy and whether ftp is working.")};
  return {true, Translate("Everything is good, everything is fine.")};
}

}  // namespace kestrel
