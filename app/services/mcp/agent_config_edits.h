// The changes the agent connector makes to an agent's settings text, kept apart from the file work so
// each rule reads on its own.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tovra {

// The Codex TOML with a "[mcp_servers.<name>]" section for `url` appended, or none when a line already
// starts with that header (leading blanks allowed; a commented-out header does not count). The file is
// never parsed otherwise: a section of that name with another URL stays as it is. Throws
// std::invalid_argument for a name that is not a bare TOML key.
std::optional<std::string> codexConfigWithServer(const std::string& text, const std::string& name,
                                                 const std::string& url);

// The JSON settings text with `entry` under "mcpServers" → `name`: an existing entry of that name is
// replaced where it stands, a new one goes last, every other key stays. Written with two-space indent
// and no newline at the end. Blank text is read as {}. Throws for text that is not a JSON object (or
// is nested too deeply to handle) and for a "mcpServers" that is not an object.
std::string jsonConfigWithServer(const std::string& text, const std::string& name, const nlohmann::ordered_json& entry);

}  // namespace tovra
