// The generic converter behind RecordAdapter<R>. Included only by the records' .cc files, each of which
// defines its field table and instantiates its adapter.
#pragma once

#include <string>
#include <type_traits>

#include "app/models/record_adapter.h"

namespace tovra::models {
namespace record_detail {

template <class T>
struct IsAssociation : std::false_type {};
template <class A>
struct IsAssociation<std::shared_ptr<const A>> : std::true_type {
  using Associated = A;
};

// Where a read failed, for the error message (names only, never values).
struct ReadContext {
  std::string_view record;
  std::string_view column;
};

[[noreturn]] void failRead(const ReadContext& at, std::string_view problem);

// ---- Local values ---------------------------------------------------------------------------------

sqlite::Value timeToLocal(const std::optional<DateTime>& time);
std::optional<DateTime> parseTime(std::string_view text);

// Text is moved out of the row, which is read once.
inline void readLocal(std::string& out, sqlite::Value& v, unsigned, const ReadContext& at) {
  if (auto* s = std::get_if<std::string>(&v)) {
    out = std::move(*s);
    return;
  }
  failRead(at, std::holds_alternative<std::nullptr_t>(v) ? "is missing" : "is not text");
}

inline void readLocal(std::optional<std::string>& out, sqlite::Value& v, unsigned, const ReadContext& at) {
  if (std::holds_alternative<std::nullptr_t>(v)) return;
  if (auto* s = std::get_if<std::string>(&v)) {
    out = std::move(*s);
    return;
  }
  failRead(at, "is not text");
}

inline void readLocal(std::int64_t& out, const sqlite::Value& v, unsigned flags, const ReadContext& at) {
  if (auto* i = std::get_if<std::int64_t>(&v)) {
    out = *i;
    return;
  }
  if (std::holds_alternative<std::nullptr_t>(v)) {
    if (flags & kLocalNullReadsZero) {
      out = 0;
      return;
    }
    failRead(at, "is missing");
  }
  failRead(at, "is not an integer");
}

inline void readLocal(std::optional<std::int64_t>& out, const sqlite::Value& v, unsigned, const ReadContext& at) {
  if (std::holds_alternative<std::nullptr_t>(v)) return;
  if (auto* i = std::get_if<std::int64_t>(&v)) {
    out = *i;
    return;
  }
  failRead(at, "is not an integer");
}

inline void readLocal(double& out, const sqlite::Value& v, unsigned, const ReadContext& at) {
  if (auto* d = std::get_if<double>(&v)) {
    out = *d;
    return;
  }
  if (auto* i = std::get_if<std::int64_t>(&v)) {
    out = static_cast<double>(*i);
    return;
  }
  failRead(at, std::holds_alternative<std::nullptr_t>(v) ? "is missing" : "is not a number");
}

// Only the integer 1 is true; 0, NULL and anything else read as false.
inline void readLocal(bool& out, const sqlite::Value& v, unsigned, const ReadContext&) {
  auto* i = std::get_if<std::int64_t>(&v);
  out = i && *i == 1;
}

inline void readLocal(DateTime& out, const sqlite::Value& v, unsigned, const ReadContext& at) {
  auto* s = std::get_if<std::string>(&v);
  if (!s) failRead(at, std::holds_alternative<std::nullptr_t>(v) ? "is missing" : "is not a date and time");
  auto parsed = parseTime(*s);
  if (!parsed) failRead(at, "is not a date and time");
  out = *parsed;
}

inline void readLocal(std::optional<DateTime>& out, const sqlite::Value& v, unsigned, const ReadContext&) {
  if (auto* s = std::get_if<std::string>(&v)) out = parseTime(*s);
}

template <class A>
void readLocal(std::shared_ptr<const A>& out, const sqlite::Value& v, unsigned flags, const ReadContext& at,
               LocalAssociations& store) {
  const bool required = flags & kRequiredAssociation;
  auto* key = std::get_if<std::int64_t>(&v);
  if (!key || *key < 0) {
    if (required) failRead(at, "does not name a row");
    return;
  }
  auto found = store.findAssociated(recordTypeOf<A>(), *key);
  if (!found) {
    if (required) failRead(at, "names a row that cannot be found");
    return;
  }
  // Shares the looked-up record: a year of aggregate rows names a handful of categories.
  out = std::shared_ptr<const A>(found, &std::get<A>(*found));
}

inline sqlite::Value toLocal(const std::string& v) { return v; }
inline sqlite::Value toLocal(const std::optional<std::string>& v) {
  return v ? sqlite::Value(*v) : sqlite::Value(nullptr);
}
inline sqlite::Value toLocal(std::int64_t v) { return v; }
inline sqlite::Value toLocal(const std::optional<std::int64_t>& v) {
  return v ? sqlite::Value(*v) : sqlite::Value(nullptr);
}
inline sqlite::Value toLocal(double v) { return v; }
inline sqlite::Value toLocal(bool v) { return std::int64_t{v ? 1 : 0}; }
inline sqlite::Value toLocal(const DateTime& v) { return v.toIso8601String(); }
inline sqlite::Value toLocal(const std::optional<DateTime>& v) { return timeToLocal(v); }

// ---- Backend values -------------------------------------------------------------------------------

using Json = nlohmann::ordered_json;

inline bool isAbsent(const Json* v) { return !v || v->is_null(); }

inline void readBackend(std::string& out, const Json* v, unsigned, const ReadContext& at) {
  if (isAbsent(v)) failRead(at, "is missing");
  if (!v->is_string()) failRead(at, "is not text");
  out = v->get<std::string>();
}

inline void readBackend(std::optional<std::string>& out, const Json* v, unsigned, const ReadContext& at) {
  if (isAbsent(v)) return;
  if (!v->is_string()) failRead(at, "is not text");
  out = v->get<std::string>();
}

inline std::int64_t backendInteger(const Json& v, const ReadContext& at) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) failRead(at, "is out of range");
    return static_cast<std::int64_t>(u);
  }
  if (!v.is_number_integer()) failRead(at, "is not an integer");
  return v.get<std::int64_t>();
}

