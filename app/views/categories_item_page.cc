// The Apps and Websites pages: every app (or website) the tracker has seen, with the category it falls
// in now, remapped with one click and reset to the built-in one.
#include <cstdint>
#include <utility>

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "app/components/cairo_drawing.h"
#include "app/components/editor_parts.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/core_providers.h"
#include "app/providers/data_providers.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/categories/colour_text.h"
#include "app/services/categories/item_search.h"
#include "app/services/tracking/tracking_service.h"
#include "app/views/categories_pages.h"

namespace tovra {

namespace {

// A globe in the colour of the website's category.
Gtk::Image* globe(const std::string& colourText) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  const std::uint32_t argb = parseColourText(colourText).value_or(kUnparsedColour);
  Gdk::RGBA rgba;
  rgba.set_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, 1.0);
  Gtk::IconInfo info = Gtk::IconTheme::get_default()->lookup_icon("web-browser-symbolic", 16, Gtk::IconLookupFlags(0));
  if (info) {
    bool wasSymbolic = false;
    image->set(info.load_symbolic(rgba, rgba, rgba, rgba, wasSymbolic));
  }
  return image;
}

// A square with the item's first letter, in the category's colour (grey without one).
Gtk::DrawingArea* letterTile(const std::string& item, std::optional<std::string> colourText) {
  auto* tile = Gtk::make_managed<Gtk::DrawingArea>();
  tile->set_size_request(36, 36);
  tile->set_valign(Gtk::ALIGN_CENTER);
  const std::uint32_t argb = colourText ? parseColourText(*colourText).value_or(kUnparsedColour) : kUnparsedColour;
  std::string letter = "?";
  if (!item.empty()) {
    const gunichar first = g_utf8_get_char_validated(item.c_str(), -1);
    if (first != static_cast<gunichar>(-1) && first != static_cast<gunichar>(-2)) {
      char buffer[8] = {};
      g_unichar_to_utf8(g_unichar_toupper(first), buffer);
      letter = buffer;
    }
  }
  tile->signal_draw().connect([tile, argb, letter](const Cairo::RefPtr<Cairo::Context>& cr) {
    const double w = tile->get_allocated_width(), h = tile->get_allocated_height();
    cairo_drawing::roundedRect(cr->cobj(), 0, 0, w, h, 8);
    cr->set_source_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, 0.9);
    cr->fill();
    auto layout = tile->create_pango_layout(letter);
    Pango::FontDescription font;
    font.set_weight(Pango::WEIGHT_BOLD);
    font.set_absolute_size(16 * PANGO_SCALE);
    layout->set_font_description(font);
    int tw = 0, th = 0;
    layout->get_pixel_size(tw, th);
    cr->set_source_rgb(1, 1, 1);
    cr->move_to((w - tw) / 2, (h - th) / 2);
    layout->show_in_cairo_context(cr);
    return true;
  });
  return tile;
}

}  // namespace

