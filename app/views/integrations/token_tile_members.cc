#include "app/views/integrations/token_tile_members.h"

#include <vector>

#include "app/i18n/locale_settings.h"

namespace tovra {

std::string TokenPageHosts::hostOf(const IntegrationRow& row) const {
  auto found = overrides.find(row.id);
  return found == overrides.end() ? std::string(row.tokenPageHost) : found->second;
}

std::string TokenTileMember::text(std::string_view key) const {
  const std::string path = "integrations." + std::string(integrationRow(id).providerId) + "_" + std::string(key);
  std::optional<TranslationValue> value = t()[path];
  return value ? value->text() : std::string();
}

TokenTileTexts TokenTileMember::texts() const {
  const bool code = credential == TileKind::code;
  return {text("title"),
          text("subtitle"),
          text("connect_dialog_title"),
          text(code ? "connect_dialog_get_code" : "connect_dialog_get_token"),
          text(code ? "connect_dialog_code_hint" : "connect_dialog_token_hint"),
          text("connect_dialog_help"),
          text("connect_failed")};
}

std::string TokenTileMember::connectedAs(const std::string& account) const {
  std::optional<TranslationValue> value =
      t()["integrations." + std::string(integrationRow(id).providerId) + "_connected_as"];
  return value ? value->call({{"account", account}}) : account;
}

std::optional<std::string> TokenTileMember::pageAddress(const TokenPageHosts& hosts) const {
  const IntegrationRow& row = integrationRow(id);
  if (row.tokenPagePath.empty()) return std::nullopt;
  std::string base = hosts.hostOf(row);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(row.tokenPagePath);
}

const TokenTileMember* tokenTileMember(IntegrationTileId id) {
  static const std::vector<TokenTileMember> kMembers = [] {
    std::vector<TokenTileMember> members;
    for (const IntegrationRow& row : kIntegrations)
      if (row.tile != TileKind::own)
        members.push_back({row.id, tileKeyPrefix(row.id), row.tileIcon.data(), row.tile});
    return members;
  }();
  for (const TokenTileMember& member : kMembers)
    if (member.id == id) return &member;
  return nullptr;
}

std::string trimmedField(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace tovra
