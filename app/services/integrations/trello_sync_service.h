// TrelloSyncService: scheduled tasks as cards of the chosen board. New cards go into
// "trello_dual_sync_list_id"; pulls read "trello_dual_sync_board_id". The application key and the user's
// token ("trello_api_key", "trello_token" of the credential store) travel in every query, as the API wants;
// the HTTP client logs such URLs only redacted, and this service writes no log lines of its own.
//
// A push sends the name, start and due ("…Z" with milliseconds); unscheduling empties start and due;
// a delete removes a card this app created. A pull reads every card of the board, open and archived:
// an archived card completes its task, an open one newer than the last sync brings back its name and
// both times (a card with only one of them changes nothing). A linked card the board does not hold is
// looked up: gone (404) unlinks its task; found elsewhere, or any failure, leaves it alone. Then every
// open card no task is linked to becomes a task, except the cards of tasks deleted here
// ("trello_deleted_card_ids", kept until the card leaves the board).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/http/http_client.h"
#include "app/core/http/url.h"
#include "app/services/integrations/sync_request.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

class CredentialStore;

struct TrelloCredentials {
  std::string key;
  std::string token;
};

// An open board the user may sync with, and the list its new cards would go into.
struct TrelloSyncTarget {
  std::optional<std::string> firstListId;  // none when the board has no open list
  std::string id;
  std::string name;

  bool operator==(const TrelloSyncTarget&) const = default;
};

class TrelloSyncService final : public TaskSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "trello";
  static constexpr const char* kKeyKey = "trello_api_key";
  static constexpr const char* kTokenKey = "trello_token";
  static constexpr const char* kBoardKey = "trello_dual_sync_board_id";
  static constexpr const char* kListKey = "trello_dual_sync_list_id";
  static constexpr const char* kDeletedCardsKey = "trello_deleted_card_ids";

  // `baseUrl`: the API host, e.g. "https://api.trello.com".
  TrelloSyncService(Dependencies dependencies, std::shared_ptr<CredentialStore> credentials, std::string baseUrl);

  std::string providerId() const override { return kProviderId; }

  // Both credentials, read afresh; none while either is missing.
  Task<std::optional<TrelloCredentials>> credentials();
  // One API request: "GET", "POST", "PUT" or "DELETE" (anything else throws std::invalid_argument); `path`
  // below "/1", already encoded. The key and token join the parameters (replacing any of those names).
  Task<SyncResponse> request(std::string method, std::string path, TrelloCredentials credentials,
                             QueryParameters parameters);

  Task<void> pushDeletedTask(models::Task task) override;

  // The user's open boards in the order Trello gives them. Throws TaskImportException: unauthorized
  // without credentials, offline without an answer, api for any status but 200.
  Task<std::vector<TrelloSyncTarget>> fetchSyncTargets();
  // Stores the board and its list; none removes the list key, so no card goes to the old board's list.
  Task<void> setDualSyncBoard(std::string boardId, std::optional<std::string> listId);

 protected:
  // The pair as one text (key, newline, token): the base hands hooks a single credential.
  Task<std::optional<std::string>> _credential() override;
  std::optional<std::string> _target() const override { return _textPreference(kListKey); }
  Task<bool> _updateItem(std::string credential, models::Task task) override;
  Task<bool> _clearItemDate(std::string credential, models::Task task) override;
  Task<bool> _deleteItem(std::string credential, models::Task task) override;
  Task<std::optional<std::string>> _createItem(std::string credential, std::string target, models::Task task) override;
  Unschedule _unscheduleKind() const override { return Unschedule::clearDate; }
  Task<RemoteFetch> _fetchItems(std::string credential, std::string target) override;
  bool _isDone(const RemoteItem& item) const override;
  std::optional<DateTime> _modifiedAt(const RemoteItem& item) const override;
  std::optional<models::Task> _applyItem(models::Task task, const RemoteItem& item) const override;
  Task<PullOutcome> _pull() override;

 private:
  // Whether the card is certainly gone (404); anything else leaves its task alone.
  Task<bool> _cardIsGone(TrelloCredentials credentials, std::string cardId);
  models::Task _imported(const RemoteItem& card, const std::optional<std::string>& userId) const;
  std::vector<std::string> _deletedCards() const;
  void _setDeletedCards(const std::vector<std::string>& ids);

  std::shared_ptr<CredentialStore> _credentials;
  std::string _baseUrl;
  std::shared_ptr<HttpClient> _http = std::make_shared<HttpClient>();
};

}  // namespace tovra