inline void readBackend(std::int64_t& out, const Json* v, unsigned, const ReadContext& at) {
  if (isAbsent(v)) failRead(at, "is missing");
  out = backendInteger(*v, at);
}

inline void readBackend(std::optional<std::int64_t>& out, const Json* v, unsigned, const ReadContext& at) {
  if (isAbsent(v)) return;
  out = backendInteger(*v, at);
}

// Any JSON number, taken as real.
inline void readBackend(double& out, const Json* v, unsigned, const ReadContext& at) {
  if (isAbsent(v)) failRead(at, "is missing");
  if (!v->is_number()) failRead(at, "is not a number");
  out = v->get<double>();
}

inline void readBackend(bool& out, const Json* v, unsigned, const ReadContext& at) {
  if (isAbsent(v)) failRead(at, "is missing");
  if (!v->is_boolean()) failRead(at, "is not a boolean");
  out = v->get<bool>();
}

inline void readBackend(DateTime& out, const Json* v, unsigned, const ReadContext& at) {
  if (isAbsent(v)) failRead(at, "is missing");
  if (!v->is_string()) failRead(at, "is not a date and time");
  auto parsed = parseTime(v->get_ref<const std::string&>());
  if (!parsed) failRead(at, "is not a date and time");
  out = *parsed;
}

inline void readBackend(std::optional<DateTime>& out, const Json* v, unsigned, const ReadContext&) {
  if (v && v->is_string()) out = parseTime(v->get_ref<const std::string&>());
}

template <class A>
void readBackend(std::shared_ptr<const A>& out, const Json* v, unsigned flags, const ReadContext& at) {
  if (isAbsent(v)) {
    if (flags & kRequiredAssociation) failRead(at, "is missing");
    return;
  }
  if (!v->is_object()) failRead(at, "is not an embedded row");
  out = std::make_shared<const A>(RecordAdapter<A>::fromBackendRow(*v));
}

