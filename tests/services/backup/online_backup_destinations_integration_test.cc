// The three destinations reached over HTTP, against a stand-in server on 127.0.0.1: what they have in
// common (the token, the network guard, the status check) as tables over all three, then each one's
// own requests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/core/async/run_until_complete.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/dropbox_backup_service.h"
#include "app/services/backup/google_drive_backup_service.h"
#include "app/services/backup/one_drive_backup_service.h"
#include "tests/support/async_helpers.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/stand_in_server.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using testing::FakeCredentialStore;
using testing::StandInServer;

struct Route {
  std::string method;
  std::string path;
};

enum class Operation { list, upload, download };

struct Service {
  std::string name;  // as in its messages
  std::function<std::shared_ptr<OnlineBackupDestination>(PreferencesStore&, std::shared_ptr<CredentialStore>, std::string base)> make;
  std::string tokenKey;
  std::string accountNameKey;
  Route account;
  std::string accountWithName;
  std::string accountWithoutName;
  std::optional<std::string> fallbackName;  // what the answer without a display name gives
  Route list;
  Route upload;
  Route download;
  BackupEntry stored;  // an entry of this service, for downloads
};

const std::vector<Service>& services() {
  static const std::vector<Service> all = {
      {"Dropbox",
       [](PreferencesStore& p, std::shared_ptr<CredentialStore> c, std::string base) {
         return std::make_shared<DropboxBackupService>(p, std::move(c), DropboxBackupService::Endpoints{base, base});
       },
       "dropbox_backup_token", "dropbox_backup_account_name",
       {"POST", "/2/users/get_current_account"}, R"({"account_id":"a1","name":{"display_name":"Ada Lovelace"}})",
       R"({"account_id":"a1"})", std::nullopt,
       {"POST", "/2/files/list_folder"}, {"POST", "/2/files/upload"}, {"POST", "/2/files/download"},
       {"/tovra_backups/b.sqlite", "b.sqlite", DateTime::utc(2026, 1, 5)}},
      {"Google Drive",
       [](PreferencesStore& p, std::shared_ptr<CredentialStore> c, std::string base) {
         return std::make_shared<GoogleDriveBackupService>(p, std::move(c), base);
       },
       "gdrive_backup_token", "gdrive_backup_account_name",
       {"GET", "/drive/v3/about"}, R"({"user":{"displayName":"Ada Lovelace","emailAddress":"ada@example.com"}})",
       R"({"user":{"emailAddress":"ada@example.com"}})", "ada@example.com",
       {"GET", "/drive/v3/files"}, {"POST", "/upload/drive/v3/files"}, {"GET", "/drive/v3/files/f1"},
       {"f1", "b.sqlite", DateTime::utc(2026, 1, 5)}},
      {"OneDrive",
       [](PreferencesStore& p, std::shared_ptr<CredentialStore> c, std::string base) {
         return std::make_shared<OneDriveBackupService>(p, std::move(c), base);
       },
       "onedrive_backup_token", "onedrive_backup_account_name",
       {"GET", "/v1.0/me"}, R"({"displayName":"Ada Lovelace","userPrincipalName":"ada@example.com"})",
       R"({"userPrincipalName":"ada@example.com"})", "ada@example.com",
       {"GET", "/v1.0/me/drive/special/approot/children"}, {"PUT", "/v1.0/me/drive/special/approot:/b.sqlite:/content"},
       {"GET", "/v1.0/me/drive/items/i1/content"},
       {"i1", "b.sqlite", DateTime::utc(2026, 1, 5)}},
  };
  return all;
}

class OnlineDestinationTest : public ::testing::Test {
 protected:
  std::shared_ptr<OnlineBackupDestination> make(const Service& service, std::string base = "") {
    return service.make(*preferences, credentials, base.empty() ? server.baseUrl() : base);
  }
  void connectAs(const Service& service, const std::string& token = "tok-1") {
    credentials->values()[service.tokenKey] = token;
    preferences->setString(service.accountNameKey, "Ada Lovelace");
  }
  const Route& routeOf(const Service& service, Operation operation) {
    switch (operation) {
      case Operation::list: return service.list;
      case Operation::upload: return service.upload;
      case Operation::download: return service.download;
    }
    return service.list;
  }
  Task<void> run(std::shared_ptr<OnlineBackupDestination> destination, Operation operation, BackupEntry entry) {
    switch (operation) {
      case Operation::list: co_await destination->listBackups(); break;
      case Operation::upload: {
        std::string bytes = "bytes";
        std::string name = "b.sqlite";
        co_await destination->uploadBackup(std::move(bytes), std::move(name));
        break;
      }
      case Operation::download: co_await destination->downloadBackup(entry); break;
    }
  }
  // The failure of one operation, which must fail with BackupException.
  BackupException failureOf(std::shared_ptr<OnlineBackupDestination> destination, Operation operation,
                            const Service& service) {
    auto failure = testing::thrown<BackupException>(run(destination, operation, service.stored));
    if (!failure) throw std::logic_error("the operation did not fail with BackupException");
    return *failure;
  }

  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
  StandInServer server;
};

