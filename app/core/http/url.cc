#include "app/core/http/url.h"

namespace tovra {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string encodeUriComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

std::string decodeUriComponent(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

std::string buildQuery(const QueryParameters& parameters) {
  std::string out;
  for (const auto& [key, value] : parameters) {
    if (!out.empty()) out.push_back('&');
    out.append(encodeUriComponent(key)).append("=").append(encodeUriComponent(value));
  }
  return out;
}

QueryParameters parseQuery(std::string_view query) {
  QueryParameters out;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    if (!part.empty()) {
      const std::size_t eq = part.find('=');
      if (eq == std::string_view::npos)
        out.emplace_back(decodeUriComponent(part, true), std::string());
      else
        out.emplace_back(decodeUriComponent(part.substr(0, eq), true), decodeUriComponent(part.substr(eq + 1), true));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return out;
}

std::string appendQuery(std::string_view url, const QueryParameters& parameters) {
  if (parameters.empty()) return std::string(url);
  const std::size_t hash = url.find('#');
  const std::string_view head = url.substr(0, hash);
  const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : url.substr(hash);
  std::string out(head);
  if (head.find('?') == std::string_view::npos)
    out.push_back('?');
  else if (!head.ends_with('?') && !head.ends_with('&'))
    out.push_back('&');
  out.append(buildQuery(parameters)).append(fragment);
  return out;
}

std::string redactUrlForLog(std::string_view url) {
  const std::size_t cut = url.find_first_of("?#");
  std::string_view head = url.substr(0, cut);
  std::string out;
  // Drop "user:password@" from the authority.
  const std::size_t schemeEnd = head.find("://");
  if (schemeEnd != std::string_view::npos) {
    const std::size_t authorityStart = schemeEnd + 3;
    const std::size_t authorityEnd = head.find('/', authorityStart);
    const std::string_view authority = head.substr(authorityStart, authorityEnd - authorityStart);
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      out.append(head.substr(0, authorityStart)).append(authority.substr(at + 1));
      if (authorityEnd != std::string_view::npos) out.append(head.substr(authorityEnd));
      head = {};
    }
  }
  if (!head.empty()) out.append(head);
  if (cut != std::string_view::npos) out.append("?…");
  return out;
}

}  // namespace tovra