inline Json toBackend(const std::string& v) { return v; }
inline Json toBackend(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
inline Json toBackend(std::int64_t v) { return v; }
inline Json toBackend(const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(nullptr); }
inline Json toBackend(double v) { return v; }
inline Json toBackend(bool v) { return v; }
inline Json toBackend(const DateTime& v) { return v.toIso8601String(); }
inline Json toBackend(const std::optional<DateTime>& v) { return v ? Json(v->toIso8601String()) : Json(nullptr); }

template <class R>
const FieldDescriptor<R>* findDescriptor(std::string_view name) {
  for (const auto& descriptor : RecordTraits<R>::fields())
    if (descriptor.name == name) return &descriptor;
  return nullptr;
}

inline sqlite::Value idValue(const std::optional<std::string>& id) { return toLocal(id); }
inline sqlite::Value idValue(const std::optional<std::int64_t>& id) { return toLocal(id); }

}  // namespace record_detail

template <class R>
const AdapterDescription& RecordAdapter<R>::description() {
  static const AdapterDescription described = [] {
    AdapterDescription d{.type = RecordTraits<R>::type,
                         .localTable = recordTypeName(RecordTraits<R>::type),
                         .backendTable = RecordTraits<R>::backendTable,
                         .uniqueFields = {"id"}};
    d.localFields.push_back({"_cask_id", "_cask_id", FieldKind::integer, std::nullopt});
    for (const auto& descriptor : RecordTraits<R>::fields()) {
      const FieldKind kind = fieldKindOf(descriptor.member.index());
      std::optional<RecordType> associated;
      std::visit(
          [&](auto member) {
            using M = std::remove_cvref_t<decltype(std::declval<R&>().*member)>;
            if constexpr (record_detail::IsAssociation<M>::value)
              associated = recordTypeOf<typename record_detail::IsAssociation<M>::Associated>();
          },
          descriptor.member);
      if (!descriptor.localColumn.empty()) d.localFields.push_back({descriptor.name, descriptor.localColumn, kind, associated});
      if (!descriptor.backendColumn.empty()) d.backendFields.push_back({descriptor.name, descriptor.backendColumn, kind, associated});
    }
    return d;
  }();
  return described;
}

namespace record_detail {

// Fills an empty id field from the associated record's id, when their types match.
template <class Id, class M>
void defaultIdFrom(Id& id, const M& association) {
  if constexpr (IsAssociation<M>::value) {
    using A = typename IsAssociation<M>::Associated;
    if constexpr (std::is_same_v<Id, decltype(A::id)>) {
      if (!id && association) id = association->id;
    }
  }
}

}  // namespace record_detail

template <class R>
R RecordAdapter<R>::withAssociationIds(R record) {
  for (const auto& descriptor : RecordTraits<R>::fields()) {
    if (descriptor.idOf.empty()) continue;
    const FieldDescriptor<R>* association = record_detail::findDescriptor<R>(descriptor.idOf);
    if (!association) continue;
    std::visit([&record](auto idMember, auto associationMember) {
      record_detail::defaultIdFrom(record.*idMember, record.*associationMember);
    }, descriptor.member, association->member);
  }
  return record;
}

template <class R>
LocalRow RecordAdapter<R>::toLocalRow(R& record, LocalAssociations& store) {
  record = withAssociationIds(std::move(record));
  LocalRow row;
  for (const auto& descriptor : RecordTraits<R>::fields()) {
    if (descriptor.localColumn.empty()) continue;
    sqlite::Value value = std::visit(
        [&](auto member) -> sqlite::Value {
          auto& field = record.*member;
          using M = std::remove_cvref_t<decltype(field)>;
          if constexpr (record_detail::IsAssociation<M>::value) {
            using A = typename record_detail::IsAssociation<M>::Associated;
            if (!field) return nullptr;
            if (!field->caskId) field = std::make_shared<const A>(std::get<A>(store.storeAssociated(AnyRecord(*field))));
            return *field->caskId;
          } else {
            return record_detail::toLocal(field);
          }
        },
        descriptor.member);
    row.emplace_back(std::string(descriptor.localColumn), std::move(value));
  }
  return row;
}