const Operation kOperations[] = {Operation::list, Operation::upload, Operation::download};

TEST_F(OnlineDestinationTest, ConnectKeepsTheTokenOnlyWhenTheAccountAnswers200) {
  for (const Service& service : services()) {
    SCOPED_TRACE(service.name);
    auto destination = make(service);

    server.enqueue(service.account.method, service.account.path, LoopbackResponse::json(200, service.accountWithName));
    EXPECT_TRUE(runUntilComplete(destination->connect("tok-new")));
    EXPECT_EQ(credentials->values()[service.tokenKey], "tok-new");
    EXPECT_EQ(destination->connectedAccountName(), "Ada Lovelace");
    EXPECT_TRUE(runUntilComplete(destination->isConnected()));
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok-new");

    server.enqueue(service.account.method, service.account.path, LoopbackResponse::json(200, service.accountWithoutName));
    EXPECT_TRUE(runUntilComplete(destination->connect("tok-other")));
    EXPECT_EQ(destination->connectedAccountName(), service.fallbackName);

    // A refused token leaves nothing stored, not even the earlier one: the destination is not connected.
    for (int status : {401, 403, 500}) {
      connectAs(service, "tok-old");
      server.enqueue(service.account.method, service.account.path, LoopbackResponse::json(status, "{}"));
      EXPECT_FALSE(runUntilComplete(destination->connect("tok-bad"))) << status;
      EXPECT_FALSE(credentials->values().contains(service.tokenKey)) << status;
      EXPECT_EQ(destination->connectedAccountName(), std::nullopt) << status;
    }

    server.enqueue(service.account.method, service.account.path, LoopbackResponse::json(200, "not json"));
    EXPECT_THROW(runUntilComplete(destination->connect("tok-new")), std::exception);
    EXPECT_FALSE(credentials->values().contains(service.tokenKey));
  }
}

