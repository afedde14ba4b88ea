// The field-descriptor table of a record type: one entry per field, in field order, saying where the
// field lives on each side. One generic converter (record_adapter_impl.h) reads these tables, so the
// thirteen adapters differ only in their tables.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/core/time/date_time.h"

namespace tovra::models {

struct Category;
struct Project;
struct Task;

// The declared kind of a field. A required or optional field is told apart by its C++ type
// (std::string against std::optional<std::string>, and so on).
enum class FieldKind { text, integer, real, boolean, time, association };

template <class R>
using FieldMember = std::variant<std::string R::*, std::optional<std::string> R::*,  //
                                 std::int64_t R::*, std::optional<std::int64_t> R::*,  //
                                 double R::*, bool R::*,                               //
                                 DateTime R::*, std::optional<DateTime> R::*,          //
                                 std::shared_ptr<const Category> R::*,                 //
                                 std::shared_ptr<const Project> R::*,                  //
                                 std::shared_ptr<const Task> R::*>;

enum FieldFlag : unsigned {
  kRequiredAssociation = 1u << 0,  // reading fails without the associated record
  kLocalNullReadsZero = 1u << 1,   // a NULL or missing local column reads as 0 (the backend still requires it)
};

template <class R>
struct FieldDescriptor {
  std::string_view name;           // the record's field name ("appName")
  FieldMember<R> member;           // where the value lives in the record
  std::string_view localColumn;    // empty when the field has no local column
  std::string_view backendColumn;  // empty when not on the backend; for an association the key of the embedded row
  std::string_view idOf = {};      // for an id field: the association whose id it defaults to
  unsigned flags = 0;
};

constexpr FieldKind fieldKindOf(std::size_t memberIndex) {
  constexpr FieldKind kinds[] = {FieldKind::text,        FieldKind::text,        FieldKind::integer,
                                 FieldKind::integer,     FieldKind::real,        FieldKind::boolean,
                                 FieldKind::time,        FieldKind::time,        FieldKind::association,
                                 FieldKind::association, FieldKind::association};
  return kinds[memberIndex];
}

}  // namespace tovra::models
