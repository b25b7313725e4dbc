#pragma once
// The leaderboard's HTTP requests are made in a module of their own,
// libcascade_http.so, which the request thread loads the first time it sends
// one: cpp-httplib comes with OpenSSL and brotli, and a start that sends
// nothing (most starts) should not load them. The game and the module share
// only this plain entry point.
#include <cstddef>

#define CASCADE_HTTP_MODULE "libcascade_http.so"
#define CASCADE_HTTP_ENTRY "cascade_http_request"

extern "C" {
// What came back: status 0 when no answer came (unreachable, timed out).
using CascadeHttpAnswer = void (*)(void* context, int status, const char* body, std::size_t length);
// A POST of body (JSON) to http://host:port/path, or a GET when body is null;
// blocks until answered or timed out, then calls answer once.
void cascade_http_request(const char* host, int port, const char* path, const char* body, std::size_t length,
                          CascadeHttpAnswer answer, void* context);
}
