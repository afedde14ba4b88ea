// Small URL helpers: query strings built and read in order, and URLs made safe for log lines.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovra {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~); a blank becomes %20.
std::string encodeUriComponent(std::string_view text);
// Decodes %XX escapes; with `plusIsSpace` (form encoding) a "+" is a blank. A broken escape stays as is.
std::string decodeUriComponent(std::string_view text, bool plusIsSpace = false);

// "a=1&b=x%20y", keys and values encoded, in the given order.
std::string buildQuery(const QueryParameters& parameters);
// The pairs of a query string (without the "?"), decoded, in order; "+" reads as a blank.
QueryParameters parseQuery(std::string_view query);
// `url` with the parameters appended after "?" (or "&" when it already has a query). A fragment stays last.
std::string appendQuery(std::string_view url, const QueryParameters& parameters);

// The URL for a log line: scheme, host, port and path only. User info is dropped, and a query or
// fragment is replaced by "?…" so the line shows there was one without what it held.
std::string redactUrlForLog(std::string_view url);

}  // namespace tovra
