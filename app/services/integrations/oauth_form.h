// The form bodies and addresses of the OAuth endpoints: application/x-www-form-urlencoded, where a blank
// is "+" (scopes are blank-separated), and a form POST that asks for a JSON answer.
#pragma once

#include <string>
#include <string_view>

#include "app/core/http/http_client.h"
#include "app/core/http/url.h"

namespace tovra {

// "a=1&scope=x+y", keys and values form-encoded, in the given order.
std::string encodeForm(const QueryParameters& fields);
// `url` with the fields form-encoded after "?".
std::string withFormQuery(std::string_view url, const QueryParameters& fields);
// A POST of `fields` to `url` with "Accept: application/json".
HttpRequest formPost(std::string url, const QueryParameters& fields);

}  // namespace tovra
