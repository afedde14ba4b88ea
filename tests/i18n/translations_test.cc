#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/i18n/translations.h"

namespace tovra {
namespace {

using i18n::kKeyCount;
using i18n::kKeys;
using i18n::kSectionCount;
using i18n::kSections;

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

int keyIndex(std::string_view path) {
  for (int i = 0; i < kKeyCount; ++i) {
    if (kKeys[i].path == path) return i;
  }
  ADD_FAILURE() << "no key " << path;
  return 0;
}

// The "{name}" markers of a text, sorted.
std::multiset<std::string> markers(std::string_view text) {
  std::multiset<std::string> out;
  for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    size_t close = text.find('}', open);
    if (close != std::string_view::npos) out.emplace(text.substr(open, close - open + 1));
  }
  return out;
}

struct SectionShape {
  std::string_view name;
  int parameterised;
  int unread;
  std::string_view keys;
};

// The key tree as the product defines it: sections and keys in order.
const SectionShape kTree[] = {
    {"menu_bar", 0, 1,
      "check_for_updates"},
    {"tray", 1, 1,
      "tooltip tracking_active tracking_paused tracking_controls pause_tracking resume_tracking "
      "complete_current_task todays_tasks no_tasks_today mark_completed create_task settings "
      "open_app quit waiting_for_earlier_program title_no_current_task title_no_next_task title_focus_percent"},
    {"sidebar", 0, 0,
      "dashboard reports categories projects calendar settings tracking_active tracking_paused "
      "offline_user integrations"},
    {"dashboard", 6, 7,
      "title subtitle macro_distribution focus_score focus_error top_apps top_websites error "
      "no_websites_logged no_apps_logged no_active_time no_data no_active_usage no_details "
      "timeline_error group_deep_work group_operations group_personal group_misc breakdown "
      "interactive_timeline legend_focus legend_ops legend_distract legend_task active_now duration "
      "time_range classification uncategorized uncategorized_activity reclassify_activity "
      "select_category_hint mapping_success save_apply_rule aggregating_focus focus_score_label "
      "timeline_block_focus_score timeline_block_focus_duration timeline_block_switches "
      "timeline_block_active_duration total_time_logged accessibility_permission_title "
      "accessibility_permission_desc accessibility_permission_not_now "
      "accessibility_permission_grant"},
    {"categories", 7, 0,
      "title subtitle tab_classifications tab_websites tab_rules tab_categories classification_hint "
      "classification_focus classification_work classification_neutral classification_distraction "
      "classification_reset_tooltip search_hint no_apps_match search_websites_hint "
      "no_websites_match custom_override system_default map_to reset_tooltip reset_success "
      "reset_website_success add_rule app_name_label url_domain_label window_regex_label "
      "target_category category_required create_rule_btn custom_overrides_section "
      "no_custom_overrides system_taxonomy_section no_system_taxonomy overridden delete_tooltip "
      "override_tooltip override_title override_subtitle override_new_category override_save "
      "override_success criteria_error rule_success rule_deleted cancel app_criteria "
      "domain_criteria regex_criteria"},
    {"projects", 4, 0,
      "title subtitle tab_projects tab_rules add_project edit_project name_label name_required "
      "client_label color_label billable_label archived_badge save_project cancel no_projects "
      "archive_tooltip unarchive_tooltip delete_tooltip project_saved project_deleted add_rule "
      "app_name_label url_domain_label window_regex_label target_project project_required "
      "create_rule_btn rules_section no_rules criteria_error rule_success rule_deleted "
      "delete_rule_tooltip app_criteria domain_criteria regex_criteria no_projects_for_rule"},
    {"calendar", 5, 2,
      "title backlog_title done_title add_task_hint no_backlog_tasks no_completed_tasks "
      "backlog_source_tovra no_source_tasks today time_picker_title planned_label tracked_label unschedule_tooltip "
      "view_day view_week view_month view_year coming_soon all_day week_label details_empty "
      "status_label status_backlog status_scheduled status_completed category_label category_none "
      "focus_score_label switches_label complete_button more_count scheduled_copies_badge "
      "scheduled_copies_tooltip events_offline refresh_tooltip external_event_tooltip "
      "untitled_event import_from_github_button import_dialog_title_github import_from_asana_button "
      "import_dialog_title_asana import_from_monday_button import_dialog_title_monday "
      "import_from_jira_button import_dialog_title_jira import_from_linear_button "
      "import_dialog_title_linear import_from_todoist_button import_dialog_title_todoist "
      "import_from_notion_button import_dialog_title_notion import_from_slack_button "
      "import_dialog_title_slack import_from_teams_button import_dialog_title_teams "
      "import_from_gmail_button import_dialog_title_gmail import_dialog_empty "
      "import_dialog_imported_label import_dialog_import_button"},
    {"task_block", 2, 2,
      "reports_title reports_empty now_label up_next_label planned_count completed_count"},
    {"settings", 3, 1,
      "title nav_general nav_tracking nav_account nav_help personal_account cloud_sync_active "
      "sync_title sync_subtitle sign_out section_maintenance clear_cache clear_cache_subtitle "
      "clear_cache_subtitle_offline dialog_reset_title dialog_reset_content dialog_reset_content_offline "
      "dialog_reset_cancel dialog_reset_confirm "
      "reset_success reset_failed check_for_updates check_for_updates_subtitle up_to_date_message "
      "updates_not_checked "
      "replay_tours replay_tours_subtitle replay_tour replay_tour_reports replay_tour_categories "
      "replay_tour_calendar replay_tour_integrations replay_tour_settings section_about version "
      "version_with_build version_unavailable website website_subtitle open_source_licenses "
      "open_source_licenses_subtitle privacy_policy privacy_policy_subtitle terms_of_service "
      "terms_of_service_subtitle"},
    {"profile", 0, 0,
      "not_logged_in"},
    {"feedback", 0, 0,
      "settings_tile settings_tile_subtitle dialog_title category_bug category_idea category_other "
      "message_hint include_context include_context_subtitle cancel submit validation_empty "
      "submit_failed success_title success_message done"},
    {"preferences", 9, 0,
      "section_storage storage_offline_title storage_offline_desc storage_backup_title "
      "storage_backup_desc storage_cloud_title storage_cloud_desc storage_choice_unknown "
      "storage_choice_unknown_toast storage_choice_unknown_action backup_section_title "
      "backup_section_subtitle backup_connect backup_disconnect backup_not_connected "
      "backup_connected backup_now backup_restore_latest backup_last_backup "
      "backup_token_dialog_title backup_token_dialog_body backup_token_dialog_hint "
      "backup_token_dialog_cancel backup_token_dialog_submit backup_connect_failed "
      "backup_icloud_unavailable backup_done_toast backup_restore_toast backup_failed_toast "
      "backup_restore_failed_toast backup_restore_other_account_toast backup_restore_not_database_toast "
      "backup_restore_newer_version_toast backup_restore_postponed_toast backup_restore_rejected_toast "
      "backup_restore_applied_toast backup_restore_awaiting_account backup_restore_account_unknown "
      "dialog_cloud_switch_title "
      "dialog_cloud_switch_content "
      "dialog_cloud_switch_cancel dialog_cloud_switch_confirm section_ai ai_mail_summary "
      "ai_mail_summary_subtitle ai_mail_summary_requires_cloud ai_mail_summary_choice_unknown "
      "mcp_server mcp_server_subtitle "
      "mcp_connect_agent mcp_connect_agent_subtitle mcp_connect_success mcp_connect_cli_missing "
      "mcp_connect_copy_command mcp_connect_not_installed mcp_connect_failed section_theme "
      "theme_platform theme_platform_subtitle theme_platform_system theme_platform_macos "
      "theme_platform_windows theme_platform_linux app_theme app_theme_subtitle app_theme_system "
      "app_theme_light app_theme_dark language language_subtitle auto_tracking "
      "auto_tracking_subtitle section_startup start_at_login start_at_login_subtitle "
      "start_at_login_unsupported menu_bar_display_mode menu_bar_display_mode_subtitle "
      "menu_bar_display_current_task menu_bar_display_daily_hours menu_bar_display_focus_percent "
      "menu_bar_display_next_task section_privacy excluded_apps excluded_apps_subtitle "
      "excluded_websites excluded_websites_subtitle analytics_consent analytics_consent_subtitle "
      "dialog_exclusion_add_hint dialog_exclusion_add_btn dialog_exclusion_empty "
      "dialog_exclusion_done"},
    {"integrations", 18, 6,
      "title subtitle connected_section_title available_section_title empty_state_title "
      "empty_state_subtitle connect_button disconnect_button google_calendar_title "
      "google_calendar_subtitle google_calendar_connected_as google_calendar_connect_failed "
      "google_calendar_accounts_connected google_calendar_manage_button "
      "google_calendar_accounts_dialog_title google_calendar_accounts_empty "
      "google_calendar_add_account_button google_calendar_add_account_failed "
      "google_calendar_read_only_label google_calendar_read_write_label "
      "google_calendar_dual_sync_hint google_calendar_remove_account_tooltip apple_calendar_title "
      "apple_calendar_subtitle apple_calendar_connected apple_calendar_connect_failed apple_calendar_unavailable "
      "outlook_calendar_title outlook_calendar_subtitle outlook_calendar_connected_as "
      "outlook_calendar_connect_dialog_title outlook_calendar_connect_dialog_get_code "
      "outlook_calendar_connect_dialog_code_hint outlook_calendar_connect_dialog_help "
      "outlook_calendar_connect_failed trello_title trello_subtitle trello_connected_as "
      "trello_connect_failed sign_in_not_configured trello_sync_target_unset trello_sync_target_set "
      "trello_sync_target_choose_button trello_sync_target_change_button "
      "trello_sync_target_dialog_title trello_sync_target_dialog_hint trello_sync_target_empty "
      "github_title github_subtitle github_connected_as github_connect_dialog_title "
      "github_device_code_help github_device_open_button github_device_waiting "
      "github_device_copy_tooltip github_connect_failed github_sync_target_unset "
      "github_sync_target_set github_sync_target_choose_button github_sync_target_change_button "
      "github_sync_target_dialog_title github_sync_target_dialog_hint github_sync_target_empty "
      "asana_title asana_subtitle asana_connected_as asana_connect_dialog_title "
      "asana_connect_dialog_get_token asana_connect_dialog_token_hint asana_connect_dialog_help "
      "asana_connect_failed monday_title monday_subtitle monday_connected_as "
      "monday_connect_dialog_title monday_connect_dialog_get_token monday_connect_dialog_token_hint "
      "monday_connect_dialog_help monday_connect_failed jira_title jira_subtitle jira_connected_as "
      "jira_connect_dialog_title jira_connect_dialog_get_token jira_connect_dialog_site_hint "
      "jira_connect_dialog_email_hint jira_connect_dialog_token_hint jira_connect_dialog_help "
      "jira_connect_failed connect_dialog_field_missing connect_unreachable linear_title linear_subtitle "
      "linear_connected_as "
      "linear_connect_dialog_title linear_connect_dialog_get_token linear_connect_dialog_token_hint "
      "linear_connect_dialog_help linear_connect_failed todoist_title todoist_subtitle "
      "todoist_connected_as todoist_connect_dialog_title todoist_connect_dialog_get_token "
      "todoist_connect_dialog_token_hint todoist_connect_dialog_help todoist_connect_failed "
      "notion_title notion_subtitle notion_connected_as notion_connect_dialog_title "
      "notion_connect_dialog_get_token notion_connect_dialog_token_hint notion_connect_dialog_help "
      "notion_connect_failed slack_title slack_subtitle slack_connected_as "
      "slack_connect_dialog_title slack_connect_dialog_get_token slack_connect_dialog_token_hint "
      "slack_connect_dialog_help slack_connect_failed teams_title teams_subtitle teams_connected_as "
      "teams_connect_dialog_title teams_connect_dialog_get_code teams_connect_dialog_code_hint "
      "teams_connect_dialog_help teams_connect_failed gmail_title gmail_subtitle gmail_connected_as "
      "gmail_connect_failed gmail_accounts_connected gmail_manage_button "
      "gmail_accounts_dialog_title gmail_accounts_empty gmail_add_account_button "
      "gmail_add_account_failed gmail_remove_account_tooltip more_integrations_title "
      "more_integrations_subtitle"},
    {"auth", 2, 2,
      "title success_msg or_continue google_btn apple_btn google_failed apple_failed "
      "password_required password_length password_lowercase password_uppercase password_digit "
      "password_symbol signup_agreement terms_and_conditions privacy_policy language_tooltip "
      "sign_in_link_ignored"},
    {"remote_config", 0, 10,
      "force_update_title force_update_message update_button terms_update_title "
      "terms_update_message accept_button read_terms_button update_available_title "
      "update_available_message later_button"},
    {"desktop_update", 1, 5,
      "checking downloading installing opening_download_page failed"},
    {"onboarding", 0, 1,
      "title_language subtitle_language title_welcome subtitle_welcome role_developer "
      "role_developer_desc role_designer role_designer_desc role_product_manager "
      "role_product_manager_desc role_writer role_writer_desc role_other role_other_desc "
      "title_schedule subtitle_schedule work_hours start_time end_time work_days title_privacy "
      "subtitle_privacy permission_accessibility permission_accessibility_desc "
      "accessibility_status_granted accessibility_status_not_granted accessibility_recheck "
      "accessibility_open_settings privacy_guarantee privacy_guarantee_desc analytics_consent_title "
      "analytics_consent_desc title_done subtitle_done finish_btn back next skip title_data_prefs "
      "subtitle_data_prefs"},
};

TEST(TranslationTree, SectionsAndKeysInTreeOrder) {
  ASSERT_EQ(kSectionCount, 17);
  ASSERT_EQ(kKeyCount, 598);
  ASSERT_EQ(std::size(kTree), 17u);
  int key = 0, parameterised = 0, unread = 0;
  for (int s = 0; s < kSectionCount; ++s) {
    const SectionShape& want = kTree[s];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(kSections[s].name, want.name);
    EXPECT_EQ(kSections[s].firstKey, key);
    std::vector<std::string_view> names;
    int sectionParameterised = 0, sectionUnread = 0;
    for (int k = kSections[s].firstKey; k < kSections[s].firstKey + kSections[s].keyCount; ++k) {
      EXPECT_EQ(kKeys[k].section, want.name);
      EXPECT_EQ(kKeys[k].path, std::string(kKeys[k].section) + "." + std::string(kKeys[k].key));
      names.push_back(kKeys[k].key);
      sectionParameterised += kKeys[k].params.empty() ? 0 : 1;
      sectionUnread += kKeys[k].unread ? 1 : 0;
    }
    EXPECT_EQ(names, words(want.keys));
    EXPECT_EQ(sectionParameterised, want.parameterised);
    EXPECT_EQ(sectionUnread, want.unread);
    key += kSections[s].keyCount;
    parameterised += sectionParameterised;
    unread += sectionUnread;
  }
  EXPECT_EQ(key, 598);
  EXPECT_EQ(parameterised, 58);
  EXPECT_EQ(unread, 38);
}

TEST(TranslationTree, ParametersOfEveryParameterisedKey) {
  // Names in order; ":int" marks an integer parameter.
  const std::pair<std::string_view, std::string_view> kParams[] = {
    {"tray.title_focus_percent", "percent"},
    {"dashboard.focus_error", "error"},
    {"dashboard.error", "error"},
    {"dashboard.timeline_error", "error"},
    {"dashboard.breakdown", "group"},
    {"dashboard.mapping_success", "appName categoryName"},
    {"dashboard.focus_score_label", "score"},
    {"categories.reset_success", "appName"},
    {"categories.reset_website_success", "domain"},
    {"categories.custom_overrides_section", "count:int"},
    {"categories.system_taxonomy_section", "count:int"},
    {"categories.app_criteria", "name"},
    {"categories.domain_criteria", "domain"},
    {"categories.regex_criteria", "regex"},
    {"projects.rules_section", "count:int"},
    {"projects.app_criteria", "name"},
    {"projects.domain_criteria", "domain"},
    {"projects.regex_criteria", "regex"},
    {"calendar.week_label", "week"},
    {"calendar.more_count", "count"},
    {"calendar.scheduled_copies_badge", "count:int"},
    {"calendar.scheduled_copies_tooltip", "count:int"},
    {"calendar.external_event_tooltip", "title"},
    {"task_block.planned_count", "count:int"},
    {"task_block.completed_count", "count:int"},
    {"settings.reset_failed", "error"},
    {"settings.version", "version"},
    {"settings.version_with_build", "version build"},
    {"preferences.backup_last_backup", "time"},
    {"preferences.backup_token_dialog_title", "provider"},
    {"preferences.backup_token_dialog_body", "provider"},
    {"preferences.backup_done_toast", "provider"},
    {"preferences.mcp_server_subtitle", "endpoint"},
    {"preferences.mcp_connect_success", "agent"},
    {"preferences.mcp_connect_cli_missing", "command"},
    {"preferences.mcp_connect_not_installed", "agent"},
    {"preferences.mcp_connect_failed", "agent error"},
    {"integrations.google_calendar_connected_as", "account"},
    {"integrations.google_calendar_accounts_connected", "count:int"},
    {"integrations.outlook_calendar_connected_as", "account"},
    {"integrations.trello_connected_as", "account"},
    {"integrations.sign_in_not_configured", "service"},
    {"integrations.github_connected_as", "username"},
    {"integrations.asana_connected_as", "account"},
    {"integrations.monday_connected_as", "account"},
    {"integrations.jira_connected_as", "account"},
    {"integrations.connect_dialog_field_missing", "field"},
    {"integrations.connect_unreachable", "service"},
    {"integrations.linear_connected_as", "account"},
    {"integrations.todoist_connected_as", "account"},
    {"integrations.notion_connected_as", "account"},
    {"integrations.slack_connected_as", "account"},
    {"integrations.teams_connected_as", "account"},
    {"integrations.gmail_connected_as", "account"},
    {"integrations.gmail_accounts_connected", "count:int"},
    {"auth.google_failed", "error"},
    {"auth.apple_failed", "error"},
    {"desktop_update.downloading", "percent"},
  };
  ASSERT_EQ(std::size(kParams), 58u);
  for (auto [path, declared] : kParams) {
    SCOPED_TRACE(path);
    const i18n::KeyInfo& key = kKeys[keyIndex(path)];
    std::vector<std::string> got;
    for (const i18n::ParamInfo& p : key.params) {
      got.push_back(std::string(p.name) + (p.type == i18n::ParamType::integer ? ":int" : ""));
    }
    std::vector<std::string_view> declaredWords = words(declared);
    std::vector<std::string> want(declaredWords.begin(), declaredWords.end());
    EXPECT_EQ(got, want);
  }
}

// Typed calls are checked by the compiler: an argument left out has no default to fall back on, and an
// integer parameter takes no text.
static_assert(!std::is_default_constructible_v<TextArg> && !std::is_default_constructible_v<IntArg>);
static_assert(requires { SettingsTexts::VersionWithBuildArgs{.version = "1.4.0", .build = 87}; });
static_assert(!std::is_constructible_v<IntArg, const char*> && !std::is_constructible_v<TextArg, bool>);

TEST(EnglishTexts, ExactTexts) {
  Translations en(AppLocale::en);
  const std::pair<std::string, std::string> kCases[] = {
      {en.tray.title_focus_percent({.percent = 42}), "42% focus"},
      {en.calendar.scheduled_copies_badge({.count = 3}), "\u00d73"},
      {en.calendar.scheduled_copies_tooltip({.count = 1}), "Scheduled 1 times"},
      {en.calendar.more_count({.count = "1"}), "1 more"},
      {en.calendar.week_label({.week = "07"}), "Week 07"},
      {en.calendar.external_event_tooltip({.title = en.calendar.untitled_event}),
       "(untitled) \u00b7 Google Calendar"},
      {en.task_block.planned_count({.count = 1}), "1 planned"},
      {en.task_block.completed_count({.count = 0}), "0 completed"},
      {en.settings.version({.version = "1.4.0"}), "Version 1.4.0"},
      {en.settings.version_with_build({.version = "1.4.0", .build = "87"}), "Version 1.4.0 (build 87)"},
      {en.settings.version_unavailable, "Version unavailable"},
      {en.dashboard.mapping_success({.appName = "Slack", .categoryName = "Communication"}),
       "Activity \"Slack\" mapped to \"Communication\""},
      {en.dashboard.breakdown({.group = en.dashboard.group_deep_work}), "Deep Work Breakdown"},
      {en.dashboard.error({.error = "timeout"}), "Error: timeout"},
      {en.dashboard.timeline_error({.error = "timeout"}), "Error: timeout"},
      {en.categories.reset_success({.appName = "Figma"}), "Reset override for \"Figma\" to default."},
      {en.categories.reset_website_success({.domain = "news.example"}),
       "Reset override for \"news.example\" to default."},
      {en.categories.custom_overrides_section({.count = 0}), "Your Custom Overrides (0)"},
      {en.projects.rules_section({.count = 1234}), "Your Assignment Rules (1234)"},
      {en.categories.system_taxonomy_section({.count = -3}), "Default System Taxonomy (-3)"},
      {en.preferences.mcp_connect_success({.agent = "Claude Desktop"}),
       "Tovra is connected to Claude Desktop. Restart Claude Desktop to use it."},
      {en.preferences.mcp_connect_failed({.agent = "Cursor", .error = "denied"}), "Couldn't connect to Cursor: denied"},
      {en.integrations.google_calendar_accounts_connected({.count = 1}), "1 connected"},
      {en.integrations.github_connected_as({.username = "octo"}), "Connected as octo"},
      {en.integrations.trello_connected_as({.account = "Ann"}), "Connected as Ann"},
      {en.desktop_update.downloading({.percent = 40}), "Downloading update\u2026 40%"},
      {en.auth.google_failed({.error = "cancelled"}), "Google Sign-In failed: cancelled"},
      {en.auth.title, "TOVRA"},
      {en.auth.signup_agreement, "By signing up, you agree to our {terms} and {privacy}."},
      {en.onboarding.next, "Continue"},
      {en.onboarding.finish_btn, "START TRACKING MY DAY"},
      {en.feedback.cancel, "Cancel"},
      {en.categories.cancel, "CANCEL"},
      {en.projects.cancel, "CANCEL"},
      {en.settings.dialog_reset_cancel, "CANCEL"},
      {en.tray.tooltip, "Tovra \u2014 time tracker"},
      {en.menu_bar.check_for_updates, "Check for Updates\u2026"},
      {en.profile.not_logged_in, "Not logged in"},
      {en.integrations.apple_calendar_connected, "Connected"},
      {en.dashboard.accessibility_permission_desc.substr(0, 40), "Tovra needs Accessibility access to see "},
  };
  for (const auto& [got, want] : kCases) EXPECT_EQ(got, want);
  EXPECT_NE(en.integrations.slack_connect_dialog_help.find("stars:read and channels:read"), std::string::npos);
}

// The few texts whose domain or brand is ours to choose use one value everywhere.
TEST(EnglishTexts, ChosenDomainsAreConsistent) {
  Translations en(AppLocale::en);
  const std::string& monday = en.integrations.monday_title;
  EXPECT_EQ(monday, "monday.com");
  EXPECT_EQ(en.integrations.monday_connect_dialog_title, "Connect " + monday);
  EXPECT_EQ(en.integrations.monday_connect_dialog_get_token, "Generate a token on " + monday);
  EXPECT_EQ(en.integrations.monday_connect_failed, "Could not connect " + monday + ". Check your token and try again.");
  EXPECT_EQ(en.calendar.import_from_monday_button, "Import from " + monday);
  EXPECT_EQ(en.calendar.import_dialog_title_monday, "Import " + monday + " Items");
  EXPECT_EQ(en.categories.url_domain_label, "URL Domain (e.g. github.com)");
  EXPECT_EQ(en.projects.url_domain_label, en.categories.url_domain_label);
  EXPECT_EQ(en.settings.website_subtitle, "Visit tovra.app");
  EXPECT_EQ(en.integrations.jira_connect_dialog_site_hint, "Site URL (e.g. https://your-domain.atlassian.net)");
}

TEST(PathLookup, AnswersEveryKeyOfTheTree) {
  Translations en(AppLocale::en);
  for (int k = 0; k < kKeyCount; ++k) {
    auto value = en[kKeys[k].path];
    ASSERT_TRUE(value) << kKeys[k].path;
    EXPECT_EQ(value->parameters().data(), kKeys[k].params.data()) << kKeys[k].path;
  }
  EXPECT_EQ(&en["tray.quit"]->text(), &en.tray.quit);
  EXPECT_FALSE(en["auth.signup_agreement"]->isFunction());
  EXPECT_EQ(en["calendar.more_count"]->call({{"count", 3}}), en.calendar.more_count({.count = 3}));
}

TEST(PathLookup, UnknownPathsGiveNothing) {
  Translations en(AppLocale::en);
  for (std::string_view path : {"tray", "Tray.quit", "tray.quit ", " tray.quit", "tray.nonexistent", "", ".quit",
                                "tray.", "tray.quit.x", "TRAY.QUIT"}) {
    EXPECT_FALSE(en[path]) << '"' << path << '"';
  }
}

TEST(PathLookup, NamedArgumentsInAnyOrderAndErrors) {
  Translations en(AppLocale::en);
  auto build = *en["settings.version_with_build"];
  EXPECT_EQ(build.call({{"build", "87"}, {"version", "1.4.0"}}), "Version 1.4.0 (build 87)");
  EXPECT_EQ(en["categories.custom_overrides_section"]->call({{"count", 0}}), "Your Custom Overrides (0)");

  const std::vector<std::pair<std::string_view, std::vector<NamedArg>>> kBadCalls = {
      {"settings.version_with_build", {{"version", "1.4.0"}}},                      // missing
      {"settings.version_with_build", {{"version", "1"}, {"build", "2"}, {"x", "3"}}},  // unknown
      {"calendar.more_count", {{"amount", "3"}}},                                    // wrong name
      {"calendar.more_count", {{"count", "3"}, {"count", "4"}}},                     // twice
      {"calendar.more_count", {}},                                                   // none
      {"task_block.planned_count", {{"count", "three"}}},                            // text for an integer
  };
  for (const auto& [path, args] : kBadCalls) {
    auto value = *en[path];
    EXPECT_THROW(value.call(std::span(args)), TextArgumentError) << path;
  }
  EXPECT_THROW(en["tray.quit"]->call({}), std::logic_error);
  EXPECT_THROW(en["calendar.more_count"]->text(), std::logic_error);
}

// A small German table: what it holds answers in German, everything else in English.
class LocaleOverTheEnglishTree : public ::testing::Test {
 protected:
  static constexpr i18n::TemplatePiece kFocus[] = {{"", 0}, {" % Fokus", -1}};
  i18n::LocaleTable _german{AppLocale::de,
                            kKeyCount,
                            {{keyIndex("tray.quit"), "Tovra beenden"},
                             {keyIndex("tray.title_focus_percent"), "{percent} % Fokus", kFocus},
                             {keyIndex("auth.signup_agreement"),
                              "Mit der Registrierung stimmen Sie unseren {terms} und unserer {privacy} zu."}}};
  Translations _de{_german};
};

TEST_F(LocaleOverTheEnglishTree, OwnTextsFirstThenEnglish) {
  EXPECT_EQ(_de.locale(), AppLocale::de);
  EXPECT_EQ(_de.tray.quit, "Tovra beenden");
  EXPECT_EQ(_de["tray.quit"]->text(), "Tovra beenden");
  EXPECT_EQ(_de.ownLookup("tray.quit")->text(), "Tovra beenden");

  EXPECT_EQ(_de.auth.password_required, "Password is required");
  EXPECT_EQ(_de["auth.password_length"]->text(), "Password must be at least 6 characters");
  EXPECT_FALSE(_de.ownLookup("auth.password_required"));
  EXPECT_EQ(_de.desktop_update.checking, "Checking for updates\u2026");  // a section it lacks entirely
  EXPECT_EQ(_de["desktop_update.checking"]->text(), "Checking for updates\u2026");

  EXPECT_FALSE(_de["tray.nonexistent"]);
  EXPECT_FALSE(_de["Tray.quit"]);
}

TEST_F(LocaleOverTheEnglishTree, ParameterisedTextsKeepTheirNames) {
  EXPECT_EQ(_de.tray.title_focus_percent({.percent = 40}), "40 % Fokus");
  EXPECT_EQ(_de["tray.title_focus_percent"]->call({{"percent", 40}}), "40 % Fokus");
  EXPECT_EQ(_de.calendar.more_count({.count = 1}), "1 more");
  EXPECT_EQ(_de["calendar.more_count"]->call({{"count", 1}}), "1 more");
  EXPECT_THROW(_de["tray.title_focus_percent"]->call({{"prozent", 40}}), TextArgumentError);
  EXPECT_EQ(markers(_de.auth.signup_agreement), markers("{terms} {privacy}"));
}

// Whatever a locale's data says, its templates place exactly the English parameters and its plain texts
// keep the English markers ({terms}, {privacy}); the generator refuses anything else.
TEST(LocaleTables, EveryLocaleKeepsTheEnglishPlaceholders) {
  const i18n::LocaleTable& english = i18n::localeTable(AppLocale::en);
  EXPECT_EQ(english.size(), kKeyCount);
  EXPECT_EQ(markers(english.find(keyIndex("auth.signup_agreement"))->text), markers("{privacy} {terms}"));
  for (AppLocale locale : kAppLocales) {
    const i18n::LocaleTable& table = i18n::localeTable(locale);
    EXPECT_EQ(table.locale(), locale);
    EXPECT_EQ(&table, &i18n::localeTable(locale)) << "a table is made once";
    for (int k = 0; k < kKeyCount; ++k) {
      const i18n::TextEntry* entry = table.find(k);
      if (!entry) continue;
      SCOPED_TRACE(std::string(languageCode(locale)) + " " + std::string(kKeys[k].path));
      if (kKeys[k].params.empty()) {
        EXPECT_TRUE(entry->pieces.empty());
        EXPECT_EQ(markers(entry->text), markers(english.find(k)->text));
      } else {
        std::set<int> placed;
        for (const i18n::TemplatePiece& piece : entry->pieces) {
          if (piece.param >= 0) placed.insert(piece.param);
        }
        EXPECT_EQ(placed.size(), kKeys[k].params.size());
      }
    }
    EXPECT_EQ(buildTranslationsSync(locale)->locale(), locale);
  }
}

}  // namespace
}  // namespace tovra
