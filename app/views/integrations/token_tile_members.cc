#include "app/views/integrations/token_tile_members.h"

#include <array>

#include "app/i18n/locale_settings.h"

namespace tovra {

namespace {

constexpr std::array<TokenTileMember, 9> kMembers = {{
    {IntegrationTileId::asana, "asana", "emblem-ok-symbolic", TokenCredential::token, "/0/my-apps"},
    {IntegrationTileId::monday, "monday", "view-grid-symbolic", TokenCredential::token, "/developers/apps"},
    {IntegrationTileId::jira, "jira", "applications-engineering-symbolic", TokenCredential::jira,
     "/manage-profile/security/api-tokens"},
    {IntegrationTileId::linear, "linear", "media-playlist-consecutive-symbolic", TokenCredential::token,
     "/settings/api"},
    {IntegrationTileId::todoist, "todoist", "view-list-bullet-symbolic", TokenCredential::token,
     "/app/settings/integrations/developer"},
    {IntegrationTileId::notion, "notion", "x-office-document-symbolic", TokenCredential::token, "/my-integrations"},
    {IntegrationTileId::slack, "slack", "bookmark-new-symbolic", TokenCredential::token, "/apps"},
    {IntegrationTileId::teams, "teams", "system-users-symbolic", TokenCredential::code, ""},
    {IntegrationTileId::outlookCalendar, "outlook-calendar", "x-office-calendar-symbolic", TokenCredential::code, ""},
}};

}  // namespace

TokenTileTexts TokenTileMember::texts() const {
  const auto& s = t().integrations;
  switch (id) {
    case IntegrationTileId::asana:
      return {s.asana_title, s.asana_subtitle, s.asana_connect_dialog_title, s.asana_connect_dialog_get_token,
              s.asana_connect_dialog_token_hint, s.asana_connect_dialog_help, s.asana_connect_failed};
    case IntegrationTileId::monday:
      return {s.monday_title, s.monday_subtitle, s.monday_connect_dialog_title, s.monday_connect_dialog_get_token,
              s.monday_connect_dialog_token_hint, s.monday_connect_dialog_help, s.monday_connect_failed};
    case IntegrationTileId::jira:
      return {s.jira_title, s.jira_subtitle, s.jira_connect_dialog_title, s.jira_connect_dialog_get_token,
              s.jira_connect_dialog_token_hint, s.jira_connect_dialog_help, s.jira_connect_failed};
    case IntegrationTileId::linear:
      return {s.linear_title, s.linear_subtitle, s.linear_connect_dialog_title, s.linear_connect_dialog_get_token,
              s.linear_connect_dialog_token_hint, s.linear_connect_dialog_help, s.linear_connect_failed};
    case IntegrationTileId::todoist:
      return {s.todoist_title, s.todoist_subtitle, s.todoist_connect_dialog_title, s.todoist_connect_dialog_get_token,
              s.todoist_connect_dialog_token_hint, s.todoist_connect_dialog_help, s.todoist_connect_failed};
    case IntegrationTileId::notion:
      return {s.notion_title, s.notion_subtitle, s.notion_connect_dialog_title, s.notion_connect_dialog_get_token,
              s.notion_connect_dialog_token_hint, s.notion_connect_dialog_help, s.notion_connect_failed};
    case IntegrationTileId::slack:
      return {s.slack_title, s.slack_subtitle, s.slack_connect_dialog_title, s.slack_connect_dialog_get_token,
              s.slack_connect_dialog_token_hint, s.slack_connect_dialog_help, s.slack_connect_failed};
    case IntegrationTileId::teams:
      return {s.teams_title, s.teams_subtitle, s.teams_connect_dialog_title, s.teams_connect_dialog_get_code,
              s.teams_connect_dialog_code_hint, s.teams_connect_dialog_help, s.teams_connect_failed};
    case IntegrationTileId::outlookCalendar:
      return {s.outlook_calendar_title, s.outlook_calendar_subtitle, s.outlook_calendar_connect_dialog_title,
              s.outlook_calendar_connect_dialog_get_code, s.outlook_calendar_connect_dialog_code_hint,
              s.outlook_calendar_connect_dialog_help, s.outlook_calendar_connect_failed};
    default: break;
  }
  return {};
}

std::string TokenTileMember::connectedAs(const std::string& account) const {
  const auto& s = t().integrations;
  switch (id) {
    case IntegrationTileId::asana: return s.asana_connected_as({.account = account});
    case IntegrationTileId::monday: return s.monday_connected_as({.account = account});
    case IntegrationTileId::jira: return s.jira_connected_as({.account = account});
    case IntegrationTileId::linear: return s.linear_connected_as({.account = account});
    case IntegrationTileId::todoist: return s.todoist_connected_as({.account = account});
    case IntegrationTileId::notion: return s.notion_connected_as({.account = account});
    case IntegrationTileId::slack: return s.slack_connected_as({.account = account});
    case IntegrationTileId::teams: return s.teams_connected_as({.account = account});
    case IntegrationTileId::outlookCalendar: return s.outlook_calendar_connected_as({.account = account});
    default: break;
  }
  return account;
}

std::optional<std::string> TokenTileMember::pageAddress(const TokenPageHosts& hosts) const {
  const std::string* host = nullptr;
  switch (id) {
    case IntegrationTileId::asana: host = &hosts.asana; break;
    case IntegrationTileId::monday: host = &hosts.monday; break;
    case IntegrationTileId::jira: host = &hosts.jira; break;
    case IntegrationTileId::linear: host = &hosts.linear; break;
    case IntegrationTileId::todoist: host = &hosts.todoist; break;
    case IntegrationTileId::notion: host = &hosts.notion; break;
    case IntegrationTileId::slack: host = &hosts.slack; break;
    default: return std::nullopt;
  }
  std::string base = *host;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(pagePath);
}

const TokenTileMember* tokenTileMember(IntegrationTileId id) {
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
