// The reads every source's card parser shares: an empty text is absent, a missing member is null, and
// a card's context joins its non-empty parts with a middle dot.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

std::optional<std::string> nonEmptyCardText(std::optional<std::string> text);

// The member `key` of `object`, or null when `object` is no object or lacks it.
const nlohmann::json& cardJsonMember(const nlohmann::json& object, const char* key);

// "Board · List", skipping empty parts.
std::string joinedCardContext(const std::vector<std::string>& parts);

// The text at the end of `path`, or none when any step is missing or not of its kind.
std::optional<std::string> cardTextAt(const nlohmann::json& root, std::initializer_list<const char*> path);

// The text "id"; throws std::invalid_argument without one.
std::string requiredCardId(const nlohmann::json& item);

// A tracker card: the title from `titleKey` (empty when missing), empty description and context absent.
models::ExternalTaskCard trackerCard(std::string id, const char* provider, const nlohmann::json& item,
                                     const char* titleKey, std::optional<std::string> description,
                                     std::optional<std::string> context);

}  // namespace tovra
