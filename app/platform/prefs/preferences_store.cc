#include "app/platform/prefs/preferences_store.h"

#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <system_error>

#include "app/core/async/main_loop.h"
#include "app/core/async/worker.h"
#include "app/core/log/app_logger.h"
#include "app/core/time/date_format.h"
#include "app/core/time/date_time.h"

namespace tovra {
namespace {

constexpr char kTag[] = "PreferencesStore";
constexpr mode_t kFileMode = 0600;

}  // namespace

// The latest serialised content waiting for the writer thread. Only the newest text matters, so
// writes asked for while one runs replace each other and one write carries them all.
struct PreferencesStore::WriteQueue {
  std::filesystem::path file;
  AtomicWriteOps ops;
  std::mutex mutex;
  std::optional<std::string> pending;  // guarded by mutex

  // Writer thread.
  void writePending() {
    std::optional<std::string> text;
    {
      std::lock_guard lock(mutex);
      text.swap(pending);
    }
    if (!text) return;
    if (auto failed = writeFileAtomically(file, *text, kFileMode, ops)) {
      std::string why = std::move(*failed);
      postToMain([why] { AppLogger::warning(kTag, "Failed to write the preferences file", why); });
    }
  }
};

std::unique_ptr<PreferencesStore> PreferencesStore::open(std::filesystem::path file) {
  return open(std::move(file), AtomicWriteOps{});
}

std::unique_ptr<PreferencesStore> PreferencesStore::open(std::filesystem::path file, AtomicWriteOps ops) {
  std::unique_ptr<PreferencesStore> store(
      new PreferencesStore(std::move(file), std::move(ops), std::make_shared<SerialExecutor>("prefs-writer")));
  store->_load();
  return store;
}

PreferencesStore::PreferencesStore(std::filesystem::path file, AtomicWriteOps ops, std::shared_ptr<SerialExecutor> writer)
    : _file(std::move(file)),
      _queue(std::make_shared<WriteQueue>()),
      _executor(std::move(writer)) {
  _queue->file = _file;
  _queue->ops = std::move(ops);
}

PreferencesStore::~PreferencesStore() = default;

void PreferencesStore::_load() {
  // Temp files of a write that never reached its rename (the process died): the real file is intact.
  std::error_code ec;
  const std::string tempPrefix = atomicTempPrefix(_file);
  for (const auto& entry : std::filesystem::directory_iterator(_file.parent_path(), ec)) {
    if (entry.path().filename().string().starts_with(tempPrefix)) std::filesystem::remove(entry.path(), ec);
  }

  std::ifstream in(_file, std::ios::binary);
  if (!in) {
    if (std::filesystem::exists(_file, ec)) _setAside("unreadable");
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  auto parsed = nlohmann::ordered_json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    _setAside("corrupt");
    return;
  }
  _values = std::move(parsed);
}

void PreferencesStore::_setAside(const std::string& reason) {
  _startedFromUnreadableFile = true;
  const std::string stamp = DateFormat("yyyyMMdd'T'HHmmss'Z'").format(DateTime::now().toUtc());
  std::filesystem::path aside = _file;
  aside += ".corrupt-" + stamp;
  for (int n = 1; std::filesystem::exists(aside); ++n) {
    aside = _file;
    aside += ".corrupt-" + stamp + "-" + std::to_string(n);
  }
  std::error_code ec;
  std::filesystem::rename(_file, aside, ec);
  if (ec) {
    AppLogger::warning(kTag, "Preferences file is " + reason + " and could not be set aside; starting empty",
                       ec.message());
  } else {
    AppLogger::warning(kTag, "Preferences file is " + reason + "; set aside as " + aside.filename().string() +
                                 " and starting empty");
  }
}

void PreferencesStore::_scheduleWrite() {
  // Invalid UTF-8 in a string is written as U+FFFD instead of failing the whole file.
  std::string text = _values.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  bool queued;
  {
    std::lock_guard lock(_queue->mutex);
    queued = _queue->pending.has_value();
    _queue->pending = std::move(text);
  }
  if (!queued) _executor->post([queue = _queue] { queue->writePending(); });
}

Task<void> PreferencesStore::flush() {
  // The writer runs its jobs in order, so once this empty job has run every earlier write has too.
  // The siblings share the writer, so this covers theirs too.
  co_await runOn(*_executor, [] {});
}

PreferencesStore& PreferencesStore::sibling(const std::string& fileName) {
  for (auto& [name, sibling] : _siblings)
    if (name == fileName) return *sibling;
  // One writer thread for the family: their writes are small and rare enough to share it.
  std::unique_ptr<PreferencesStore> store(new PreferencesStore(_file.parent_path() / fileName, _queue->ops, _executor));
  store->_load();
  _siblings.emplace_back(fileName, std::move(store));
  return *_siblings.back().second;
}

const nlohmann::ordered_json* PreferencesStore::_find(const std::string& key) const {
  auto it = _values.find(key);
  return it == _values.end() ? nullptr : &*it;
}

std::optional<bool> PreferencesStore::getBool(const std::string& key) const {
  const auto* v = _find(key);
  if (v == nullptr || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::int64_t> PreferencesStore::getInt(const std::string& key) const {
  const auto* v = _find(key);
  if (v == nullptr || !v->is_number_integer()) return std::nullopt;
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return v->get<std::int64_t>();
}

std::optional<double> PreferencesStore::getDouble(const std::string& key) const {
  const auto* v = _find(key);
  if (v == nullptr || !v->is_number_float()) return std::nullopt;
  return v->get<double>();
}

std::optional<std::string> PreferencesStore::getString(const std::string& key) const {
  const auto* v = _find(key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::vector<std::string>> PreferencesStore::getStringList(const std::string& key) const {
  const auto* v = _find(key);
  if (v == nullptr || !v->is_array()) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& item : *v) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

void PreferencesStore::setBool(const std::string& key, bool value) {
  _values[key] = value;
  _scheduleWrite();
}

void PreferencesStore::setInt(const std::string& key, std::int64_t value) {
  _values[key] = value;
  _scheduleWrite();
}

void PreferencesStore::setDouble(const std::string& key, double value) {
  _values[key] = value;
  _scheduleWrite();
}

void PreferencesStore::setString(const std::string& key, const std::string& value) {
  _values[key] = value;
  _scheduleWrite();
}

void PreferencesStore::setStringList(const std::string& key, const std::vector<std::string>& value) {
  _values[key] = value;
  _scheduleWrite();
}

void PreferencesStore::remove(const std::string& key) {
  if (_values.erase(key) > 0) _scheduleWrite();
}

bool PreferencesStore::containsKey(const std::string& key) const { return _values.contains(key); }

std::vector<std::string> PreferencesStore::keys() const {
  std::vector<std::string> out;
  out.reserve(_values.size());
  for (const auto& [key, value] : _values.items()) out.push_back(key);
  return out;
}

void PreferencesStore::clear() {
  _values = nlohmann::ordered_json::object();
  _scheduleWrite();
}

}  // namespace tovra
