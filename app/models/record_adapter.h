// Record adapters: convert each record type to and from a row of its local table and a row of its
// backend table, and find its local row by `id`.
//
// Every record follows the same rules, so there is one generic adapter, RecordAdapter<R>, driven by
// the record's field table (RecordTraits<R>::fields(), in the record's .cc). The operations are
// synchronous: the local ones run on the records database's worker, inside the store's db->run, and
// resolve or write associated records through the LocalAssociations the store passes in.
//
// Reading fails with RecordReadError when a required field is absent or null, a value has the wrong
// kind, a required time is not a date and time, `_cask_id` is not an integer, or a required
// association cannot be resolved. An optional time that does not parse, a NULL or negative association
// column and an optional association that cannot be found read as absent.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/sqlite/sqlite.h"
#include "app/models/any_record.h"
#include "app/models/field_descriptor.h"
#include "app/models/record_type.h"

namespace tovra::models {

class RecordReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Local column name and value, in field order, without `_cask_id`.
using LocalRow = std::vector<std::pair<std::string, sqlite::Value>>;

// What the local-row conversions need from the local store.
class LocalAssociations {
 public:
  virtual ~LocalAssociations() = default;
  // The association lookup: the record of `type` whose local row key is `caskId`, or none. Rows of one
  // read that name the same key share the one record returned.
  virtual std::shared_ptr<const AnyRecord> findAssociated(RecordType type, std::int64_t caskId) = 0;
  // Writes an associated record that has no local row key yet (the row holding its id is updated, else
  // one is inserted) and returns it carrying its key.
  virtual AnyRecord storeAssociated(AnyRecord record) = 0;
};

// One entry of an adapter's local or backend field table.
struct FieldDescription {
  std::string_view field;   // the record's field name; "_cask_id" for the local row key
  std::string_view column;  // column name; for a backend association the key of the embedded row
  FieldKind kind;
  std::optional<RecordType> associated;  // set for associations
  bool isAssociation() const { return kind == FieldKind::association; }
};

struct AdapterDescription {
  RecordType type;
  std::string_view localTable;
  std::string_view backendTable;
  std::vector<std::string_view> uniqueFields;  // {"id"}
  std::vector<FieldDescription> localFields;   // the local row key first, then the fields in order
  std::vector<FieldDescription> backendFields;

  // Translates a field name of a query into a column name; none for a field without a column there.
  std::optional<std::string_view> localColumnOf(std::string_view field) const;
  std::optional<std::string_view> backendColumnOf(std::string_view field) const;
};

// Specialised for each record type below: its RecordType, backend table and field table.
template <class R>
struct RecordTraits;

template <class R>
class RecordAdapter {
 public:
  static const AdapterDescription& description();
  static std::string_view localTable() { return description().localTable; }
  static std::string_view backendTable() { return description().backendTable; }

  // Every local column except `_cask_id`, in field order. Associated records without a local row key are
  // written first through `store`; `record`'s associations are replaced by the stored copies, which
  // carry their keys, and its id fields take their defaults from the associations.
  static LocalRow toLocalRow(R& record, LocalAssociations& store);
  // A new record with its local row key; associations resolved one after another, in field order. Text
  // values are moved out of `row`.
  static R fromLocalRow(sqlite::Row& row, LocalAssociations& store);
  // Every backend column in field order; absent values are JSON null; associations travel as their id.
  static nlohmann::ordered_json toBackendRow(const R& record);
  // A new record without a local row key; embedded associated rows are read by their own adapters.
  static R fromBackendRow(const nlohmann::ordered_json& row);
  // The `_cask_id` of the local row holding the record's id; none without an id or a row.
  static std::optional<std::int64_t> localRowKeyById(sqlite::Connection& connection, const R& record);

  // The record with each empty id field (categoryId, projectId, sourceTaskId) taken from its association.
  static R withAssociationIds(R record);
};

#define TOVRA_RECORD_TRAITS(Record, backend)                              \
  template <>                                                             \
  struct RecordTraits<Record> {                                           \
    static constexpr RecordType type = RecordType::Record;                \
    static constexpr std::string_view backendTable = backend;             \
    static const std::vector<FieldDescriptor<Record>>& fields();                \
  };                                                                      \
  extern template class RecordAdapter<Record>;                            \
  using Record##Adapter = RecordAdapter<Record>;

TOVRA_RECORD_TRAITS(AppSession, "sessions")
TOVRA_RECORD_TRAITS(CategorizationRequest, "categorization_requests")
TOVRA_RECORD_TRAITS(Category, "categories")
TOVRA_RECORD_TRAITS(DailySummary, "daily_summaries")
TOVRA_RECORD_TRAITS(FeedbackEntry, "feedback_entries")
TOVRA_RECORD_TRAITS(HourlyAppAggregate, "hourly_app_aggregates")
TOVRA_RECORD_TRAITS(HourlyCategoryAggregate, "hourly_category_aggregates")
TOVRA_RECORD_TRAITS(HourlyProjectAggregate, "hourly_project_aggregates")
TOVRA_RECORD_TRAITS(Project, "projects")
TOVRA_RECORD_TRAITS(ProjectAssignmentRule, "project_assignment_rules")
TOVRA_RECORD_TRAITS(Task, "tasks")
TOVRA_RECORD_TRAITS(TrackingRule, "tracking_rules")
TOVRA_RECORD_TRAITS(UserCategorySetting, "user_category_settings")

#undef TOVRA_RECORD_TRAITS

// The adapter descriptions of the thirteen types, in registry order (RecordType order).
const std::vector<const AdapterDescription*>& recordAdapterDescriptions();
const AdapterDescription& adapterDescription(RecordType type);

}  // namespace tovra::models
