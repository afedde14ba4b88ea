#include "app/views/integrations/token_connect_tile.h"

#include <glib/gi18n.h>
#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include "app/components/component_style.h"
#include "app/components/editor_parts.h"
#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/log/log_failure.h"
#include "app/i18n/locale_settings.h"
#include "app/views/integrations/connect_failure_text.h"

namespace tovra {

namespace {

constexpr const char* kTag = "IntegrationsView";

constexpr const char* kCss = R"css(
.token-tile { padding: 14px 16px; }
.token-tile-icon { color: @tovra_primary; }
.token-tile-title { font-weight: bold; }
.token-tile-subtitle { color: @tovra_text_muted; font-size: 12px; }
.token-tile button { font-size: 12px; font-weight: bold; min-height: 0; padding: 6px 16px; }
.token-dialog-title { font-size: 16px; font-weight: bold; }
.token-dialog-help { color: @tovra_text_muted; font-size: 11px; }
.token-dialog-failure { color: @tovra_error; font-size: 12px; }
button.token-dialog-link { padding: 2px 0; }
button.token-dialog-link label { color: @tovra_primary; }
)css";

Gtk::Label* styledLabel(const std::string& text, const char* styleClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->get_style_context()->add_class(styleClass);
  return label;
}

// The outcome of opening the browser is not the user's concern here; its message may hold the address.
Task<void> openQuietly(UrlLauncher launcher, std::string address) {
  co_await captureFailure(launcher(std::move(address)));
}

}  // namespace

struct TokenConnectTile::Dialog {
  std::unique_ptr<Gtk::Window> window;
  std::vector<Gtk::Entry*> fields;
  std::vector<std::string> fieldNames;  // each field's label or hint, to ask for an empty one
  Gtk::Label* failure = nullptr;
  std::function<std::string()> signIn;  // the sign-in members
};

