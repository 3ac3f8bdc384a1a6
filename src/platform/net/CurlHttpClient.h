#pragma once
// The engine's HTTP client on libcurl's multi interface. Poll() drives every transfer without
// waiting (curl_multi_perform never blocks; name resolution runs on curl's resolver thread), so a
// dead or slow address costs a frame nothing. TLS verifies peers against the system's
// certificate store; only http and https are spoken, redirects included.

#include <memory>

#include "engine/Http.h"

namespace engine::net {

struct CurlOptions {
  // Redirects followed per request (picture addresses usually redirect once).
  long maxRedirects = 3;
  // Largest header block accepted, in bytes.
  std::size_t maxHeaderBytes = 64 * 1024;
};

// Null (logged) when libcurl cannot be loaded or initialised. libcurl is loaded on first use.
std::unique_ptr<HttpClient> CreateCurlHttpClient(CurlOptions options = {});

}  // namespace engine::net
