// CrashDsn: where crash reports go, read from the crash service's DSN
// ("https://<32-hex public key>@<host>/<project>").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovra {

struct CrashDsn {
  std::string scheme;      // "https" (or "http" for a local stand-in)
  std::string publicKey;   // 32 hex digits
  std::string host;        // with ":port" when the DSN gives one
  std::string pathPrefix;  // what stands between the host and the project, usually empty
  std::string projectId;   // digits

  // "<scheme>://<host><prefix>/api/<project>/envelope/"
  std::string envelopeUrl() const;

  // nullopt for anything that is not such a DSN (an empty text included).
  static std::optional<CrashDsn> parse(std::string_view dsn);
};

}  // namespace tovra
