#include "app/services/integrations/oauth_form.h"

namespace tovra {
namespace {

std::string encodeFormComponent(std::string_view text) {
  std::string out;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t blank = text.find(' ', start);
    const std::size_t end = blank == std::string_view::npos ? text.size() : blank;
    out += encodeUriComponent(text.substr(start, end - start));
    if (blank == std::string_view::npos) break;
    out += '+';
    start = blank + 1;
  }
  return out;
}

}  // namespace

std::string encodeForm(const QueryParameters& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out += '&';
    out += encodeFormComponent(key) + '=' + encodeFormComponent(value);
  }
  return out;
}

std::string withFormQuery(std::string_view url, const QueryParameters& fields) {
  return std::string(url) + '?' + encodeForm(fields);
}

HttpRequest formPost(std::string url, const QueryParameters& fields) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = encodeForm(fields);
  return request;
}

}  // namespace tovra
