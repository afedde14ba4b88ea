// The catalogue's grouping (which tiles exist, their order, the connected/available split) and what is
// derived from its rows.
#include "app/views/integrations/integration_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/i18n/locale_settings.h"
#include "app/views/integrations/token_tile_members.h"

namespace tovra {
namespace {

using C = IntegrationId;
using S = ConnectionStatus;

std::string names(const std::vector<IntegrationTileId>& ids) {
  std::string text;
  for (IntegrationTileId id : ids) text += (text.empty() ? "" : " ") + std::string(tileKeyPrefix(id));
  return text;
}

const std::string kShippedOrder =
    "google-calendar apple-calendar trello github asana monday jira linear todoist notion slack gmail";

TEST(IntegrationCatalogue, NothingConnectedShowsTheEmptyStateAndEveryTileAvailableInOrder) {
  const CatalogueGroups groups = groupCatalogue({});
  EXPECT_TRUE(groups.showsEmptyState());
  EXPECT_TRUE(groups.showsAvailableSection());
  EXPECT_EQ(names(groups.connected), "");
  EXPECT_EQ(names(groups.available), kShippedOrder);
}

TEST(IntegrationCatalogue, EverythingConnectedLeavesNoAvailableSection) {
  CatalogueInputs all{.showMicrosoft = true};
  for (const IntegrationRow& row : kIntegrations) all.with(row.id, S::connected);
  const CatalogueGroups groups = groupCatalogue(all);
  EXPECT_FALSE(groups.showsEmptyState());
  EXPECT_FALSE(groups.showsAvailableSection());
  EXPECT_EQ(groups.connected.size(), 14u);
}

TEST(IntegrationCatalogue, AConnectedTileKeepsItsCataloguePlaceNotTheOrderOfConnecting) {
  CatalogueInputs in;
  in.with(C::googleCalendar, S::connected).with(C::slack, S::connected);
  EXPECT_EQ(names(groupCatalogue(in).connected), "google-calendar slack");
  in.with(C::asana, S::connected);
  const CatalogueGroups groups = groupCatalogue(in);
  EXPECT_EQ(names(groups.connected), "google-calendar asana slack");
  EXPECT_EQ(names(groups.available), "apple-calendar trello github monday jira linear todoist notion gmail");
}

TEST(IntegrationCatalogue, OnlyAConnectedStatusOrAnAccountCountsAsConnected) {
  CatalogueInputs in;
  in.with(C::googleCalendar, S::connected).with(C::gmail, S::disconnected);
  in.with(C::trello, S::connecting).with(C::asana, S::connected).with(C::jira, S::disconnected);
  const CatalogueGroups groups = groupCatalogue(in);
  EXPECT_EQ(names(groups.connected), "google-calendar asana");
  EXPECT_EQ(names(groups.available), "apple-calendar trello github monday jira linear todoist notion slack gmail");
}

TEST(IntegrationCatalogue, TheMicrosoftSwitchAloneDecidesWhetherOutlookAndTeamsExist) {
  struct Case {
    bool showMicrosoft;
    bool microsoftConnected;
    std::string connected;
    std::string available;
  };
  const Case cases[] = {
      {true, false, "",
       "google-calendar apple-calendar outlook-calendar trello github asana monday jira linear todoist notion slack "
       "teams gmail"},
      {true, true, "outlook-calendar teams", kShippedOrder},
      // Off: not even a stored connection brings them back.
      {false, true, "", kShippedOrder},
  };
  for (const Case& c : cases) {
    CatalogueInputs in{.showMicrosoft = c.showMicrosoft};
    if (c.microsoftConnected) in.with(C::outlookCalendar, S::connected).with(C::teams, S::connected);
    const CatalogueGroups groups = groupCatalogue(in);
    EXPECT_EQ(names(groups.connected), c.connected) << c.showMicrosoft << c.microsoftConnected;
    EXPECT_EQ(names(groups.available), c.available) << c.showMicrosoft << c.microsoftConnected;
  }
}

// The tiles' and the backlog's texts are looked up by the row's provider id: a row whose keys the locale
// data lacks would show empty labels without a failure anywhere else.
TEST(IntegrationCatalogue, EveryTextKeyDerivedFromARowIsInTheLocaleData) {
  for (const IntegrationRow& row : kIntegrations) {
    const std::string id(row.providerId);
    if (const TokenTileMember* member = tokenTileMember(row.id)) {
      const TokenTileTexts texts = member->texts();
      for (const std::string& text : {texts.title, texts.subtitle, texts.dialogTitle, texts.linkLabel,
                                      texts.fieldHint, texts.help, texts.failure})
        EXPECT_FALSE(text.empty()) << id;
      EXPECT_NE(member->connectedAs("Ann Lee").find("Ann Lee"), std::string::npos) << id;
      if (row.tile == TileKind::siteToken) {
        EXPECT_FALSE(member->text("connect_dialog_site_hint").empty()) << id;
        EXPECT_FALSE(member->text("connect_dialog_email_hint").empty()) << id;
      }
    } else {
      EXPECT_EQ(row.tile, TileKind::own) << id;
    }
    if (row.importDialog) {
      EXPECT_TRUE(t()["calendar.import_from_" + id + "_button"].has_value()) << id;
      EXPECT_TRUE(t()["calendar.import_dialog_title_" + id].has_value()) << id;
    }
  }
}

// Each order names every sync service once: a row given a place twice would leave another out.
TEST(IntegrationCatalogue, TheSyncOrdersNameEverySyncServiceOnce) {
  for (const auto& order : {kTaskSyncProviderIds, kTaskSyncPullOrder}) {
    std::vector<std::string_view> sorted(order.begin(), order.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string_view> expected;
    for (const IntegrationRow& row : kIntegrations)
      if (isTaskSync(row)) expected.push_back(row.providerId);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
  }
}

}  // namespace
}  // namespace tovra
