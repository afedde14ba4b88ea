// BackendClient: our client of the hosted backend: accounts (/auth/v1), REST tables (/rest/v1) and
// server functions (/functions/v1), all through one HttpSender.
//
// Every request carries the client key as "apikey" and "Authorization: Bearer" with the session's
// access token, or with the client key when nobody is signed in. Table and function requests first
// refresh a session that expires within 30 seconds.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/core/async/task.h"
#include "app/core/http/http_client.h"
#include "app/core/http/url.h"
#include "app/platform/backend/backend_auth.h"
#include "app/platform/backend/http_sender.h"
#include "app/platform/backend/table_query.h"
#include "app/platform/credentials/credential_store.h"

namespace tovra {

struct FunctionResponse {
  int status = 0;
  std::string body;
  nlohmann::ordered_json data;  // the body read as JSON; null when it is not JSON
};

class BackendClient {
 public:
  struct Options {
    std::string url;      // e.g. "http://127.0.0.1:54321"
    std::string anonKey;  // the client key
    std::string sessionStorageKey = "backend_session";
  };

  // `http` and `store` must outlive the client.
  BackendClient(Options options, HttpSender& http, CredentialStore& store);
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  BackendAuth& auth() { return _auth; }
  const std::string& url() const { return _options.url; }
  const std::string& anonKey() const { return _options.anonKey; }

  TableQuery from(std::string table) { return TableQuery(*this, std::move(table)); }

  // POST /functions/v1/<name> with a JSON body. Throws FunctionError for an error answer.
  Task<FunctionResponse> invokeFunction(std::string name, nlohmann::ordered_json body);

  // Sends `method` to `path` (from the base URL) with the key and the current credentials added.
  // For TableQuery and the server functions; returns every status as a response.
  Task<HttpResponse> sendAuthorized(std::string method, std::string path, QueryParameters query, HttpHeaders headers,
                                    std::string body);

 private:
  Options _options;
  HttpSender* _http;
  BackendAuth _auth;
};

}  // namespace tovra