CategoriesItemPage::CategoriesItemPage(ProviderContainer& container, std::shared_ptr<ClassificationWrites> writes,
                                       RuleField field)
    : CategoriesPage(container, std::move(writes)), _field(field) {
  const bool apps = _field == RuleField::appName;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content->set_name(apps ? "apps-tab-content" : "websites-tab-content");
  content->set_margin_top(12);
  _search = Gtk::make_managed<Gtk::Entry>();
  _search->set_name(apps ? "apps-search-field" : "websites-search-field");
  _search->set_placeholder_text(apps ? t().categories.search_hint : t().categories.search_websites_hint);
  _search->set_icon_from_icon_name("system-search-symbolic");
  _search->signal_changed().connect([this] {
    _query = searchQuery(_search->get_text().raw());
    fill();
  });
  content->pack_start(*_search, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  _list->set_name(apps ? "apps-list" : "websites-list");
  scroller->add(*_list);
  content->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  setContent(*content);
}

void CategoriesItemPage::fill() {
  const bool apps = _field == RuleField::appName;
  const auto items = _container.read(apps ? uniqueAppsProvider : uniqueDomainsProvider);
  const auto categories = _container.read(categoriesProvider);
  const auto rules = _container.read(trackingRulesProvider);
  const PageLoadState state = pageLoadState({pageList(items, apps ? "Error loading apps: " : "Error loading websites: "),
                                             pageList(categories, "Error loading categories: "),
                                             pageList(rules, "Error loading rules: ")});
  if (!showState(state)) return;
  destroyChildren(*_list);
  const auto shown = filterItems(items.requireValue(), _query);
  if (shown.empty()) {
    auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    empty->set_valign(Gtk::ALIGN_CENTER);
    empty->set_vexpand(true);
    empty->set_margin_top(48);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("edit-find-symbolic", Gtk::ICON_SIZE_DIALOG);
    icon->set_opacity(0.5);
    empty->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* text = Gtk::make_managed<Gtk::Label>(apps ? t().categories.no_apps_match : t().categories.no_websites_match);
    text->get_style_context()->add_class("categories-muted");
    empty->pack_start(*text, Gtk::PACK_SHRINK);
    _list->pack_start(*empty, Gtk::PACK_SHRINK);
  } else {
    for (const auto& item : shown)
      _list->pack_start(*_card(item, categories.requireValue(), rules.requireValue()), Gtk::PACK_SHRINK);
  }
  _list->show_all();
}

Gtk::Widget* CategoriesItemPage::_card(const std::string& item, const std::vector<models::Category>& categories,
                                       const std::vector<models::TrackingRule>& rules) {
  const bool apps = _field == RuleField::appName;
  const std::string prefix = apps ? "app-" : "website-";
  std::shared_ptr<const models::Category> shownCategory;
  if (auto engine = _container.read(trackingServiceProvider)->categorizationEngine())
    shownCategory = apps ? engine->resolve(item, "") : engine->resolveDomain(item);
  std::optional<std::string> userId;
  if (auto user = _container.read(supabaseServiceProvider)->currentUser()) userId = user->id;
  const bool overridden = isSingleCriterionOverridden(_field, rules, userId, item);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->set_name(prefix + "card-" + item);
  card->get_style_context()->add_class("card");
  card->get_style_context()->add_class("categories-card");
  card->pack_start(*letterTile(item, shownCategory ? std::optional<std::string>(shownCategory->colorHex) : std::nullopt),
                   Gtk::PACK_SHRINK);

  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  text->set_valign(Gtk::ALIGN_CENTER);
  auto* nameRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (!apps) nameRow->pack_start(*globe(shownCategory ? shownCategory->colorHex : ""), Gtk::PACK_SHRINK);
  auto* name = Gtk::make_managed<Gtk::Label>();
  name->set_markup("<b>" + Glib::Markup::escape_text(item) + "</b>");
  name->set_xalign(0);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  nameRow->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  text->pack_start(*nameRow, Gtk::PACK_SHRINK);
  auto* detail = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (shownCategory) detail->pack_start(*categoryDotAndName(*shownCategory, false), Gtk::PACK_SHRINK);
  auto* badge = Gtk::make_managed<Gtk::Label>(overridden ? t().categories.custom_override : t().categories.system_default);
  badge->set_name(prefix + "badge-" + item);
  badge->get_style_context()->add_class("categories-badge");
  if (overridden) badge->get_style_context()->add_class("categories-badge-override");
  detail->pack_start(*badge, Gtk::PACK_SHRINK);
  text->pack_start(*detail, Gtk::PACK_SHRINK);
  card->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);

  std::optional<int> active;
  if (shownCategory) active = categoryIndexByName(categories, shownCategory->displayName);
  const RuleField field = _field;
  auto* chooser = Gtk::make_managed<DotChooser>(t().categories.map_to, [this, field, item, categories](int index) {
    runScreenAction(remapItem(_writes, field, item, categories[index]), kCategoriesTag);
  });
  chooser->set_name(prefix + "chooser-" + item);
  chooser->set_valign(Gtk::ALIGN_CENTER);
  chooser->set_size_request(200, -1);
  chooser->setEntries(categoryDotEntries(categories), active);
  card->pack_start(*chooser, Gtk::PACK_SHRINK);

  if (overridden) {
    auto* reset = iconButton("view-refresh-symbolic", t().categories.reset_tooltip, prefix + "reset-" + item);
    reset->signal_clicked().connect([this, field, item] {
      const std::string text = field == RuleField::appName ? t().categories.reset_success({.appName = item})
                                                           : t().categories.reset_website_success({.domain = item});
      runScreenAction(resetItem(_writes, field, item, screen(), text), kCategoriesTag);
    });
    card->pack_start(*reset, Gtk::PACK_SHRINK);
  }
  return card;
}

}  // namespace tovra