template <class R>
R RecordAdapter<R>::fromLocalRow(sqlite::Row& row, LocalAssociations& store) {
  const std::string_view typeName = recordTypeName(RecordTraits<R>::type);
  const auto& fields = RecordTraits<R>::fields();
  // Where each field's column was in the last row read on this thread (slot 0: the row key).
  thread_local std::vector<std::size_t> hints;
  hints.resize(fields.size() + 1);
  R record{};
  const sqlite::Value* key = row.find("_cask_id", hints[0]);
  if (!key || !std::holds_alternative<std::int64_t>(*key))
    record_detail::failRead({typeName, "_cask_id"}, "is not an integer");
  record.caskId = std::get<std::int64_t>(*key);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& descriptor = fields[i];
    if (descriptor.localColumn.empty()) continue;
    sqlite::Value null = nullptr;
    sqlite::Value* found = row.find(descriptor.localColumn, hints[i + 1]);
    sqlite::Value& value = found ? *found : null;
    const record_detail::ReadContext at{typeName, descriptor.localColumn};
    std::visit(
        [&](auto member) {
          auto& field = record.*member;
          using M = std::remove_cvref_t<decltype(field)>;
          if constexpr (record_detail::IsAssociation<M>::value)
            record_detail::readLocal(field, value, descriptor.flags, at, store);
          else
            record_detail::readLocal(field, value, descriptor.flags, at);
        },
        descriptor.member);
  }
  return withAssociationIds(std::move(record));
}

template <class R>
nlohmann::ordered_json RecordAdapter<R>::toBackendRow(const R& original) {
  const R record = withAssociationIds(original);
  nlohmann::ordered_json row = nlohmann::ordered_json::object();
  for (const auto& descriptor : RecordTraits<R>::fields()) {
    if (descriptor.backendColumn.empty()) continue;
    std::visit(
        [&](auto member) {
          const auto& field = record.*member;
          using M = std::remove_cvref_t<decltype(field)>;
          // An association itself is never written; its id field carries it.
          if constexpr (!record_detail::IsAssociation<M>::value)
            row[std::string(descriptor.backendColumn)] = record_detail::toBackend(field);
        },
        descriptor.member);
  }
  return row;
}

template <class R>
R RecordAdapter<R>::fromBackendRow(const nlohmann::ordered_json& row) {
  const std::string_view typeName = recordTypeName(RecordTraits<R>::type);
  if (!row.is_object()) record_detail::failRead({typeName, ""}, "row is not an object");
  R record{};
  for (const auto& descriptor : RecordTraits<R>::fields()) {
    if (descriptor.backendColumn.empty()) continue;
    auto found = row.find(descriptor.backendColumn);
    const nlohmann::ordered_json* value = found == row.end() ? nullptr : &*found;
    const record_detail::ReadContext at{typeName, descriptor.backendColumn};
    std::visit([&](auto member) { record_detail::readBackend(record.*member, value, descriptor.flags, at); }, descriptor.member);
  }
  return withAssociationIds(std::move(record));
}

template <class R>
std::optional<std::int64_t> RecordAdapter<R>::localRowKeyById(sqlite::Connection& connection, const R& record) {
  if (!record.id) return std::nullopt;
  const std::string sql = "SELECT * FROM `" + std::string(localTable()) + "` WHERE id = ? LIMIT 1";
  auto row = connection.queryOne(sql, {record_detail::idValue(record.id)});
  if (!row || row->size() == 0 || !row->has("_cask_id")) return std::nullopt;
  const sqlite::Value& key = (*row)["_cask_id"];
  if (auto* i = std::get_if<std::int64_t>(&key)) return *i;
  return std::nullopt;
}

}  // namespace tovra::models
