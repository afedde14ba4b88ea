#include "app/services/integrations/task_card_parsers.h"

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace tovra {
namespace {

// The text at the end of `path`, or none when any step is missing or not of its kind.
std::optional<std::string> textAt(const nlohmann::json& root, std::initializer_list<const char*> path) {
  const nlohmann::json* node = &root;
  for (const char* key : path) {
    if (!node->is_object()) return std::nullopt;
    const auto found = node->find(key);
    if (found == node->end()) return std::nullopt;
    node = &*found;
  }
  if (!node->is_string()) return std::nullopt;
  return node->get<std::string>();
}

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

std::string requiredId(const nlohmann::json& item) {
  std::optional<std::string> id = textAt(item, {"id"});
  if (!id) throw std::invalid_argument("card item without an id");
  return *id;
}

std::optional<std::string> subjectOf(const nlohmann::json& message) {
  const nlohmann::json* headers = nullptr;
  if (message.is_object() && message.contains("payload") && message["payload"].is_object() &&
      message["payload"].contains("headers") && message["payload"]["headers"].is_array())
    headers = &message["payload"]["headers"];
  if (!headers) return std::nullopt;
  for (const nlohmann::json& header : *headers)
    if (textAt(header, {"name"}) == "Subject") return textAt(header, {"value"});
  return std::nullopt;
}

}  // namespace

models::ExternalTaskCard cardFromGmailJson(const nlohmann::json& message) {
  models::ExternalTaskCard card;
  card.id = requiredId(message);
  card.provider = "gmail";
  const std::optional<std::string> snippet = nonEmpty(textAt(message, {"snippet"}));
  const std::optional<std::string> subject = nonEmpty(subjectOf(message));
  card.title = subject ? *subject : snippet.value_or("");
  card.description = snippet;
  return card;
}

models::ExternalTaskCard cardFromTeamsChatJson(const nlohmann::json& chat) {
  models::ExternalTaskCard card;
  card.id = requiredId(chat);
  card.provider = "teams";
  card.title = textAt(chat, {"lastMessagePreview", "body", "content"}).value_or("");
  card.context = nonEmpty(textAt(chat, {"topic"}));
  if (!card.context) card.context = nonEmpty(textAt(chat, {"lastMessagePreview", "from", "user", "displayName"}));
  return card;
}

}  // namespace tovra