TEST_F(OnlineDestinationTest, WithoutATokenNothingIsSentAndTheServiceIsNotConnected) {
  for (const Service& service : services())
    for (Operation operation : kOperations) {
      const BackupException e = failureOf(make(service), operation, service);
      EXPECT_EQ(e.type(), BackupErrorType::unauthorized);
      EXPECT_EQ(e.message(), service.name + " is not connected");
    }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(OnlineDestinationTest, A401OnAnyOperationDisconnectsTheDestination) {
  for (const Service& service : services())
    for (Operation operation : kOperations) {
      SCOPED_TRACE(service.name + " operation " + std::to_string(static_cast<int>(operation)));
      connectAs(service);
      auto destination = make(service);
      const Route& route = routeOf(service, operation);
      server.enqueue(route.method, route.path, LoopbackResponse::json(401, "{}"));

      const BackupException e = failureOf(destination, operation, service);
      EXPECT_EQ(e.type(), BackupErrorType::unauthorized);
      EXPECT_EQ(e.message(), service.name + " authorization was revoked");
      EXPECT_EQ(std::string(e.what()), "BackupException(unauthorized): " + service.name + " authorization was revoked");
      EXPECT_FALSE(runUntilComplete(destination->isConnected()));
      EXPECT_EQ(destination->connectedAccountName(), std::nullopt);
      EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok-1");
    }
}

TEST_F(OnlineDestinationTest, AnotherRefusalIsAnApiErrorNamingTheStatusAndKeepsTheConnection) {
  for (const Service& service : services())
    for (Operation operation : kOperations) {
      SCOPED_TRACE(service.name + " operation " + std::to_string(static_cast<int>(operation)));
      connectAs(service);
      auto destination = make(service);
      const Route& route = routeOf(service, operation);
      server.enqueue(route.method, route.path, LoopbackResponse::json(500, "{}"));

      const BackupException e = failureOf(destination, operation, service);
      EXPECT_EQ(e.type(), BackupErrorType::api);
      EXPECT_EQ(e.message(), service.name + " API error 500");
      EXPECT_TRUE(runUntilComplete(destination->isConnected()));
    }
}

TEST_F(OnlineDestinationTest, AClosedPortIsOffline) {
  std::string closed;
  {
    LoopbackServer gone;
    closed = gone.baseUrl();
  }
  for (const Service& service : services()) {
    connectAs(service);
    auto destination = make(service, closed);
    for (Operation operation : kOperations) {
      const BackupException e = failureOf(destination, operation, service);
      EXPECT_EQ(e.type(), BackupErrorType::offline) << service.name;
      EXPECT_FALSE(e.message().empty());
    }
    const auto connectFailure = testing::thrown<BackupException>(destination->connect("tok-2"));
    ASSERT_TRUE(connectFailure);
    EXPECT_EQ(connectFailure->type(), BackupErrorType::offline);
  }
}

TEST_F(OnlineDestinationTest, ListingsComeBackNewestFirstWhateverTheServiceOrder) {
  const std::vector<std::pair<Route, std::string>> answers = {
      {services()[0].list,
       R"({"entries":[)"
       R"({".tag":"file","name":"old.sqlite","path_lower":"/tovra_backups/old.sqlite","server_modified":"2026-01-01T00:00:00Z"},)"
       R"({".tag":"file","name":"new.sqlite","path_lower":"/tovra_backups/new.sqlite","server_modified":"2026-03-01T00:00:00Z"},)"
       R"({".tag":"file","name":"mid.sqlite","path_lower":"/tovra_backups/mid.sqlite","server_modified":"2026-02-01T00:00:00Z"}],)"
       R"("cursor":"c1","has_more":false})"},
      {services()[1].list,
       R"({"files":[{"id":"o","name":"old.sqlite","createdTime":"2026-01-01T00:00:00.000Z"},)"
       R"({"id":"n","name":"new.sqlite","createdTime":"2026-03-01T00:00:00.000Z"},)"
       R"({"id":"m","name":"mid.sqlite","createdTime":"2026-02-01T00:00:00.000Z"}]})"},
      {services()[2].list,
       R"({"value":[{"id":"o","name":"old.sqlite","createdDateTime":"2026-01-01T00:00:00Z","file":{}},)"
       R"({"id":"n","name":"new.sqlite","createdDateTime":"2026-03-01T00:00:00Z","file":{}},)"
       R"({"id":"m","name":"mid.sqlite","lastModifiedDateTime":"2026-02-01T00:00:00Z","file":{}}]})"},
  };
  for (std::size_t i = 0; i < services().size(); ++i) {
    connectAs(services()[i]);
    server.enqueue(answers[i].first.method, answers[i].first.path, LoopbackResponse::json(200, answers[i].second));
    const auto entries = runUntilComplete(make(services()[i])->listBackups());
    ASSERT_EQ(entries.size(), 3u) << services()[i].name;
    EXPECT_EQ(entries[0].name, "new.sqlite");
    EXPECT_EQ(entries[1].name, "mid.sqlite");
    EXPECT_EQ(entries[2].name, "old.sqlite");
    EXPECT_EQ(entries[1].storedAt, DateTime::utc(2026, 2, 1));
  }
}

// --- Dropbox ---

TEST_F(OnlineDestinationTest, DropboxListsEveryPageOfFilesAndAFolderNeverWrittenIsEmpty) {
  const Service& dropbox = services()[0];
  connectAs(dropbox);
  auto destination = make(dropbox);

  server.enqueue("POST", "/2/files/list_folder", LoopbackResponse::json(409, R"({"error_summary":"path/not_found/"})"));
  EXPECT_TRUE(runUntilComplete(destination->listBackups()).empty());

  server.enqueue("POST", "/2/files/list_folder", LoopbackResponse::json(200,
      R"({"entries":[{".tag":"folder","name":"sub","path_lower":"/tovra_backups/sub"},)"
      R"({".tag":"file","name":"a.sqlite","path_lower":"/tovra_backups/a.sqlite","server_modified":"2026-01-01T00:00:00Z"}],)"
      R"("cursor":"c1","has_more":true})"));
  server.enqueue("POST", "/2/files/list_folder/continue", LoopbackResponse::json(200,
      R"({"entries":[{".tag":"file","name":"b.sqlite","path_lower":"/tovra_backups/b.sqlite","server_modified":"2026-02-01T00:00:00Z"}],)"
      R"("cursor":"c2","has_more":false})"));
  const auto entries = runUntilComplete(destination->listBackups());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (BackupEntry{"/tovra_backups/b.sqlite", "b.sqlite", DateTime::utc(2026, 2, 1)}));
  EXPECT_EQ(entries[1].id, "/tovra_backups/a.sqlite");

  const auto first = server.requestsTo("POST", "/2/files/list_folder").back();
  EXPECT_EQ(first.body, R"({"path":"/tovra_backups"})");
  EXPECT_EQ(first.header("Content-Type"), "application/json");
  const auto next = server.requestsTo("POST", "/2/files/list_folder/continue");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].body, R"({"cursor":"c1"})");
}

