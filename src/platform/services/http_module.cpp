// libcascade_http.so: the one place the game's leaderboard client uses
// cpp-httplib (see http_module.hpp).
#include "platform/services/http_module.hpp"

#include <httplib.h>

#include <string>

// Makes one blocking HTTP request and passes the outcome to answer. Any reply counts as an answer,
// so a 404 arrives as 404 with its body. The bytes belong to the local result r, so answer must
// copy what it wants to keep before returning.
extern "C" __attribute__((visibility("default"))) void cascade_http_request(const char* host, int port,
                                                                            const char* path, const char* body,
                                                                            std::size_t length,
                                                                            CascadeHttpAnswer answer, void* context) {
  httplib::Client c(host, port);
  c.set_connection_timeout(3);
  c.set_read_timeout(30);
  c.set_write_timeout(10);
  auto r = body ? c.Post(path, body, length, "application/json") : c.Get(path);
  if (r)
    answer(context, r->status, r->body.data(), r->body.size());
  else
    answer(context, 0, "", 0);
}
