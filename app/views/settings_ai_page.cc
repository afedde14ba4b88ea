// The AI settings page: the AI mail summary (cloud sync only, and not while the storage choice is
// unknown), the agent server switch, and one-press registration of the server with the AI agents while
// the server may run.
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>

#include "app/components/app_toast.h"
#include "app/components/settings/settings_card.h"
#include "app/components/toast_host.h"
#include "app/components/widget_liveness.h"
#include "app/config/app_config.h"
#include "app/core/async/scheduler.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/mcp_server_enabled_notifier.h"
#include "app/providers/mcp_server_providers.h"
#include "app/providers/service_providers.h"
#include "app/services/mcp/mcp_http_server.h"
#include "app/services/settings/agent_connect_message.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/views/settings_page.h"
#include "app/views/settings_pages.h"

namespace tovra {

namespace {

constexpr const char* kTag = "AiSettings";

std::string agentKey(McpAgent agent) {
  switch (agent) {
    case McpAgent::claudeCode: return "claude-code";
    case McpAgent::codex: return "codex";
    case McpAgent::cursor: return "cursor";
    case McpAgent::gemini: return "gemini";
  }
  return "";
}

Task<void> connectAgent(std::shared_ptr<AgentConnector> connector, WidgetLiveness page, McpAgent agent) {
  const std::string url = McpHttpServer::endpointUrl(AppConfig::instance().mcpServerPort);
  const std::string serverName = mcpServerNameFor(AppConfig::instance().environment);
  const AgentConnectResult result = co_await connector->connect(agent, serverName, url);
  if (!page.mounted()) co_return;
  const AgentConnectMessage message = agentConnectMessage(agent, result, serverName, url);
  AppToastOptions options{.duration = message.duration, .variant = message.variant};
  if (message.copyCommand) {
    options.actionLabel = t().preferences.mcp_connect_copy_command;
    options.onAction = [command = *message.copyCommand] { Gtk::Clipboard::get()->set_text(command); };
  }
  const bool staysUntilActed = options.actionLabel.has_value();
  AppToast::show(*page.widget(), message.text, std::move(options));
  // A toast with an action stays until acted on; this one goes after its own duration all the same.
  ToastHost* host = AppToast::hostOf(*page.widget());
  if (!staysUntilActed || !host) co_return;
  WidgetLiveness hostLiveness(*host);
  Scheduler::current().schedule(message.duration, [hostLiveness, host, text = message.text] {
    if (!hostLiveness.widget()) return;
    const ToastRequest* shown = host->presenter().current();
    if (shown && shown->message == text) host->presenter().dismiss();
  });
}

class AiSettings final : public SettingsPage {
 public:
  explicit AiSettings(ProviderContainer& graph) : SettingsPage(graph) {
    set_name("settings-page-ai");
    watch(dataPreferencesProvider);
    watch(mcpServerEnabledProvider);
    rebuildNow();
  }

 private:
  void build() override {
    const auto& texts = t().preferences;
    const DataPreferencesState data = _graph.read(dataPreferencesProvider);
    // Summaries are made from uploaded records: none under an offline mode, nor while the choice is unknown.
    const bool canSummarise = data.uploadsToCloud();
    const std::string& summaryLine = canSummarise ? texts.ai_mail_summary_subtitle
                                     : data.known ? texts.ai_mail_summary_requires_cloud
                                                  : texts.ai_mail_summary_choice_unknown;
    const bool mcpOn = _graph.read(mcpServerEnabledProvider);
    const std::string url = McpHttpServer::endpointUrl(AppConfig::instance().mcpServerPort);
    ProviderContainer* graph = &_graph;
    std::shared_ptr<bool> alive = this->alive();
    SettingsPage* page = this;

    std::vector<Gtk::Widget*> rows;
    rows.push_back(settingsSwitchTile(
        "settings-ai-summary", texts.ai_mail_summary, summaryLine, data.aiMailSummaryEnabled && canSummarise,
        canSummarise, [graph, alive, page](bool enabled) {
          spawn(graph->read(dataPreferencesProvider.notifier()).setAiMailSummary(enabled), kTag);
          if (*alive) page->rebuildSoon();
        }));
    rows.push_back(settingsSwitchTile("settings-mcp-server", texts.mcp_server, texts.mcp_server_subtitle({.endpoint = url}),
                                      mcpOn, true, [graph](bool enabled) {
                                        spawn(graph->read(mcpServerEnabledProvider.notifier()).setEnabled(enabled), kTag);
                                      }));
    if (mcpOn) {
      auto* entry = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      entry->set_name("settings-mcp-agents");
      entry->get_style_context()->add_class("settings-tile");
      auto* title = Gtk::make_managed<Gtk::Label>(texts.mcp_connect_agent);
      title->set_xalign(0);
      title->get_style_context()->add_class("settings-tile-title");
      entry->pack_start(*title, Gtk::PACK_SHRINK);
      auto* subtitle = Gtk::make_managed<Gtk::Label>(texts.mcp_connect_agent_subtitle);
      subtitle->set_xalign(0);
      subtitle->set_line_wrap(true);
      subtitle->get_style_context()->add_class("settings-tile-subtitle");
      entry->pack_start(*subtitle, Gtk::PACK_SHRINK);
      auto* buttons = Gtk::make_managed<Gtk::FlowBox>();
      buttons->set_selection_mode(Gtk::SELECTION_NONE);
      buttons->set_homogeneous(false);
      buttons->set_column_spacing(8);
      buttons->set_row_spacing(8);
      buttons->set_max_children_per_line(4);
      WidgetLiveness liveness(*this);
      for (McpAgent agent : {McpAgent::claudeCode, McpAgent::codex, McpAgent::cursor, McpAgent::gemini}) {
        auto* button = Gtk::make_managed<Gtk::Button>(mcpAgentDisplayName(agent));
        button->set_name("mcp-connect-" + agentKey(agent));
        button->get_style_context()->add_class("outlined");
        button->signal_clicked().connect([graph, liveness, agent] {
          if (liveness.mounted()) spawn(connectAgent(graph->read(agentConnectorProvider), liveness, agent), kTag);
        });
        buttons->add(*button);
      }
      entry->pack_start(*buttons, Gtk::PACK_SHRINK);
      rows.push_back(entry);
    }
    pack_start(*cardOf(rows), Gtk::PACK_SHRINK);
  }
};

}  // namespace

Gtk::Widget* makeAiSettings(ProviderContainer& graph) { return Gtk::make_managed<AiSettings>(graph); }

}  // namespace tovra