TEST_F(OnlineDestinationTest, DropboxUploadOverwritesByNameAndDownloadAsksForTheEntrysPath) {
  const Service& dropbox = services()[0];
  connectAs(dropbox);
  auto destination = make(dropbox);
  const std::string bytes("SQLite\0\x01\xff", 9);

  server.enqueue("POST", "/2/files/upload", LoopbackResponse::json(200,
      R"({"name":"tovra_backup_20260105_070809.sqlite","path_lower":"/tovra_backups/tovra_backup_20260105_070809.sqlite",)"
      R"("server_modified":"2026-01-05T07:08:10Z"})"));
  const BackupEntry stored = runUntilComplete(destination->uploadBackup(bytes, "tovra_backup_20260105_070809.sqlite"));
  EXPECT_EQ(stored, (BackupEntry{"/tovra_backups/tovra_backup_20260105_070809.sqlite",
                                 "tovra_backup_20260105_070809.sqlite", DateTime::utc(2026, 1, 5, 7, 8, 10)}));
  const LoopbackRequest upload = server.requestsTo("POST", "/2/files/upload").at(0);
  EXPECT_EQ(upload.body, bytes);
  EXPECT_EQ(upload.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(upload.header("Dropbox-API-Arg"),
            R"({"path":"/tovra_backups/tovra_backup_20260105_070809.sqlite","mode":"overwrite","mute":true})");
  EXPECT_EQ(upload.header("Authorization"), "Bearer tok-1");

  server.enqueue("POST", "/2/files/download", LoopbackResponse{200, {{"Content-Type", "application/octet-stream"}}, bytes});
  EXPECT_EQ(runUntilComplete(destination->downloadBackup(stored)), bytes);
  EXPECT_EQ(server.requestsTo("POST", "/2/files/download").at(0).header("Dropbox-API-Arg"),
            R"({"path":"/tovra_backups/tovra_backup_20260105_070809.sqlite"})");
}

// --- Google Drive ---

TEST_F(OnlineDestinationTest, DriveUploadSendsTheMultipartBodyByteForByte) {
  const Service& drive = services()[1];
  connectAs(drive);
  const std::string bytes("\x00\x01payload\r\n--", 13);
  server.enqueue("POST", "/upload/drive/v3/files", LoopbackResponse::json(200,
      R"({"id":"f9","name":"tovra_backup_20260105_070809.sqlite","createdTime":"2026-01-05T07:08:10.000Z","size":"13"})"));

  const BackupEntry stored = runUntilComplete(make(drive)->uploadBackup(bytes, "tovra_backup_20260105_070809.sqlite"));
  EXPECT_EQ(stored, (BackupEntry{"f9", "tovra_backup_20260105_070809.sqlite", DateTime::utc(2026, 1, 5, 7, 8, 10)}));

  const LoopbackRequest upload = server.requestsTo("POST", "/upload/drive/v3/files").at(0);
  EXPECT_EQ(upload.rawQuery, "uploadType=multipart&fields=id,name,createdTime,size");
  EXPECT_EQ(upload.header("Content-Type"), "multipart/related; boundary=tovra_backup_boundary");
  const std::string expected =
      std::string("--tovra_backup_boundary\r\n"
                  "Content-Type: application/json; charset=UTF-8\r\n\r\n"
                  R"({"name":"tovra_backup_20260105_070809.sqlite","parents":["appDataFolder"]})"
                  "\r\n--tovra_backup_boundary\r\n"
                  "Content-Type: application/octet-stream\r\n\r\n") +
      bytes + "\r\n--tovra_backup_boundary--";
  EXPECT_EQ(upload.body, expected);
}

TEST_F(OnlineDestinationTest, DriveListsEveryPageAndDownloadsByEncodedId) {
  const Service& drive = services()[1];
  connectAs(drive);
  auto destination = make(drive);
  server.enqueue("GET", "/drive/v3/files", LoopbackResponse::json(200,
      R"({"nextPageToken":"p 2","files":[{"id":"a","name":"a.sqlite","createdTime":"2026-01-01T00:00:00.000Z"}]})"));
  server.enqueue("GET", "/drive/v3/files", LoopbackResponse::json(200,
      R"({"files":[{"id":"b?x#y","name":"b.sqlite","createdTime":"2026-02-01T00:00:00.000Z"}]})"));

  const auto entries = runUntilComplete(destination->listBackups());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, "b?x#y");
  const auto pages = server.requestsTo("GET", "/drive/v3/files");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].queryValue("spaces"), "appDataFolder");
  EXPECT_EQ(pages[0].queryValue("pageToken"), std::nullopt);
  EXPECT_EQ(pages[1].queryValue("pageToken"), "p 2");

  // The id is one path segment: its "?" and "#" must not end the path.
  server.enqueue("GET", "/drive/v3/files/b?x#y", LoopbackResponse::text(200, "backup bytes"));
  EXPECT_EQ(runUntilComplete(destination->downloadBackup(entries[0])), "backup bytes");
  EXPECT_EQ(server.requests().back().queryValue("alt"), "media");
}