TokenConnectTile::TokenConnectTile(const TokenTileMember& member, TokenTileBinding binding,
                                   const IntegrationTileContext& context, TokenPageHosts hosts)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12),
      _member(member),
      _binding(std::move(binding)),
      _context(context),
      _hosts(std::move(hosts)) {
  installComponentStyle("token-connect-tile", kCss);
  const std::string prefix(_member.prefix);
  set_name(prefix + "-tile");
  get_style_context()->add_class("token-tile");
  const TokenTileTexts texts = _member.texts();

  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(_member.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  icon->set_pixel_size(20);
  icon->set_valign(Gtk::ALIGN_CENTER);
  icon->get_style_context()->add_class("token-tile-icon");
  pack_start(*icon, Gtk::PACK_SHRINK);

  auto* textBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  textBox->set_valign(Gtk::ALIGN_CENTER);
  textBox->pack_start(*styledLabel(texts.title, "token-tile-title"), Gtk::PACK_SHRINK);
  _subtitle = styledLabel(texts.subtitle, "token-tile-subtitle");
  _subtitle->set_name(prefix + "-subtitle");
  textBox->pack_start(*_subtitle, Gtk::PACK_SHRINK);
  pack_start(*textBox, Gtk::PACK_EXPAND_WIDGET);

  _connectButton = Gtk::make_managed<Gtk::Button>(t().integrations.connect_button);
  _connectButton->set_name(prefix + "-connect");
  _connectButton->get_style_context()->add_class("filled");
  // Read out as "Connect <name>": every tile's button says only "Connect".
  if (auto accessible = _connectButton->get_accessible()) accessible->set_name(texts.dialogTitle);
  _connectButton->signal_clicked().connect([this] { openConnectDialog(); });
  _spinner = Gtk::make_managed<Gtk::Spinner>();
  _spinner->set_name(prefix + "-connecting");
  _spinner->set_size_request(20, 20);
  _disconnectButton = Gtk::make_managed<Gtk::Button>(t().integrations.disconnect_button);
  _disconnectButton->set_name(prefix + "-disconnect");
  _disconnectButton->get_style_context()->add_class("outlined");
  _disconnectButton->signal_clicked().connect([this] {
    auto disconnect = [](std::function<Task<void>()> call, std::string message) -> Task<void> {
      std::exception_ptr failure = co_await captureFailure(call());
      if (failure) logFailure(kTag, message, failure);
    };
    spawn(disconnect(_binding.disconnect, std::string(_member.prefix) + " disconnect failed"), kTag);
  });
  for (Gtk::Widget* control : {static_cast<Gtk::Widget*>(_connectButton), static_cast<Gtk::Widget*>(_spinner),
                               static_cast<Gtk::Widget*>(_disconnectButton)}) {
    control->set_valign(Gtk::ALIGN_CENTER);
    control->set_no_show_all(true);
    pack_end(*control, Gtk::PACK_SHRINK);
  }

  _subscription = _binding.listen([this] { _showState(); });
  _showState();
}

TokenConnectTile::~TokenConnectTile() {
  _subscription = {};
  if (_dialog && _dialog->window) _dialog->window->hide();
  _dialog.reset();
}

Gtk::Window* TokenConnectTile::dialog() const { return _dialog ? _dialog->window.get() : nullptr; }

void TokenConnectTile::_showState() {
  const TokenTileState state = _binding.read();
  const bool connected = state.status == ConnectionStatus::connected;
  _subtitle->set_text(connected && state.accountName ? _member.connectedAs(*state.accountName)
                                                     : _member.texts().subtitle);
  _connectButton->set_visible(state.status == ConnectionStatus::disconnected);
  _spinner->set_visible(state.status == ConnectionStatus::connecting);
  if (state.status == ConnectionStatus::connecting)
    _spinner->start();
  else
    _spinner->stop();
  _disconnectButton->set_visible(connected);
}

void TokenConnectTile::openConnectDialog() {
  if (_dialog) return;
  const std::string prefix(_member.prefix);
  const TokenTileTexts texts = _member.texts();
  const bool signIn = _member.credential == TileKind::code;
  auto dialog = std::make_shared<Dialog>();
  if (signIn && _binding.takeSignIn) dialog->signIn = _binding.takeSignIn();
  dialog->window = modalDialog(*this, prefix + "-connect-dialog", texts.dialogTitle, [this] { _closeDialog(); });
  _dialog = dialog;

  Gtk::Box* inner = nullptr;
  Gtk::Box* frame = paddedCard("dialog-card", 24, inner);
  frame->set_size_request(420, -1);
  inner->set_spacing(0);
  inner->pack_start(*styledLabel(texts.dialogTitle, "token-dialog-title"), Gtk::PACK_SHRINK);

  auto* link = Gtk::make_managed<Gtk::Button>();
  link->set_name(prefix + (signIn ? "-get-code-link" : "-get-token-link"));
  link->set_relief(Gtk::RELIEF_NONE);
  link->set_halign(Gtk::ALIGN_START);
  link->set_margin_top(12);
  link->get_style_context()->add_class("token-dialog-link");
  auto* linkRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* linkIcon = Gtk::make_managed<Gtk::Image>();
  linkIcon->set_from_icon_name("window-new-symbolic", Gtk::ICON_SIZE_MENU);
  linkIcon->set_pixel_size(14);
  linkRow->pack_start(*linkIcon, Gtk::PACK_SHRINK);
  linkRow->pack_start(*Gtk::make_managed<Gtk::Label>(texts.linkLabel), Gtk::PACK_SHRINK);
  link->add(*linkRow);
  link->signal_clicked().connect([this] { _pressLink(); });
  inner->pack_start(*link, Gtk::PACK_SHRINK);

  auto* help = styledLabel(texts.help, "token-dialog-help");
  help->set_max_width_chars(50);
  help->set_margin_top(4);
  inner->pack_start(*help, Gtk::PACK_SHRINK);

  struct Field {
    std::string name;
    std::string hint;
    bool masked;
  };
  std::vector<Field> fields;
  const auto& s = t().integrations;
  if (_member.credential == TileKind::siteToken)
    fields = {Field{prefix + "-site-field", _member.text("connect_dialog_site_hint"), false},
              Field{prefix + "-email-field", _member.text("connect_dialog_email_hint"), false},
              Field{prefix + "-token-field", texts.fieldHint, true}};
  else
    fields = {Field{prefix + (signIn ? "-code-field" : "-token-field"), texts.fieldHint, !signIn}};
  // Several fields each get a label that stays when the field has the focus (a hint inside it would not).
  const bool labelled = fields.size() > 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    auto* entry = Gtk::make_managed<Gtk::Entry>();
    entry->set_name(fields[i].name);
    if (labelled) {
      auto* caption = styledLabel(fields[i].hint, "token-dialog-help");
      caption->set_name(fields[i].name + "-label");
      caption->set_margin_top(i == 0 ? 12 : 8);
      caption->set_mnemonic_widget(*entry);
      inner->pack_start(*caption, Gtk::PACK_SHRINK);
      entry->set_margin_top(4);
    } else {
      entry->set_placeholder_text(fields[i].hint);
      entry->set_margin_top(i == 0 ? 12 : 8);
    }
    if (fields[i].masked) {
      entry->set_visibility(false);
      entry->set_invisible_char(U'\u2022');
      entry->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    }
    entry->signal_activate().connect([this] { _connect(); });
    dialog->fields.push_back(entry);
    dialog->fieldNames.push_back(fields[i].hint);
    inner->pack_start(*entry, Gtk::PACK_SHRINK);
  }

  dialog->failure = styledLabel(texts.failure, "token-dialog-failure");
  dialog->failure->set_name(prefix + "-connect-failure");
  dialog->failure->set_margin_top(8);
  dialog->failure->set_max_width_chars(50);
  dialog->failure->set_no_show_all(true);
  inner->pack_start(*dialog->failure, Gtk::PACK_SHRINK);

  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  actions->set_halign(Gtk::ALIGN_END);
  actions->set_margin_top(20);
  auto* cancel = Gtk::make_managed<Gtk::Button>(g_dgettext("gtk30", "_Cancel"), true);
  cancel->set_name(prefix + "-dialog-cancel");
  cancel->get_style_context()->add_class("text");
  cancel->signal_clicked().connect([this] { _closeDialog(); });
  auto* connect = Gtk::make_managed<Gtk::Button>(s.connect_button);
  connect->set_name(prefix + "-dialog-connect");
  connect->get_style_context()->add_class("filled");
  connect->signal_clicked().connect([this] { _connect(); });
  actions->pack_start(*cancel, Gtk::PACK_SHRINK);
  actions->pack_start(*connect, Gtk::PACK_SHRINK);
  inner->pack_start(*actions, Gtk::PACK_SHRINK);

  dialog->window->add(*frame);
  dialog->window->show_all();
  dialog->fields.front()->grab_focus();
}

