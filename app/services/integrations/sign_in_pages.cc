#include "app/services/integrations/sign_in_pages.h"

namespace tovra {

std::string signInPage(std::string_view message) {
  return std::string("<html><body style=\"") + kSignInPageStyle + "\"><p>" + std::string(message) +
         "</p></body></html>";
}

LoopbackResponse signInPageResponse(std::string html) {
  LoopbackResponse response;
  response.status = 200;
  response.headers = {{"Content-Type", "text/html; charset=utf-8"},
                      {"Cache-Control", "no-store"},
                      {"Referrer-Policy", "no-referrer"},
                      {"Connection", "close"}};
  response.body = std::move(html);
  return response;
}

LoopbackResponse signInNotFound() {
  LoopbackResponse response = LoopbackResponse::text(404, "Not found");
  response.headers.emplace_back("Connection", "close");
  return response;
}

}  // namespace tovra