// --- OneDrive ---

TEST_F(OnlineDestinationTest, OneDriveListsFilesOfEveryPageAndAMissingFolderIsEmpty) {
  const Service& oneDrive = services()[2];
  connectAs(oneDrive);
  auto destination = make(oneDrive);
  const std::string path = "/v1.0/me/drive/special/approot/children";

  server.enqueue("GET", path, LoopbackResponse::json(404, R"({"error":{"code":"itemNotFound"}})"));
  EXPECT_TRUE(runUntilComplete(destination->listBackups()).empty());

  server.enqueue("GET", path, LoopbackResponse::json(200,
      R"({"value":[{"id":"d","name":"folder","folder":{}},)"
      R"({"id":"a","name":"a.sqlite","createdDateTime":"2026-01-01T00:00:00Z","file":{}}],)"
      R"("@odata.nextLink":")" + server.baseUrl() + path + R"(?$skiptoken=2"})"));
  server.enqueue("GET", path, LoopbackResponse::json(200,
      R"({"value":[{"id":"b","name":"b.sqlite","createdDateTime":"2026-02-01T00:00:00Z","file":{}}]})"));
  const auto entries = runUntilComplete(destination->listBackups());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, "b");
  EXPECT_EQ(entries[1].id, "a");
  EXPECT_EQ(server.requests().back().queryValue("$skiptoken"), "2");
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok-1");
}

TEST_F(OnlineDestinationTest, OneDriveNeverFollowsAListingToAnotherHostWithTheToken) {
  const Service& oneDrive = services()[2];
  connectAs(oneDrive);
  StandInServer elsewhere;
  server.enqueue("GET", "/v1.0/me/drive/special/approot/children", LoopbackResponse::json(200,
      R"({"value":[],"@odata.nextLink":")" + elsewhere.baseUrl() + R"(/v1.0/me/drive/special/approot/children"})"));
  const auto failure = testing::thrown<BackupException>(make(oneDrive)->listBackups());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->type(), BackupErrorType::api);
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(OnlineDestinationTest, OneDriveUploadAccepts201AndDownloadRedirectsWithoutTheToken) {
  const Service& oneDrive = services()[2];
  connectAs(oneDrive);
  auto destination = make(oneDrive);
  server.enqueue("PUT", "/v1.0/me/drive/special/approot:/tovra_backup_1.sqlite:/content", LoopbackResponse::json(201,
      R"({"id":"i 1/2","name":"tovra_backup_1.sqlite","createdDateTime":"2026-01-05T07:08:10Z","file":{}})"));
  const BackupEntry stored = runUntilComplete(destination->uploadBackup("bytes", "tovra_backup_1.sqlite"));
  EXPECT_EQ(stored.id, "i 1/2");
  const LoopbackRequest upload = server.requests().back();
  EXPECT_EQ(upload.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(upload.body, "bytes");

  StandInServer contentHost;
  contentHost.enqueue("GET", "/download/blob", LoopbackResponse::text(200, "the backup"));
  server.enqueue("GET", "/v1.0/me/drive/items/i 1/2/content",
                 LoopbackResponse{302, {{"Location", contentHost.baseUrl() + "/download/blob?sig=x"}}, ""});
  EXPECT_EQ(runUntilComplete(destination->downloadBackup(stored)), "the backup");
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer tok-1");
  ASSERT_EQ(contentHost.requests().size(), 1u);
  EXPECT_EQ(contentHost.requests()[0].header("Authorization"), std::nullopt);
}

}  // namespace
}  // namespace tovra