void TokenConnectTile::_pressLink() {
  if (!_dialog || !_context.openUrl) return;
  std::optional<std::string> address;
  if (_member.credential == TileKind::code) {
    if (_dialog->signIn) address = _dialog->signIn();
  } else {
    address = _member.pageAddress(_hosts);
  }
  if (address) spawn(openQuietly(_context.openUrl, std::move(*address)), kTag);
}

void TokenConnectTile::_connect() {
  if (!_dialog || !_binding.connect) return;
  std::vector<std::string> values;
  for (Gtk::Entry* field : _dialog->fields) values.push_back(trimmedField(field->get_text().raw()));
  // An empty field is asked for by name rather than sent to the service to be refused.
  for (std::size_t i = 0; i < _dialog->fieldNames.size() && i < values.size(); ++i) {
    if (!values[i].empty()) continue;
    _dialog->failure->set_text(t().integrations.connect_dialog_field_missing({.field = _dialog->fieldNames[i]}));
    _dialog->failure->show();
    _dialog->fields[i]->grab_focus();
    return;
  }
  // The attempt outlives neither the dialog's opening nor the tile: it asks its own dialog afterwards.
  auto attempt = [](Task<bool> connecting, std::weak_ptr<Dialog> opening, TokenConnectTile* tile) -> Task<void> {
    Captured<bool> answer = co_await captureFailure(std::move(connecting));
    if (answer.failure) logFailure(kTag, "Connect failed", answer.failure);
    std::shared_ptr<Dialog> dialog = opening.lock();
    if (!dialog || tile->_dialog != dialog) co_return;
    if (answer.value && *answer.value) {
      tile->_closeDialog();
      co_return;
    }
    // A refusal keeps the member's own text; a failure the service threw may name its cause instead.
    std::exception_ptr cause = answer.failure;
    if (!cause && tile->_binding.lastConnectFailure) cause = tile->_binding.lastConnectFailure();
    const TokenTileTexts texts = tile->_member.texts();
    dialog->failure->set_text(connectFailureText(cause, texts.title, texts.failure));
    dialog->failure->show();
  };
  spawn(attempt(_binding.connect(std::move(values)), _dialog, this), kTag);
}

void TokenConnectTile::_closeDialog() {
  if (!_dialog) return;
  std::shared_ptr<Dialog> closing = std::move(_dialog);
  closeDialogLater(closing->window);
}

IntegrationTileFactory tokenTileFactory(IntegrationTileId id, TokenPageHosts hosts) {
  const TokenTileMember* member = tokenTileMember(id);
  if (!member) return nullptr;
  return [member, hosts = std::move(hosts)](const IntegrationTileContext& context) -> Gtk::Widget* {
    return Gtk::make_managed<TokenConnectTile>(*member, tokenTileBinding(*context.container, member->id), context,
                                               hosts);
  };
}

}  // namespace tovra
