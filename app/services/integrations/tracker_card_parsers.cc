#include "app/services/integrations/tracker_card_parsers.h"

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/services/integrations/token_import_connection.h"

namespace tovra {
namespace {

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

std::string joinedContext(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += " \u00b7 ";
    out += part;
  }
  return out;
}

models::ExternalTaskCard card(std::string id, const char* provider, const nlohmann::json& item, const char* titleKey,
                              std::optional<std::string> description, std::optional<std::string> context) {
  return models::ExternalTaskCard{.id = std::move(id),
                                  .provider = provider,
                                  .title = jsonText(item, titleKey).value_or(""),
                                  .description = nonEmpty(std::move(description)),
                                  .context = nonEmpty(std::move(context))};
}

const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  static const nlohmann::json kNone;
  if (!object.is_object()) return kNone;
  const auto found = object.find(key);
  return found == object.end() ? kNone : *found;
}

}  // namespace

models::ExternalTaskCard cardFromAsanaJson(const nlohmann::json& task) {
  std::vector<std::string> projects;
  if (const nlohmann::json& list = member(task, "projects"); list.is_array())
    for (const nlohmann::json& project : list) projects.push_back(jsonText(project, "name").value_or(""));
  return card(task.at("gid").get<std::string>(), "asana", task, "name", jsonText(task, "notes"),
              joinedContext(projects));
}

models::ExternalTaskCard cardFromGithubJson(const nlohmann::json& issue) {
  const std::optional<std::string> repository = jsonText(member(issue, "repository"), "full_name");
  const nlohmann::json& number = member(issue, "number");
  const std::string id = repository && number.is_number_integer()
                             ? *repository + "#" + std::to_string(number.get<std::int64_t>())
                             : std::to_string(issue.at("id").get<std::int64_t>());
  return card(id, "github", issue, "title", jsonText(issue, "body"), repository);
}

models::ExternalTaskCard cardFromJiraJson(const nlohmann::json& issue) {
  const nlohmann::json& fields = member(issue, "fields");
  // A rich-text document is no description.
  return card(issue.at("id").get<std::string>(), "jira", fields, "summary", jsonText(fields, "description"),
              jsonText(member(fields, "project"), "name"));
}

models::ExternalTaskCard cardFromTodoistJson(const nlohmann::json& task, const std::string& projectName) {
  return card(task.at("id").get<std::string>(), "todoist", task, "content", jsonText(task, "description"),
              projectName);
}

models::ExternalTaskCard cardFromTrelloJson(const nlohmann::json& trelloCard) {
  const std::string context = joinedContext({jsonText(member(trelloCard, "board"), "name").value_or(""),
                                             jsonText(member(trelloCard, "list"), "name").value_or("")});
  return card(trelloCard.at("id").get<std::string>(), "trello", trelloCard, "name", jsonText(trelloCard, "desc"),
              context);
}

}  // namespace tovra
