// The translation tree of one locale: 17 sections of texts, read as members, plus a path lookup.
//
//   const Translations& tr = t();
//   label.set_text(tr.tray.quit);
//   tr.calendar.more_count({.count = "3"});   // "3 more"
//   tr["tray.quit"]->text();                  // the same text by path
//
// A locale answers every key it does not hold with the English text (whole sections included), and a
// parameterised text keeps the English parameter names in every locale.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/core/async/task.h"
#include "app/i18n/app_locale.h"
#include "app/i18n/strings.g.h"

namespace tovra {

// What the path lookup answers: a plain text, or a parameterised text to call with named arguments.
class TranslationValue {
 public:
  TranslationValue(const i18n::TextEntry& entry, const i18n::KeyInfo& key) : _entry(&entry), _key(&key) {}

  bool isFunction() const { return !_key->params.empty(); }
  std::span<const i18n::ParamInfo> parameters() const { return _key->params; }

  // The plain text. Throws std::logic_error for a parameterised text.
  const std::string& text() const;
  // Builds a parameterised text: t()["calendar.more_count"]->call({{"count", 3}}). Every parameter is
  // required; a missing, unknown or repeated name, or text for an integer parameter, throws
  // TextArgumentError. Throws std::logic_error for a plain text.
  std::string call(std::span<const NamedArg> args) const;
  std::string call(std::initializer_list<NamedArg> args) const { return call(std::span(args.begin(), args.size())); }

 private:
  const i18n::TextEntry* _entry;
  const i18n::KeyInfo* _key;
};

namespace i18n {
// Each key's text for one locale: the locale's own where it has one, English elsewhere. A base of
// Translations so that it is filled before the sections are bound to it.
class ResolvedTexts {
 protected:
  ResolvedTexts(const LocaleTable& own, const LocaleTable& english);

  std::array<const TextEntry*, kKeyCount> _resolved;
  const LocaleTable* _own;
  const LocaleTable* _english;
};
}  // namespace i18n

class Translations : private i18n::ResolvedTexts, public TranslationSections {
 public:
  // Prefer buildTranslations / buildTranslationsSync; every call gives a new root over the shared tables.
  explicit Translations(AppLocale locale);
  // A root over `own` (which must outlive it) with English beneath.
  explicit Translations(const i18n::LocaleTable& own);
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  AppLocale locale() const { return _locale; }

  // "section.key" (exact, case-sensitive): the locale's own value, else the English one, else nothing.
  std::optional<TranslationValue> operator[](std::string_view path) const;
  // Only what this locale's own table holds; no English fallback.
  std::optional<TranslationValue> ownLookup(std::string_view path) const;

 private:
  AppLocale _locale;
};

// Builds a locale's root; its table is made on first use and kept. Completes at once: every table is
// compiled in, so nothing has to be loaded.
Task<std::unique_ptr<Translations>> buildTranslations(AppLocale locale);
// The same, synchronously (English at start).
std::unique_ptr<Translations> buildTranslationsSync(AppLocale locale);

}  // namespace tovra
