// The tiles that connect with a pasted credential: what differs between them (key prefix, glyph,
// credential, token page and texts), all read from their catalogue rows. The tiles and dialogs
// themselves are one template.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/views/integrations/integration_catalogue.h"

namespace tovra {

// The hosts of the token pages: the rows' public ones unless set here; tests point them elsewhere.
struct TokenPageHosts {
  std::map<IntegrationId, std::string> overrides;

  std::string hostOf(const IntegrationRow& row) const;
};

struct TokenTileTexts {
  std::string title;
  std::string subtitle;
  std::string dialogTitle;
  std::string linkLabel;
  std::string fieldHint;  // the token's (or code's) hint
  std::string help;
  std::string failure;
};

struct TokenTileMember {
  IntegrationTileId id;
  std::string prefix;  // "<id>" of "<id>-connect"
  const char* icon;
  TileKind credential;  // token, code or siteToken

  TokenTileTexts texts() const;
  // The member's text "integrations.<provider id>_<key>".
  std::string text(std::string_view key) const;
  std::string connectedAs(const std::string& account) const;
  // Host and path of the token page; none for the sign-in (code) members.
  std::optional<std::string> pageAddress(const TokenPageHosts& hosts) const;
};

// The member of a token, code or site-token tile; nullptr for a tile of its own.
const TokenTileMember* tokenTileMember(IntegrationTileId id);

// A field's value as it is handed on: leading and trailing white space removed, nothing else checked.
std::string trimmedField(std::string_view text);

}  // namespace tovra
