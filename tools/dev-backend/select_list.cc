#include "tools/dev-backend/select_list.h"

#include <stdexcept>

#include "tools/dev-backend/dev_http.h"

namespace tovra::devbackend {
namespace {

bool isIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::vector<std::string> splitTopLevel(const std::string& text) {
  std::vector<std::string> parts;
  int depth = 0;
  std::string current;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth < 0) throw std::invalid_argument("unbalanced parentheses");
    if (c == ',' && depth == 0) {
      parts.push_back(trim(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (depth != 0) throw std::invalid_argument("unbalanced parentheses");
  parts.push_back(trim(current));
  return parts;
}

// "alias:name" or "name"; a "!hint" after the name is accepted and ignored.
void readName(std::string text, SelectItem& item) {
  if (auto bang = text.find('!'); bang != std::string::npos) text.resize(bang);
  if (auto colon = text.find(':'); colon != std::string::npos) {
    item.alias = trim(text.substr(0, colon));
    item.name = trim(text.substr(colon + 1));
  } else {
    item.name = trim(text);
    item.alias = item.name;
  }
  if (!isIdentifier(item.name) || !isIdentifier(item.alias)) throw std::invalid_argument("bad name in select: " + text);
}

}  // namespace

std::vector<SelectItem> parseSelect(const std::string& text) {
  std::vector<SelectItem> items;
  for (const std::string& part : splitTopLevel(text.empty() ? "*" : text)) {
    if (part.empty()) throw std::invalid_argument("empty item in select");
    SelectItem item;
    if (part == "*") {
      item.kind = SelectItem::Kind::all;
    } else if (auto open = part.find('('); open != std::string::npos) {
      if (part.back() != ')') throw std::invalid_argument("bad embedding in select: " + part);
      item.kind = SelectItem::Kind::embed;
      readName(part.substr(0, open), item);
      item.inner = parseSelect(part.substr(open + 1, part.size() - open - 2));
    } else {
      item.kind = SelectItem::Kind::column;
      readName(part, item);
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::optional<std::string> foreignKeyFor(const std::string& table) {
  if (table == "categories") return "category_id";
  if (table == "projects") return "project_id";
  return std::nullopt;
}

Json shapeRow(const Json& row, const std::vector<SelectItem>& items, const RowLookup& lookup) {
  Json out = Json::object();
  for (const auto& item : items) {
    switch (item.kind) {
      case SelectItem::Kind::all:
        for (const auto& [key, value] : row.items())
          if (!out.contains(key)) out[key] = value;
        break;
      case SelectItem::Kind::column: {
        auto it = row.find(item.name);
        out[item.alias] = it == row.end() ? Json(nullptr) : *it;
        break;
      }
      case SelectItem::Kind::embed: {
        const std::string foreignKey = foreignKeyFor(item.name).value();
        auto it = row.find(foreignKey);
        Json related = it == row.end() || it->is_null() ? Json(nullptr) : lookup(item.name, *it);
        out[item.alias] = related.is_null() ? Json(nullptr) : shapeRow(related, item.inner, lookup);
        break;
      }
    }
  }
  return out;
}

}  // namespace tovra::devbackend
