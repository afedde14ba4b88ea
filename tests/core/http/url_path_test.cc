#include "app/core/http/url_path.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

TEST(UrlPathOf, TakesThePathWithoutQueryOrFragment) {
  struct Case {
    const char* url;
    const char* path;
  };
  const Case cases[] = {
      {"http://127.0.0.1:54321/rest/v1/tasks?select=*&id=eq.1", "/rest/v1/tasks"},
      {"https://example.com/auth/v1/token?grant_type=refresh_token", "/auth/v1/token"},
      {"http://h/rest/v1/x#frag", "/rest/v1/x"},
      {"http://user@h:1/storage/v1/object", "/storage/v1/object"},
      {"http://h?q=/auth/v1", ""},  // "/auth/v1" in the query is not the path
      {"http://h", ""},
      {"/rest/v1/tasks?x=1", "/rest/v1/tasks"},
  };
  for (const auto& c : cases) EXPECT_EQ(urlPathOf(c.url), c.path) << c.url;
}

// A server function or a path below a table is no table: an upload to it must not pass for a row write.
TEST(RestTableOf, NamesATableOnlyForARestTablePath) {
  struct Case {
    const char* url;
    const char* table;
  };
  const Case cases[] = {
      {"http://127.0.0.1:54321/rest/v1/hourly_app_aggregates?id=eq.1", "hourly_app_aggregates"},
      {"/rest/v1/tasks", "tasks"},
      {"http://h/rest/v1/rpc/regenerate_summary", ""},
      {"http://h/rest/v1/tasks/1", ""},
      {"http://h/rest/v1/", ""},
      {"http://h/auth/v1/token", ""},
      {"http://h?q=/rest/v1/tasks", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(restTableOf(c.url), c.table) << c.url;
}

}  // namespace
}  // namespace tovra
