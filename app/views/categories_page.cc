#include "app/views/categories_page.h"

#include <utility>

#include <glibmm/markup.h>
#include <gtkmm/label.h>

#include "app/components/editor_parts.h"
#include "app/components/widget_liveness.h"

namespace tovra {

CategoriesPage::CategoriesPage(ProviderContainer& container, std::shared_ptr<ClassificationWrites> writes)
    : _container(container), _writes(std::move(writes)) {
  addLoadingAndError(*this, _error);
}

CategoriesPage::~CategoriesPage() { *_alive = false; }

void CategoriesPage::setContent(Gtk::Widget& content) { add(content, "content"); }

bool CategoriesPage::showState(const PageLoadState& state) { return showLoadState(*this, *_error, state); }

ActionScreen CategoriesPage::screen() { return actionScreenOf(WidgetLiveness(*this)); }

Gtk::Label* categoryDotAndName(const models::Category& category, bool bold, bool struck, bool colouredName) {
  const std::string colour = markupColour(category.colorHex);
  std::string name = Glib::Markup::escape_text(category.displayName);
  if (struck) name = "<s>" + name + "</s>";
  if (bold) name = "<b>" + name + "</b>";
  if (colouredName) name = "<span foreground=\"" + colour + "\">" + name + "</span>";
  auto* l = Gtk::make_managed<Gtk::Label>();
  l->set_markup("<span foreground=\"" + colour + "\">\u25CF</span>  " + name);
  l->set_xalign(0);
  return l;
}

std::vector<DotEntry> categoryDotEntries(const std::vector<models::Category>& categories) {
  std::vector<DotEntry> entries;
  for (const auto& c : categories) entries.push_back({c.displayName, c.colorHex});
  return entries;
}

std::optional<int> categoryIndexByName(const std::vector<models::Category>& categories, const std::string& name) {
  for (std::size_t i = 0; i < categories.size(); ++i)
    if (categories[i].displayName == name) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace tovra
