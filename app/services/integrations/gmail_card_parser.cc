#include "app/services/integrations/gmail_card_parser.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"

namespace tovra {

namespace {

std::optional<std::string> subjectOf(const nlohmann::json& message) {
  const nlohmann::json* headers = nullptr;
  if (message.is_object() && message.contains("payload") && message["payload"].is_object() &&
      message["payload"].contains("headers") && message["payload"]["headers"].is_array())
    headers = &message["payload"]["headers"];
  if (!headers) return std::nullopt;
  for (const nlohmann::json& header : *headers)
    if (cardTextAt(header, {"name"}) == "Subject") return cardTextAt(header, {"value"});
  return std::nullopt;
}

}  // namespace

models::ExternalTaskCard cardFromGmailJson(const nlohmann::json& message) {
  models::ExternalTaskCard card;
  card.id = requiredCardId(message);
  card.provider = "gmail";
  const std::optional<std::string> snippet = nonEmptyCardText(cardTextAt(message, {"snippet"}));
  const std::optional<std::string> subject = nonEmptyCardText(subjectOf(message));
  card.title = subject ? *subject : snippet.value_or("");
  card.description = snippet;
  return card;
}

}  // namespace tovra
