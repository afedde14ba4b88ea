// The connection state of the twelve single-account integrations: one table gives each its status
// name, provider id and connect-failure message; ConnectionState<K> is the state type of integration K.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovra {

enum class IntegrationConnection {
  appleCalendar, outlook, trello, github, asana, monday, jira, linear, todoist, notion, slack, teams
};

enum class ConnectionStatus { disconnected, connecting, connected };

struct IntegrationConnectionTraits {
  std::string_view statusName;  // the status enum's name in its text form
  std::string_view providerId;  // as revocations name it
  std::string_view connectFailedMessage;
};

inline constexpr std::array<IntegrationConnectionTraits, 12> kIntegrationConnections = {{
    {"CalendarConnectionStatus", "apple_calendar", "Calendar integration connect failed"},
    {"OutlookConnectionStatus", "outlook_calendar", "Outlook Calendar connect failed"},
    {"TrelloConnectionStatus", "trello", "Trello connect failed"},
    {"GithubConnectionStatus", "github", "GitHub connect failed"},
    {"AsanaConnectionStatus", "asana", "Asana connect failed"},
    {"MondayConnectionStatus", "monday", "Monday connect failed"},
    {"JiraConnectionStatus", "jira", "Jira connect failed"},
    {"LinearConnectionStatus", "linear", "Linear connect failed"},
    {"TodoistConnectionStatus", "todoist", "Todoist connect failed"},
    {"NotionConnectionStatus", "notion", "Notion connect failed"},
    {"SlackConnectionStatus", "slack", "Slack connect failed"},
    {"TeamsConnectionStatus", "teams", "Microsoft Teams connect failed"},
}};

constexpr const IntegrationConnectionTraits& traitsOf(IntegrationConnection kind) {
  return kIntegrationConnections[static_cast<std::size_t>(kind)];
}

// "AsanaConnectionStatus.connected"
std::string connectionStatusText(IntegrationConnection kind, ConnectionStatus status);

template <IntegrationConnection K>
struct ConnectionState {
  ConnectionStatus status = ConnectionStatus::disconnected;
  std::optional<std::string> accountName;  // only when connected, and only when the service has one

  static ConnectionState disconnected() { return {}; }
  static ConnectionState connecting() { return {ConnectionStatus::connecting, std::nullopt}; }
  static ConnectionState connected(std::optional<std::string> name) { return {ConnectionStatus::connected, std::move(name)}; }

  std::string statusText() const { return connectionStatusText(K, status); }
  friend bool operator==(const ConnectionState&, const ConnectionState&) = default;
};

using CalendarConnectionState = ConnectionState<IntegrationConnection::appleCalendar>;
using OutlookConnectionState = ConnectionState<IntegrationConnection::outlook>;
using TrelloConnectionState = ConnectionState<IntegrationConnection::trello>;
using GithubConnectionState = ConnectionState<IntegrationConnection::github>;
using AsanaConnectionState = ConnectionState<IntegrationConnection::asana>;
using MondayConnectionState = ConnectionState<IntegrationConnection::monday>;
using JiraConnectionState = ConnectionState<IntegrationConnection::jira>;
using LinearConnectionState = ConnectionState<IntegrationConnection::linear>;
using TodoistConnectionState = ConnectionState<IntegrationConnection::todoist>;
using NotionConnectionState = ConnectionState<IntegrationConnection::notion>;
using SlackConnectionState = ConnectionState<IntegrationConnection::slack>;
using TeamsConnectionState = ConnectionState<IntegrationConnection::teams>;

}  // namespace tovra
