#include "app/i18n/translations.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace tovra {
namespace {

// The key index of a path, by binary search over the generated path index.
std::optional<int> keyIndexOf(std::string_view path) {
  const std::uint16_t* begin = i18n::kKeysByPath;
  const std::uint16_t* end = begin + i18n::kKeyCount;
  const std::uint16_t* it = std::lower_bound(
      begin, end, path, [](std::uint16_t key, std::string_view p) { return i18n::kKeys[key].path < p; });
  if (it == end || i18n::kKeys[*it].path != path) return std::nullopt;
  return *it;
}

std::string describe(const i18n::KeyInfo& key) { return std::string(key.path); }

}  // namespace

const std::string& TranslationValue::text() const {
  if (isFunction()) throw std::logic_error(describe(*_key) + " takes arguments");
  return _entry->text;
}

std::string TranslationValue::call(std::span<const NamedArg> args) const {
  if (!isFunction()) throw std::logic_error(describe(*_key) + " is a plain text");
  const auto params = _key->params;
  std::vector<const std::string*> values(params.size(), nullptr);
  for (const NamedArg& arg : args) {
    auto it = std::find_if(params.begin(), params.end(),
                           [&](const i18n::ParamInfo& p) { return p.name == arg.name; });
    if (it == params.end()) {
      throw TextArgumentError(describe(*_key) + " has no parameter '" + std::string(arg.name) + "'");
    }
    size_t index = static_cast<size_t>(it - params.begin());
    if (values[index]) {
      throw TextArgumentError(describe(*_key) + ": '" + std::string(arg.name) + "' given twice");
    }
    if (it->type == i18n::ParamType::integer && !arg.value.isInteger()) {
      throw TextArgumentError(describe(*_key) + ": '" + std::string(arg.name) + "' must be an integer");
    }
    values[index] = &arg.value.text();
  }
  for (size_t i = 0; i < params.size(); ++i) {
    if (!values[i]) {
      throw TextArgumentError(describe(*_key) + ": missing '" + std::string(params[i].name) + "'");
    }
  }
  return i18n::render(*_entry, values);
}

namespace i18n {
ResolvedTexts::ResolvedTexts(const LocaleTable& own, const LocaleTable& english) : _own(&own), _english(&english) {
  for (int key = 0; key < kKeyCount; ++key) {
    const TextEntry* entry = own.find(key);
    _resolved[static_cast<size_t>(key)] = entry ? entry : english.find(key);
  }
}
}  // namespace i18n

Translations::Translations(AppLocale locale) : Translations(i18n::localeTable(locale)) {}

Translations::Translations(const i18n::LocaleTable& own)
    : ResolvedTexts(own, i18n::localeTable(AppLocale::en)),
      TranslationSections(_resolved.data()),
      _locale(own.locale()) {}

std::optional<TranslationValue> Translations::operator[](std::string_view path) const {
  if (auto own = ownLookup(path)) return own;
  auto key = keyIndexOf(path);
  if (!key) return std::nullopt;
  return TranslationValue(*_english->find(*key), i18n::kKeys[*key]);
}

std::optional<TranslationValue> Translations::ownLookup(std::string_view path) const {
  auto key = keyIndexOf(path);
  if (!key) return std::nullopt;
  const i18n::TextEntry* entry = _own->find(*key);
  if (!entry) return std::nullopt;
  return TranslationValue(*entry, i18n::kKeys[*key]);
}

Task<std::unique_ptr<Translations>> buildTranslations(AppLocale locale) {
  co_return std::make_unique<Translations>(locale);
}

std::unique_ptr<Translations> buildTranslationsSync(AppLocale locale) { return std::make_unique<Translations>(locale); }

}  // namespace tovra
