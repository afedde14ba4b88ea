// The nine tiles that connect with a pasted credential: what differs between them (key prefix, glyph,
// credential, token page and texts). The tiles and dialogs themselves are one template.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/views/integrations/integration_catalogue.h"

namespace tovra {

enum class TokenCredential {
  token,  // one masked token field, "-token-field"; the link opens the service's token page
  code,   // one unmasked authorization-code field, "-code-field"; the link opens a fresh sign-in
  jira,   // site address, account e-mail and a masked token
};

// The hosts of the token pages (public ones by default); tests point them elsewhere.
struct TokenPageHosts {
  std::string asana = "https://app.asana.com";
  std::string monday = "https://monday.com";
  std::string jira = "https://id.atlassian.com";
  std::string linear = "https://linear.app";
  std::string todoist = "https://app.todoist.com";
  std::string notion = "https://www.notion.so";
  std::string slack = "https://api.slack.com";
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
  std::string_view prefix;  // "asana" of "asana-connect"
  const char* icon;
  TokenCredential credential;
  std::string_view pagePath;  // the token page; empty for the sign-in members

  TokenTileTexts texts() const;
  std::string connectedAs(const std::string& account) const;
  // Host and path of the token page; none for the sign-in members.
  std::optional<std::string> pageAddress(const TokenPageHosts& hosts) const;
};

// Asana, Monday, Jira, Linear, Todoist, Notion, Slack, Microsoft Teams, Outlook Calendar.
const TokenTileMember* tokenTileMember(IntegrationTileId id);

// A field's value as it is handed on: leading and trailing white space removed, nothing else checked.
std::string trimmedField(std::string_view text);

}  // namespace tovra
