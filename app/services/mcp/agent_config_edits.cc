#include "app/services/mcp/agent_config_edits.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "app/services/mcp/mcp_message_reader.h"

namespace tovra {
namespace {

constexpr int kMaxSettingsDepth = 256;

bool isBareKey(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
}

bool hasHeaderLine(const std::string& text, const std::string& header) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line.compare(start, header.size(), header) == 0) return true;
  }
  return false;
}

std::string tomlString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

std::optional<std::string> codexConfigWithServer(const std::string& text, const std::string& name,
                                                 const std::string& url) {
  if (!isBareKey(name)) throw std::invalid_argument("The server name \"" + name + "\" cannot be a TOML key");
  const std::string header = "[mcp_servers." + name + "]";
  if (hasHeaderLine(text, header)) return std::nullopt;
  const std::string separator = text.empty() ? "" : text.ends_with('\n') ? "\n" : "\n\n";
  return text + separator + header + "\n" + "url = " + tomlString(url) + "\n";
}

std::string jsonConfigWithServer(const std::string& text, const std::string& name, const nlohmann::ordered_json& entry) {
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  if (!isBlank(text)) {
    if (jsonNestingDepth(text) > kMaxSettingsDepth) throw std::runtime_error("The settings file is nested too deeply");
    document = nlohmann::ordered_json::parse(text);
    if (!document.is_object()) throw std::runtime_error("The settings file does not hold a JSON object");
  }
  auto servers = document.find("mcpServers");
  if (servers != document.end() && !servers->is_object())
    throw std::runtime_error("\"mcpServers\" in the settings file is not an object");
  if (servers == document.end()) document["mcpServers"] = nlohmann::ordered_json::object();
  document["mcpServers"][name] = entry;
  return document.dump(2);
}

}  // namespace tovra
